#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/status_codes.h"

namespace torvi::platform {

using CriticalSection = std::recursive_mutex;
using CriticalSectionLock = std::lock_guard<CriticalSection>;

/// A thread that its owner waits for when it is destroyed.
class Thread {
 public:
  Thread() = default;
  ~Thread() { WaitForExit(); }

  /// Waits for an earlier run first. Nothing may be raised out of `body`.
  Status Start(std::function<void()> body);
  bool IsRunning() const { return running_ && *running_; }
  void WaitForExit();
  /// Lets the thread run on by itself.
  void Detach();

 private:
  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> running_;
};

}  // namespace torvi::platform
