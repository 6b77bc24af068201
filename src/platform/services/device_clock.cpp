/*
 * Reads the host's clocks behind a Clock that can be replaced. GetClock follows an atomic pointer
 * to host_clock or to the clock last given to SetClock, which is not owned and must outlive its
 * use.
 */
#include "platform/services/device_clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace torvi::platform {
namespace {

// Constant initialization makes both ready before other files' static constructors can ask for the
// time.
constinit Clock host_clock;
constinit std::atomic<const Clock*> current_clock = &host_clock;

int64_t ReadMs(clockid_t clock) {
  timespec now;
  clock_gettime(clock, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace

int64_t Clock::TickMs() const { return ReadMs(CLOCK_MONOTONIC); }

int64_t Clock::WallMs() const { return ReadMs(CLOCK_REALTIME); }

int Clock::TimezoneSeconds() const {
  // Scripts ask for every local date, and the host reads a file to answer.
  constexpr int64_t kSampleIntervalMs = 15'000;
  static std::atomic<int64_t> next_sample_ms = 0;
  static std::atomic<int> offset = 0;
  if (const int64_t now = ReadMs(CLOCK_MONOTONIC_COARSE); now >= next_sample_ms) {
    // localtime_r need not notice a changed time zone by itself, so tzset comes first.
    tzset();
    const time_t seconds = std::time(nullptr);
    // tm_gmtoff counts seconds east of UTC, so one hour east gives -3600. On failure the previous
    // offset stays.
    if (tm local; localtime_r(&seconds, &local)) offset = static_cast<int>(-local.tm_gmtoff);
    next_sample_ms = now + kSampleIntervalMs;
  }
  return offset;
}

void Clock::Sleep(int milliseconds) const { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

const Clock& GetClock() { return *current_clock.load(); }

void SetClock(const Clock* clock) { current_clock = clock ? clock : &host_clock; }

}  // namespace torvi::platform
