#pragma once

#include <cstdint>
#include <list>

#include "foundation/messages/message_id.h"
#include "foundation/singleton.h"

namespace torvi {

class MessageHandler;

/// The posted engine messages, by due time and then in posting order. Engine thread only.
class MessageQueue : public Singleton<MessageQueue> {
 public:
  static constexpr int kEmpty = -1;

  MessageQueue();

  /// True when the message became the first one due. A `reserved` post may take one of a few records kept for posts
  /// that must not be lost when memory has run out.
  bool Post(MessageHandler& handler, MessageId message, MessageParam par1, MessageParam par2, uint32_t delay_ms,
            bool reserved = false);
  void Remove(MessageHandler& handler, MessageId message, MessageParam par1, MessageParam par2);
  void RemoveHandlerMessages(MessageHandler& handler);

  /// Delivers at most one due message and returns `TimeToNext()`.
  int DispatchNext();
  /// Milliseconds until a message is due: 0 when one is, `kEmpty` when none is queued.
  int TimeToNext() const;

 private:
  struct Record {
    MessageHandler* handler = nullptr;
    MessageId message{0};
    MessageParam par1 = 0;
    MessageParam par2 = 0;
    double due_time = 0;
  };
  using Records = std::list<Record>;

  Records::iterator FindPlace(double due_time, bool immediate);
  Records::iterator Recycle(Records::iterator record);

  Records pending_;
  Records pool_;
  /// Refilled before the pool by every record that has been delivered.
  Records reserve_;
  /// Every record before it is due, so an immediate message need not look at those.
  Records::iterator cursor_ = pending_.end();
};

}  // namespace torvi
