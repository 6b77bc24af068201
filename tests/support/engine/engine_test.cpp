/*
 * Turns a failed engine start into an exception, both when a fixture is made and when it restarts
 * the engine, and stops the engine when the fixture goes.
 */
#include "support/engine/engine_test.h"

#include <stdexcept>
#include <string>

#include "embedding/module_table.h"

namespace torvi {
namespace {

void StartOrThrow() {
  if (const Status status = StartEngine(); IsError(status))
    throw std::runtime_error("the engine did not start: status " + std::to_string(status));
}

}  // namespace

EngineTest::EngineTest() { StartOrThrow(); }

EngineTest::~EngineTest() { StopEngine(); }

void EngineTest::RestartEngine(const std::function<void()>& while_stopped) {
  StopEngine();
  if (while_stopped) while_stopped();
  StartOrThrow();
}

}  // namespace torvi
