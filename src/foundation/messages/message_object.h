#pragma once

#include <cstdint>

#include "foundation/messages/message_id.h"

namespace torvi {

struct CallbackEntry;

/// A receiver of engine messages. Its registrations end with it, and a copy starts with none.
class MessageObject {
 public:
  MessageObject() = default;
  MessageObject(const MessageObject&) {}
  MessageObject& operator=(const MessageObject&) { return *this; }
  virtual ~MessageObject();

  /// May raise, unregister anything, and delete this object or the handler.
  virtual void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) = 0;

 private:
  friend class MessageHandler;
  CallbackEntry* registrations_ = nullptr;
};

}  // namespace torvi
