#pragma once

#include <cstdint>
#include <initializer_list>
#include <list>
#include <span>
#include <unordered_map>

#include "foundation/containers/weak.h"
#include "foundation/messages/message_id.h"
#include "foundation/messages/message_object.h"
#include "foundation/messages/ui_request.h"

namespace torvi {

class DocumentManager;
class Tab;

/// The address of engine messages. It passes each to the objects registered for the message with par1 as their id,
/// newest first, and then to those registered with id 0. Messages still queued for it die with it.
class MessageHandler : public WeakTarget {
 public:
  explicit MessageHandler(Tab* window = nullptr, DocumentManager* owner = nullptr);
  MessageHandler(const MessageHandler&) = delete;
  MessageHandler& operator=(const MessageHandler&) = delete;
  ~MessageHandler();

  Tab* GetTab() const { return window_; }
  DocumentManager* GetOwner() const { return owner_; }

  /// Registering twice keeps one registration.
  void SetCallBack(MessageObject* object, MessageId message, MessageParam id = 0);
  /// All or nothing.
  void SetCallBackList(MessageObject* object, MessageParam id, std::span<const MessageId> messages);
  void SetCallBackList(MessageObject* object, MessageParam id, std::initializer_list<MessageId> messages) {
    SetCallBackList(object, id, std::span(messages.begin(), messages.size()));
  }
  bool HasCallBack(const MessageObject* object, MessageId message, MessageParam id = 0) const;
  void UnsetCallBack(MessageObject* object, MessageId message, MessageParam id);
  void UnsetCallBackAllIds(MessageObject* object, MessageId message);
  void UnsetCallBacksWithId(MessageObject* object, MessageParam id);
  void UnsetCallBacks(MessageObject* object);

  /// Calls the receivers now. What one of them raises is recorded as a condition and does not stop the others.
  void HandleMessage(MessageId message, MessageParam par1, MessageParam par2);

  /// Queues a dialog and returns its id. The reply message carries that id and the dialog's answer.
  int PostUiRequest(UiRequest request);
  void RunUiRequests(int id);

 private:
  friend class MessageObject;
  friend class MessageQueue;
  struct Key {
    MessageId message;
    MessageParam id;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const noexcept { return key.id ^ static_cast<size_t>(key.message) << 24; }
  };
  struct PendingUiRequest {
    int id;
    UiRequest request;
    bool due = false;
  };
  struct DispatchFrame;

  CallbackEntry* Find(const MessageObject* object, Key key) const;
  void Remove(CallbackEntry* entry);
  void Unlink(CallbackEntry* entry);
  /// Gives back the buckets of registrations that have gone, if memory allows.
  void ShrinkTable();
  template <typename Predicate>
  void RemoveIf(MessageObject* object, Predicate matches);
  void Dispatch(DispatchFrame& frame, Key key, MessageParam par1, MessageParam par2);

  Tab* window_;
  DocumentManager* owner_;
  std::unordered_map<Key, CallbackEntry*, KeyHash> newest_entries_;
  DispatchFrame* innermost_frame_ = nullptr;
  size_t queued_messages_ = 0;
  std::list<PendingUiRequest> ui_requests_;
  int last_ui_request_id_ = 0;
  bool running_ui_request_ = false;
};

/// A pointer to a handler that becomes null when the handler is destroyed.
using MessageHandlerRef = Weak<MessageHandler>;

/// The handler of engine-wide messages. It exists from the first module's start to its shut-down.
MessageHandler* MainMessageHandler();

/// Queues a message. False when the handler is null or memory is out; never raises.
bool PostDelayedMessage(MessageHandler* handler, MessageId message, MessageParam par1 = 0, MessageParam par2 = 0,
                        uint32_t delay_ms = 0);
/// The same for what another thread has posted, which it waits on: a few such are kept room for when memory has run
/// out.
bool PostReservedMessage(MessageHandler* handler, MessageId message, MessageParam par1, MessageParam par2);

/// Drops every queued message that matches all four.
void RemoveDelayedMessage(MessageHandler* handler, MessageId message, MessageParam par1 = 0, MessageParam par2 = 0);

}  // namespace torvi
