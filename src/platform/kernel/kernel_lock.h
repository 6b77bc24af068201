#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/kernel/event.h"

namespace torvi::platform {

/// Holds the one lock behind all events and message queues. Sharing it is what lets a thread wait for several at once.
class KernelLock {
 public:
  KernelLock() : lock_(mutex_) {}

  /// Makes every waiting thread look at its condition again.
  static void WakeWaiters() { Changed().notify_all(); }

  /// False when the time ran out first.
  template <class Condition>
  bool Wait(int timeout_ms, Condition is_met) {
    if (timeout_ms >= 0)
      return is_met() || (timeout_ms > 0 && Changed().wait_for(lock_, std::chrono::milliseconds(timeout_ms), is_met));
    Changed().wait(lock_, is_met);
    return true;
  }

 private:
  static std::condition_variable& Changed() {
    // Never destroyed, because that would wait for detached threads that still sleep on it at exit.
    alignas(std::condition_variable) static char storage[sizeof(std::condition_variable)];
    static auto* changed = new (storage) std::condition_variable;
    return *changed;
  }

  static inline std::mutex mutex_;
  std::unique_lock<std::mutex> lock_;
};

}  // namespace torvi::platform
