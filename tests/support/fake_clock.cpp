/*
 * Moves time by hand, stopping at each message's due time when there is a message queue.
 */
#include "support/fake_clock.h"

#include <algorithm>

#include "foundation/core/message_loop.h"
#include "foundation/messages/message_queue.h"

namespace torvi {

FakeClock::FakeClock() : tick_ms_(platform::GetClock().TickMs()) { platform::SetClock(this); }

void FakeClock::Skip(int64_t milliseconds) {
  tick_ms_ += milliseconds;
  wall_ms_ += milliseconds;
}

void FakeClock::Advance(int64_t milliseconds) {
  const MessageQueue* queue = MessageQueue::TryGet();
  if (!queue) return Skip(milliseconds);
  const int64_t end = tick_ms_ + milliseconds;
  for (RunDueMessages(); tick_ms_ < end; RunDueMessages()) {
    const int wait = queue->TimeToNext();
    // With 100 ms left and a message due in 30, it skips 30, delivers and looks again; an empty
    // queue skips the rest.
    Skip(wait == MessageQueue::kEmpty ? end - tick_ms_ : std::min<int64_t>(wait, end - tick_ms_));
  }
}

}  // namespace torvi
