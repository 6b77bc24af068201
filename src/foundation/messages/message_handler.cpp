/*
 * Registers objects for messages, delivers messages to them and runs queued dialogs one at a time.
 * A registration can be reached from its handler's table and from its object, and whichever of the
 * two is destroyed first takes it out of both chains. Since a receiver may unregister or delete
 * things during a delivery, each delivery keeps a frame on the stack that removals correct. The
 * posting functions turn a raised error into false and request an engine run when the new message
 * is first in the queue.
 */
#include "foundation/messages/message_handler.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "foundation/core/engine_globals.h"
#include "foundation/core/status_condition.h"
#include "foundation/messages/foundation_messages.h"
#include "foundation/messages/message_queue.h"

namespace torvi {

/// One registration. It is in two chains: that of its message and id in the handler, and that of its object.
struct CallbackEntry {
  MessageHandler* handler;
  MessageObject* object;
  MessageId message;
  MessageParam id;
  CallbackEntry* newer = nullptr;
  CallbackEntry* older = nullptr;
  CallbackEntry* previous_of_object = nullptr;
  CallbackEntry* next_of_object = nullptr;
};

/// A delivery in progress, kept right when registrations or the handler itself go away under it.
struct MessageHandler::DispatchFrame {
  DispatchFrame* outer;
  // The entry to call next. `Unlink` moves it on when that entry is removed, so the walk never
  // follows a deleted one.
  CallbackEntry* next = nullptr;
  bool handler_destroyed = false;
};

MessageObject::~MessageObject() {
  while (registrations_) registrations_->handler->Remove(registrations_);
}

MessageHandler::MessageHandler(Tab* window, DocumentManager* owner) : window_(window), owner_(owner) {}

MessageHandler::~MessageHandler() {
  // The queue holds plain pointers to the handler, so its messages must go before the handler
  // does.
  if (MessageQueue* queue = MessageQueue::TryGet()) queue->RemoveHandlerMessages(*this);
  while (!newest_entries_.empty()) Unlink(newest_entries_.begin()->second);
  // The frames belong to `HandleMessage` calls still in progress. Their `next` is already null,
  // because the loop above unlinked every entry; the mark keeps those calls from touching members
  // afterwards.
  for (DispatchFrame* frame = innermost_frame_; frame; frame = frame->outer) frame->handler_destroyed = true;
}

void MessageHandler::SetCallBack(MessageObject* object, MessageId message, MessageParam id) {
  if (HasCallBack(object, message, id)) return;
  auto entry = std::make_unique<CallbackEntry>(this, object, message, id);
  // The table access may allocate and fail, so it comes before either chain is changed; what
  // follows cannot fail.
  entry->older = std::exchange(newest_entries_[{message, id}], entry.get());
  if (entry->older) entry->older->newer = entry.get();
  entry->next_of_object = object->registrations_;
  if (entry->next_of_object) entry->next_of_object->previous_of_object = entry.get();
  object->registrations_ = entry.release();
}

void MessageHandler::SetCallBackList(MessageObject* object, MessageParam id, std::span<const MessageId> messages) {
  // New registrations go to the front of the object's chain, so removing from the front until this
  // entry is back undoes just those added here. Messages that were registered before stay
  // registered.
  const CallbackEntry* newest_before = object->registrations_;
  const Status status = TrapFrame::Run([&] {
    for (MessageId message : messages) SetCallBack(object, message, id);
  });
  if (IsOk(status)) return;
  while (object->registrations_ != newest_before) Remove(object->registrations_);
  RaiseError(status);
}

CallbackEntry* MessageHandler::Find(const MessageObject* object, Key key) const {
  const auto found = newest_entries_.find(key);
  CallbackEntry* entry = found == newest_entries_.end() ? nullptr : found->second;
  while (entry && entry->object != object) entry = entry->older;
  return entry;
}

bool MessageHandler::HasCallBack(const MessageObject* object, MessageId message, MessageParam id) const {
  return Find(object, {message, id}) != nullptr;
}

void MessageHandler::Remove(CallbackEntry* entry) {
  Unlink(entry);
  ShrinkTable();
}

void MessageHandler::Unlink(CallbackEntry* entry) {
  for (DispatchFrame* frame = innermost_frame_; frame; frame = frame->outer) {
    if (frame->next == entry) frame->next = entry->older;
  }
  const Key key{entry->message, entry->id};
  if (entry->older) entry->older->newer = entry->newer;
  // Without a newer entry this one is the head in the table, so the table gets the next older one,
  // or loses the key when none is left.
  if (entry->newer)
    entry->newer->older = entry->older;
  else if (entry->older)
    newest_entries_.find(key)->second = entry->older;
  else
    newest_entries_.erase(key);

  CallbackEntry* previous = entry->previous_of_object;
  (previous ? previous->next_of_object : entry->object->registrations_) = entry->next_of_object;
  if (entry->next_of_object) entry->next_of_object->previous_of_object = previous;
  delete entry;
}

// The handler of a frame that history keeps aside has one registration left of the dozens it had while shown.
void MessageHandler::ShrinkTable() {
  // Shrinks when the keys number at most a quarter of the buckets: with 64 buckets, 16 keys shrink
  // the table and 17 do not.
  constexpr size_t kSmallestShrunk = 8;
  const size_t buckets = newest_entries_.bucket_count();
  if (buckets < kSmallestShrunk || newest_entries_.size() * 4 > buckets) return;
  if (newest_entries_.empty()) return decltype(newest_entries_)().swap(newest_entries_);
  // A rehash that cannot allocate leaves the table as it was.
  IgnoreStatus(TrapFrame::Run([this] { newest_entries_.rehash(0); }));
}

template <typename Predicate>
void MessageHandler::RemoveIf(MessageObject* object, Predicate matches) {
  // `Remove` deletes the entry, so the next one is read first. The object's chain may also hold
  // registrations with other handlers, which are left alone.
  for (CallbackEntry* next = object ? object->registrations_ : nullptr; next;) {
    CallbackEntry* entry = std::exchange(next, next->next_of_object);
    if (entry->handler == this && matches(*entry)) Remove(entry);
  }
}

void MessageHandler::UnsetCallBack(MessageObject* object, MessageId message, MessageParam id) {
  if (CallbackEntry* entry = Find(object, {message, id})) Remove(entry);
}

void MessageHandler::UnsetCallBackAllIds(MessageObject* object, MessageId message) {
  RemoveIf(object, [message](const CallbackEntry& entry) { return entry.message == message; });
}

void MessageHandler::UnsetCallBacksWithId(MessageObject* object, MessageParam id) {
  RemoveIf(object, [id](const CallbackEntry& entry) { return entry.id == id; });
}

void MessageHandler::UnsetCallBacks(MessageObject* object) {
  RemoveIf(object, [](const CallbackEntry&) { return true; });
}

void MessageHandler::HandleMessage(MessageId message, MessageParam par1, MessageParam par2) {
  DispatchFrame frame{innermost_frame_};
  innermost_frame_ = &frame;
  Dispatch(frame, {message, par1}, par1, par2);
  // When par1 is 0, a second pass would call the same receivers twice. With par1 5, the receivers
  // for id 5 run first and then those for id 0.
  if (par1 != 0 && !frame.handler_destroyed) Dispatch(frame, {message, 0}, par1, par2);
  if (!frame.handler_destroyed) innermost_frame_ = frame.outer;
}

void MessageHandler::Dispatch(DispatchFrame& frame, Key key, MessageParam par1, MessageParam par2) {
  const auto found = newest_entries_.find(key);
  if (found == newest_entries_.end()) return;
  // The frame moves on before the call, so a receiver may unregister itself. One registered for
  // the same key during the walk becomes the newest entry, behind the walk, and misses this
  // message.
  for (frame.next = found->second; frame.next;) {
    MessageObject* object = std::exchange(frame.next, frame.next->older)->object;
    RecordStatusCondition(TrapFrame::Run([&] { object->HandleCallback(key.message, par1, par2); }));
  }
}

int MessageHandler::PostUiRequest(UiRequest request) {
  ui_requests_.push_back({++last_ui_request_id_, std::move(request)});
  PostDelayedMessage(this, MSG_RUN_UI_REQUESTS, last_ui_request_id_);
  return last_ui_request_id_;
}

// A dialog runs a nested message loop, so a request that comes due meanwhile waits for the dialog to close.
void MessageHandler::RunUiRequests(int id) {
  for (PendingUiRequest& pending : ui_requests_) pending.due |= pending.id == id;
  // A nested call has marked its request and leaves; the outer call's loop finds it on a later
  // round.
  if (std::exchange(running_ui_request_, true)) return;
  // The runner may destroy this handler. `self` then becomes null, and the loop ends without
  // touching a member.
  for (const MessageHandlerRef self = this; self;) {
    const auto found = std::ranges::find(ui_requests_, true, &PendingUiRequest::due);
    if (found == ui_requests_.end()) {
      running_ui_request_ = false;
      return;
    }
    const PendingUiRequest pending = std::move(*found);
    ui_requests_.erase(found);
    UiRequestRunner* runner = EngineGlobals::Get().GetUiRequestRunner();
    // Fetched before the dialog runs, while `window_` can still be read. Being weak, it turns null
    // if the reply handler dies meanwhile, and the post then does nothing.
    const MessageHandlerRef reply_handler =
        runner && window_ ? runner->GetReplyHandler(*window_) : MainMessageHandler();
    int answer = 0;
    if (runner) RecordStatusCondition(TrapFrame::Run([&] { answer = runner->RunUiRequest(window_, pending.request); }));
    // The answer is still 0 when there is no runner or the runner raised; the reply goes out all
    // the same.
    if (pending.request.reply_message != MessageId{0})
      PostDelayedMessage(reply_handler.get(), pending.request.reply_message, pending.id, answer);
  }
}

MessageHandler* MainMessageHandler() {
  EngineGlobals* globals = EngineGlobals::TryGet();
  return globals ? &globals->GetMainHandler() : nullptr;
}

bool PostDelayedMessage(MessageHandler* handler, MessageId message, MessageParam par1, MessageParam par2,
                        uint32_t delay_ms) {
  MessageQueue* queue = MessageQueue::TryGet();
  if (!handler || !queue) return false;
  bool became_first = false;
  if (IsError(TrapFrame::Run([&] { became_first = queue->Post(*handler, message, par1, par2, delay_ms); })))
    return false;
  if (became_first) EngineGlobals::Get().RequestRun(delay_ms);
  return true;
}

bool PostReservedMessage(MessageHandler* handler, MessageId message, MessageParam par1, MessageParam par2) {
  MessageQueue* queue = MessageQueue::TryGet();
  if (!handler || !queue) return false;
  bool became_first = false;
  // The last argument lets the post take a record from the queue's reserve when its pool is empty.
  if (IsError(TrapFrame::Run([&] { became_first = queue->Post(*handler, message, par1, par2, 0, true); })))
    return false;
  if (became_first) EngineGlobals::Get().RequestRun(0);
  return true;
}

void RemoveDelayedMessage(MessageHandler* handler, MessageId message, MessageParam par1, MessageParam par2) {
  if (MessageQueue* queue = MessageQueue::TryGet(); queue && handler) queue->Remove(*handler, message, par1, par2);
}

}  // namespace torvi
