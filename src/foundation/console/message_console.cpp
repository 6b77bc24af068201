/*
 * Keeps a bounded queue of messages and tells listeners about them later, from the main message
 * handler's callback. PostMessage stores a message and asks for one notification per batch;
 * HandleCallback then has AnnounceNew pass the unannounced ids to each listener. Messages carry no
 * id of their own: it follows from `last_id_` and the queue's length.
 */
#include "foundation/console/message_console.h"

#include <algorithm>
#include <utility>

#include "foundation/core/status_condition.h"
#include "foundation/messages/foundation_messages.h"
#include "foundation/messages/message_handler.h"
#include "foundation/time/clock.h"

namespace torvi {

std::string_view ConsoleSourceName(ConsoleSource source) {
  constexpr std::string_view kNames[kConsoleSourceCount] = {"javascript", "network", "xml", "html",
                                                            "css",        "xslt",    "svg", "internal"};
  return kNames[static_cast<size_t>(source)];
}

MessageConsoleListener::~MessageConsoleListener() {
  // The console may already be gone when a listener is destroyed, hence TryGet.
  if (MessageConsole* console = MessageConsole::TryGet()) console->RemoveListener(this);
}

// At least one place, or PostMessage would drop the message it has just stored.
MessageConsole::MessageConsole(size_t capacity) : capacity_(std::max<size_t>(capacity, 1)) {
  MainMessageHandler()->SetCallBack(this, MSG_CONSOLE_NEW_MESSAGES);
}

uint32_t MessageConsole::PostMessage(ConsoleMessage message) {
  if (message.time == 0) message.time = CurrentTimeSeconds();
  messages_.push_back(std::move(message));
  ++last_id_;
  if (messages_.size() > capacity_) messages_.pop_front();
  // A post that fails leaves the flag false, so the next message tries again.
  if (!notification_pending_)
    notification_pending_ = PostDelayedMessage(MainMessageHandler(), MSG_CONSOLE_NEW_MESSAGES, 0, last_id_);
  return last_id_;
}

const ConsoleMessage* MessageConsole::GetMessage(uint32_t id) const {
  // With capacity 3 and five posts, ids 3 to 5 remain and id 4 is at index 1. When the queue is
  // empty FirstId() is `last_id_` + 1, so no id passes.
  return id >= FirstId() && id <= last_id_ ? &messages_[id - FirstId()] : nullptr;
}

void MessageConsole::AddListener(MessageConsoleListener* listener) { listeners_.push_back(listener); }

void MessageConsole::RemoveListener(MessageConsoleListener* listener) { std::erase(listeners_, listener); }

void MessageConsole::Clear() {
  AnnounceNew();
  messages_.clear();
}

void MessageConsole::HandleCallback(MessageId, MessageParam, MessageParam) {
  // Cleared before the listeners run, so that a message one of them posts asks for a new
  // notification.
  notification_pending_ = false;
  AnnounceNew();
}

/// Messages posted meanwhile wait for the next notification.
void MessageConsole::AnnounceNew() {
  // The mark moves on before any listener is called, so a listener that calls Clear does not have
  // the same batch announced again.
  const uint32_t first_id = std::exchange(first_unannounced_id_, last_id_ + 1);
  const uint32_t last_id = last_id_;
  for (MessageConsoleListener* listener : std::vector(listeners_)) Announce(listener, first_id, last_id);
}

// A listener may post, clear the console, or remove any listener.
void MessageConsole::Announce(MessageConsoleListener* listener, uint32_t first_id, uint32_t last_id) {
  // Taking the maximum skips ids that have left the queue, so GetMessage finds its message. If a
  // listener clears the console during batch 1 to 5, FirstId() becomes 6 and the loop ends.
  for (uint32_t id = first_id;
       (id = std::max(id, FirstId())) <= last_id && std::ranges::count(listeners_, listener) > 0; ++id) {
    // The listener gets a copy, since the stored message may be dropped while it runs.
    const Status status = TrapFrame::Run([&] { return listener->NewMessage(id, ConsoleMessage(*GetMessage(id))); });
    if (IsError(status)) return RecordStatusCondition(status);
  }
}

void PostConsoleMessage(ConsoleMessage message) {
  if (MessageConsole* console = MessageConsole::TryGet())
    IgnoreStatus(TrapFrame::Run([&] { console->PostMessage(std::move(message)); }));
}

}  // namespace torvi
