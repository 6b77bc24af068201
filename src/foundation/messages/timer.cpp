#include "foundation/messages/timer.h"

#include <algorithm>
#include <utility>

#include "foundation/core/engine_globals.h"
#include "foundation/memory/allocator.h"
#include "foundation/messages/foundation_messages.h"
#include "foundation/time/clock.h"

namespace torvi {

void Timer::Start(uint32_t delay_ms) {
  Stop();
  EngineGlobals* globals = EngineGlobals::TryGet();
  if (!globals) return;
  // Timers are started from destructors, and one that never fires would hang its owner.
  const UnlimitedAllocationScope unlimited;
  globals->GetTimerHandler().SetCallBack(this, MSG_TIMER_FIRED, ToMessageParam(this));
  running_ = PostDelayedMessage(&globals->GetTimerHandler(), MSG_TIMER_FIRED, ToMessageParam(this), 0, delay_ms);
  due_time_ = GetRuntimeMS() + delay_ms;
}

uint32_t Timer::Stop() {
  EngineGlobals* globals = EngineGlobals::TryGet();
  if (!std::exchange(running_, false) || !globals) return 0;
  RemoveDelayedMessage(&globals->GetTimerHandler(), MSG_TIMER_FIRED, ToMessageParam(this));
  return static_cast<uint32_t>(std::max(due_time_ - GetRuntimeMS(), 0.0));
}

void Timer::HandleCallback(MessageId, MessageParam, MessageParam) {
  running_ = false;
  if (listener_) return listener_->OnTimeOut(this);
  if (const auto action = action_) action();  // a copy, because it may delete this timer
}

}  // namespace torvi
