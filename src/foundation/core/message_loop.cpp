/*
 * Drives the engine on the caller's own thread. A pass first pumps the thread's window messages
 * and then lets the engine deliver at most one message; the wait it returns tells the loops
 * whether to go on at once, sleep or stop. A failure while pumping is recorded as a condition,
 * which the engine's half of the pass can then report.
 */
#include "foundation/core/message_loop.h"

#include <algorithm>
#include <chrono>

#include "foundation/core/engine_globals.h"
#include "foundation/core/status_condition.h"
#include "platform/kernel/message_window.h"

namespace torvi {
namespace {

int RunOnePass() {
  RecordStatusCondition(TrapFrame::Run([] { platform::PumpWindowMessages(); }));
  return EngineGlobals::Get().RunMessages();
}

}  // namespace

void RunDueMessages(int limit_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(limit_ms, 0));
  // A wait of 0 means that another engine message is due already. Otherwise a poll with no timeout
  // looks for a window message that arrived during the pass.
  while (RunOnePass() == 0 || platform::WaitForEventOrMessage(nullptr, 0) == platform::WaitResult::Message) {
    // Checked after a pass, so even a limit of 0 delivers something.
    if (limit_ms >= 0 && std::chrono::steady_clock::now() >= deadline) return;
  }
}

// The condition may depend on another thread, which posts nothing when it changes.
constexpr int kLongestSleepMs = 10;

bool RunMessagesUntil(const std::function<bool()>& is_done, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!is_done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    const int wait = RunOnePass();
    // Asks again before sleeping, because the pass may just have brought what the caller waits
    // for. A wait of 4 sleeps up to 4 ms, one of 500 is cut to 10, and a negative one also gives
    // 10.
    if (wait != 0 && !is_done())
      platform::WaitForEventOrMessage(nullptr, wait < 0 ? kLongestSleepMs : std::min(wait, kLongestSleepMs));
  }
  return true;
}

Status RunNestedMessagePass() {
  EngineGlobals& engine = EngineGlobals::Get();
  if (engine.HasNestedLoopRunner()) return engine.RunNestedLoop();
  const int wait = RunOnePass();
  if (wait != 0) platform::WaitForEventOrMessage(nullptr, wait < 0 ? kLongestSleepMs : std::min(wait, kLongestSleepMs));
  return STATUS_OK;
}

}  // namespace torvi
