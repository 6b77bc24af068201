/*
 * Each thread keeps its running timers sorted by due time, so the front one alone tells how long
 * to wait and what fires next.
 */
#include "platform/windows/window_timer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/services/device_clock.h"

namespace torvi::platform {
namespace {

/// The soonest first.
thread_local std::vector<WindowTimer*> running_timers;

}  // namespace

void WindowTimer::Start(int delay_ms) {
  // Leaves the list before `due_ms_` changes, which would break its order.
  Stop();
  interval_ms_.reset();
  due_ms_ = GetClock().TickMs() + delay_ms;
  // Timers due at the same millisecond fire in the order they started.
  running_timers.insert(std::ranges::upper_bound(running_timers, due_ms_, {}, &WindowTimer::due_ms_), this);
  running_ = true;
}

void WindowTimer::StartRepeating(int interval_ms) {
  Start(std::max(interval_ms, 1));
  // Set last, as `Start` clears it.
  interval_ms_ = interval_ms;
}

int WindowTimer::Stop() {
  if (!std::exchange(running_, false)) return 0;
  std::erase(running_timers, this);
  return static_cast<int>(std::max<int64_t>(due_ms_ - GetClock().TickMs(), 1));
}

bool WindowTimer::FireNext() {
  if (TimeUntilNext() != 0) return false;
  WindowTimer& timer = *running_timers.front();
  timer.Stop();
  // Restarts before the callback, so that a `Stop` made there lasts.
  if (timer.interval_ms_) timer.StartRepeating(*timer.interval_ms_);
  // The copy outlives a timer that its callback destroys.
  const auto on_expiry = timer.on_expiry_;
  on_expiry();
  return true;
}

std::optional<int> WindowTimer::TimeUntilNext() {
  if (running_timers.empty()) return std::nullopt;
  return static_cast<int>(std::max<int64_t>(running_timers.front()->due_ms_ - GetClock().TickMs(), 0));
}

}  // namespace torvi::platform
