#pragma once

#include <cstdint>

namespace torvi::platform {

/// The device's clocks. This class reads the host's; a test installs its own.
class Clock {
 public:
  virtual ~Clock() = default;

  /// Never steps back.
  virtual int64_t TickMs() const;
  /// Since 1970 UTC.
  virtual int64_t WallMs() const;
  /// The offset in force now, daylight saving included; positive west of UTC.
  virtual int TimezoneSeconds() const;
  /// Blocks the calling thread for that long; a test's clock lets the time pass at once instead.
  virtual void Sleep(int milliseconds) const;
};

const Clock& GetClock();
/// Null brings the host's clocks back.
void SetClock(const Clock* clock);

}  // namespace torvi::platform
