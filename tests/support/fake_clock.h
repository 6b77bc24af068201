#pragma once

#include <atomic>
#include <cstdint>

#include "platform/services/device_clock.h"

namespace torvi {

/// Stands in for the device's clocks while it lives, and moves only when told to. It starts in UTC, on 13 February
/// 2009 at 23:31:30.
class FakeClock : public platform::Clock {
 public:
  static constexpr int64_t kStartWallMs = 1'234'567'890'000;

  FakeClock();
  ~FakeClock() override { platform::SetClock(nullptr); }

  /// Lets time pass. When an engine is running, each of its messages is delivered at the moment it comes due.
  void Advance(int64_t milliseconds);
  /// Lets time pass and delivers nothing.
  void Skip(int64_t milliseconds);
  void SetWallMs(int64_t milliseconds) { wall_ms_ = milliseconds; }
  /// Positive west of UTC.
  void SetTimezoneSeconds(int seconds) { timezone_seconds_ = seconds; }

  int64_t TickMs() const override { return tick_ms_; }
  int64_t WallMs() const override { return wall_ms_; }
  int TimezoneSeconds() const override { return timezone_seconds_; }
  void Sleep(int milliseconds) const override {
    tick_ms_ += milliseconds;
    wall_ms_ += milliseconds;
  }

 private:
  mutable std::atomic<int64_t> tick_ms_;
  mutable std::atomic<int64_t> wall_ms_ = kStartWallMs;
  std::atomic<int> timezone_seconds_ = 0;
};

}  // namespace torvi
