/*
 * Polls a condition against a steady-clock deadline, with a short sleep between looks.
 */
#include "support/real_time_wait.h"

#include <thread>

namespace torvi {

bool WaitInRealTime(const std::function<bool()>& condition, std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!condition()) {
    // One last look, as the condition may have come true since the loop tested it.
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace torvi
