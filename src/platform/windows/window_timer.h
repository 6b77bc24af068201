#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace torvi::platform {

/// Calls back from the window manager's loop, by the device's clock. The callback may destroy the timer.
class WindowTimer {
 public:
  explicit WindowTimer(std::function<void()> on_expiry) : on_expiry_(std::move(on_expiry)) {}
  WindowTimer(const WindowTimer&) = delete;
  WindowTimer& operator=(const WindowTimer&) = delete;
  ~WindowTimer() { Stop(); }

  /// Starting a running timer starts it afresh.
  void Start(int delay_ms);
  void StartRepeating(int interval_ms);
  /// The time that was left, at least 1; 0 when it was not running.
  int Stop();
  bool IsRunning() const { return running_; }

  /// Fires the calling thread's most overdue timer; false when none is due.
  static bool FireNext();
  static std::optional<int> TimeUntilNext();

 private:
  std::function<void()> on_expiry_;
  int64_t due_ms_ = 0;
  std::optional<int> interval_ms_;
  bool running_ = false;
};

}  // namespace torvi::platform
