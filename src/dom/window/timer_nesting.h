// How soon a timer may run: zero-delay timers that keep setting each other are slowed down after a while, so that a
// page cannot keep the document's scripts busy without a pause.
#pragma once

#include <cstdint>

namespace torvi {

/// The delay of a timer that names none, and of a deeply nested one.
inline constexpr uint32_t kShortestTimerDelay = 10;
/// Longer delays are cut to this, about 24 days, as they would overflow the scheduler's clock.
inline constexpr uint32_t kLongestTimerDelay = 0x7FFFFFFF;
/// The nesting at which short delays are lengthened to the shortest delay.
inline constexpr uint32_t kMaxTimerNesting = 50;
inline constexpr uint32_t kNotNested = 0;

struct TimerSchedule {
  uint32_t delay_ms;
  uint32_t nesting;
};

/// A delay under the shortest one counts the timers that set each other, through the nesting of the timer that
/// calls, if any; at the limit the delay becomes the shortest one. Longer delays are not nested.
constexpr TimerSchedule ScheduleTimer(uint32_t delay_ms, uint32_t caller_nesting) {
  if (delay_ms >= kShortestTimerDelay) return {delay_ms, kNotNested};
  const uint32_t nesting = caller_nesting < kMaxTimerNesting ? caller_nesting + 1 : kMaxTimerNesting;
  return {nesting >= kMaxTimerNesting ? kShortestTimerDelay : delay_ms, nesting};
}

/// The delay of a repeating timer after it has run `runs` times.
constexpr uint32_t IntervalDelay(const TimerSchedule& schedule, uint32_t runs) {
  if (schedule.nesting == kNotNested) return schedule.delay_ms;
  return schedule.nesting + runs >= kMaxTimerNesting ? kShortestTimerDelay : schedule.delay_ms;
}

}  // namespace torvi
