#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dom/events/test_environment.h"
#include "support/engine/engine_test.h"

namespace torvi {

/// Runs scripts as threads of a TestEnvironment, to the end of all that they started.
class EventTest : public EngineTest {
 protected:
  EventTest();
  ~EventTest() override;

  /// What the scripts logged, joined by spaces, or the syntax error; uncaught exceptions end the script and go to
  /// the console.
  std::string Run(WideView source);
  void Expose(WideView name, HtmlElement& element) { environment_->Expose(name, element); }
  static void ReleaseNodes(HtmlElement& tree) { TestEnvironment::ReleaseNodes(tree); }

  std::vector<std::string> log_;
  std::unique_ptr<TestEnvironment> environment_;
};

}  // namespace torvi
