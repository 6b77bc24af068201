/*
 * Queues posted messages in order of due time and delivers them one at a time. Records move
 * between the pending list, a pool and a small reserve by splicing, which allocates nothing and
 * keeps iterators valid. `cursor_` splits the pending list: what stands before it is known to be
 * due, which spares immediate posts a search and `TimeToNext` a look at the clock.
 */
#include "foundation/messages/message_queue.h"

#include <algorithm>

#include "foundation/arithmetic.h"
#include "foundation/messages/foundation_messages.h"
#include "foundation/messages/message_handler.h"
#include "foundation/time/clock.h"

namespace torvi {
namespace {

constexpr size_t kPoolSize = 64;
constexpr size_t kReserveSize = 8;

}  // namespace

MessageQueue::MessageQueue() : pool_(kPoolSize), reserve_(kReserveSize) {}

bool MessageQueue::Post(MessageHandler& handler, MessageId message, MessageParam par1, MessageParam par2,
                        uint32_t delay_ms, bool reserved) {
  if (pool_.empty() && reserved && !reserve_.empty()) pool_.splice(pool_.begin(), reserve_, reserve_.begin());
  if (pool_.empty()) pool_.emplace_back();
  const auto record = pool_.begin();
  *record = {&handler, message, par1, par2, GetRuntimeMS() + delay_ms};
  const auto place = FindPlace(record->due_time, delay_ms == 0);
  pending_.splice(place, pool_, record);
  // A delayed record placed at the cursor is not due yet, so the cursor steps back onto it;
  // otherwise `TimeToNext` would report it as due.
  if (delay_ms > 0 && place == cursor_) cursor_ = record;
  ++handler.queued_messages_;
  return record == pending_.begin();
}

MessageQueue::Records::iterator MessageQueue::FindPlace(double due_time, bool immediate) {
  if (immediate) {
    while (cursor_ != pending_.end() && cursor_->due_time <= due_time) ++cursor_;
    return cursor_;
  }
  // Searches from the back and stops at an equal time, which keeps posting order: with 100, 200
  // and 200 pending behind the cursor, 150 goes after 100 and another 200 goes last.
  auto place = pending_.end();
  while (place != cursor_ && std::prev(place)->due_time > due_time) --place;
  return place;
}

MessageQueue::Records::iterator MessageQueue::Recycle(Records::iterator record) {
  const auto next = std::next(record);
  // Must come before the splice, which would carry the cursor into another list.
  if (cursor_ == record) cursor_ = next;
  --record->handler->queued_messages_;
  if (reserve_.size() < kReserveSize)
    reserve_.splice(reserve_.begin(), pending_, record);
  else if (pool_.size() < kPoolSize)
    pool_.splice(pool_.begin(), pending_, record);
  else
    pending_.erase(record);
  return next;
}

void MessageQueue::Remove(MessageHandler& handler, MessageId message, MessageParam par1, MessageParam par2) {
  for (auto record = pending_.begin(); handler.queued_messages_ > 0 && record != pending_.end();) {
    const bool matches =
        record->handler == &handler && record->message == message && record->par1 == par1 && record->par2 == par2;
    record = matches ? Recycle(record) : std::next(record);
  }
}

void MessageQueue::RemoveHandlerMessages(MessageHandler& handler) {
  for (auto record = pending_.begin(); handler.queued_messages_ > 0 && record != pending_.end();) {
    record = record->handler == &handler ? Recycle(record) : std::next(record);
  }
}

int MessageQueue::DispatchNext() {
  if (const int wait = TimeToNext(); wait != 0) return wait;
  // Copied and recycled before the call, because the receiver may post, remove messages or delete
  // the handler.
  const Record record = pending_.front();
  Recycle(pending_.begin());
  if (record.message == MSG_RUN_UI_REQUESTS)
    record.handler->RunUiRequests(static_cast<int>(record.par1));
  else
    record.handler->HandleMessage(record.message, record.par1, record.par2);
  return TimeToNext();
}

int MessageQueue::TimeToNext() const {
  if (pending_.empty()) return kEmpty;
  if (cursor_ != pending_.begin()) return 0;
  // Without the lower bound, a record 1 ms overdue would give -1, which is `kEmpty`.
  return SaturateCast<int>(std::max(pending_.front().due_time - GetRuntimeMS(), 0.0));
}

}  // namespace torvi
