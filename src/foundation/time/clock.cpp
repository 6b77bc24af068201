/*
 * Asks the platform's clock afresh on each call and keeps nothing: ticks serve for elapsed time,
 * the wall clock for dates, each converted to its callers' type.
 */
#include "foundation/time/clock.h"

#include "platform/services/device_clock.h"

namespace torvi {

double GetRuntimeMS() { return static_cast<double>(platform::GetClock().TickMs()); }

uint32_t CurrentTickMs() { return static_cast<uint32_t>(platform::GetClock().TickMs()); }

double CurrentTimeMs() { return static_cast<double>(platform::GetClock().WallMs()); }

uint32_t CurrentTimeSeconds() { return static_cast<uint32_t>(platform::GetClock().WallMs() / 1000); }

int GetTimezone() { return platform::GetClock().TimezoneSeconds(); }

}  // namespace torvi
