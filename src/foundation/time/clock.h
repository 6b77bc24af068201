#pragma once

#include <cstdint>

namespace torvi {

/// Whole milliseconds on a clock that never steps back: the time base of messages, timers and time budgets.
double GetRuntimeMS();
/// `GetRuntimeMS` as a counter that wraps: only differences are meaningful.
uint32_t CurrentTickMs();

/// The wall clock, in whole milliseconds since 1970 UTC.
double CurrentTimeMs();
/// The wall clock in seconds since 1970 UTC, as stored times are kept.
uint32_t CurrentTimeSeconds();

/// The offset of local time now, daylight saving included, in seconds; positive west of UTC.
int GetTimezone();

}  // namespace torvi
