/*
 * Queues loads that wait for a user name and password and puts their questions to the listener.
 * Add starts a zero-delay timer, and its AskNext passes on the first entry whose question is not
 * being asked yet. The reply comes back through Activate or Cancel into Resolve, which answers
 * that entry and then those with the same question. An entry leaves the list before its answer is
 * called, since the callback may change the list.
 */
#include "url/url_hand_off_list.h"

#include <algorithm>

#include "foundation/bytes.h"
#include "foundation/messages/message_handler.h"
#include "foundation/messages/timer.h"

namespace torvi {

struct UrlHandOffList::Entry {
  bool IsForProxy() const {
    return request.kind == DialogRequest::Kind::Proxy || request.kind == DialogRequest::Kind::ProxyRetry;
  }
  // A first try and a retry count as the same question. The scheme matters for servers only: http
  // and https loads through one proxy share an answer.
  bool AsksSameAs(const Entry& other) const {
    return IsForProxy() == other.IsForProxy() && request.realm == other.request.realm &&
           request.host_name == other.request.host_name && request.port == other.request.port &&
           (IsForProxy() || request.url.GetScheme() == other.request.url.GetScheme());
  }

  DialogRequest request;
  Answer answer;
  MessageHandlerRef handler;
  bool asked = false;
};

UrlHandOffList::UrlHandOffList() : ask_timer_(std::make_unique<Timer>([this] { AskNext(); })) {}

UrlHandOffList::~UrlHandOffList() = default;

void UrlHandOffList::Add(DialogRequest request, Answer answer) {
  MessageHandler* handler = request.handler;
  entries_.push_back(std::make_unique<Entry>(Entry{std::move(request), std::move(answer), handler}));
  ask_timer_->Start(0);
}

/// Asks from the message loop, since the listener may run a dialog, and once for each realm.
void UrlHandOffList::AskNext() {
  // An asked entry also matches itself. With A and B on one realm and C on another, A is asked,
  // then C, while B waits for A's answer.
  const auto next = std::ranges::find_if(entries_, [this](const auto& entry) {
    return std::ranges::none_of(entries_, [&](const auto& other) { return other->asked && other->AsksSameAs(*entry); });
  });
  if (next == entries_.end()) return;
  // Started before the listener runs, so that other realms can be asked while a dialog is open.
  ask_timer_->Start(0);
  (*next)->asked = true;
  // A copy, because the entry may be resolved or removed while the listener runs.
  DialogRequest request = (*next)->request;
  request.handler = (*next)->handler.get();
  if (listener_) listener_->OnHandOffChanged(request.url.Id(), HandOffState::Added);
  if (!listener_ || !listener_->OnAuthenticationRequired(request)) Resolve(request.url.Id(), nullptr, false);
}

void UrlHandOffList::Activate(WideView user_name, WideView password, UrlId request_id) {
  Credentials credentials{ToUtf8(user_name), ToUtf8(password)};
  Resolve(request_id, &credentials);
  Wipe(credentials.password);
}

void UrlHandOffList::Cancel(UrlId request_id) { Resolve(request_id, nullptr); }

std::unique_ptr<UrlHandOffList::Entry> UrlHandOffList::Take(const std::function<bool(const Entry&)>& matches) {
  const auto found = std::ranges::find_if(entries_, [&](const auto& entry) { return matches(*entry); });
  if (found == entries_.end()) return nullptr;
  std::unique_ptr<Entry> entry = std::move(*found);
  entries_.erase(found);
  return entry;
}

void UrlHandOffList::Resolve(UrlId request_id, const Credentials* credentials, bool asked) {
  const auto answered = Take([request_id](const Entry& entry) { return entry.request.url.Id() == request_id; });
  if (!answered) return;
  if (listener_)
    listener_->OnHandOffChanged(request_id, credentials ? HandOffState::Activated : HandOffState::Cancelled);
  answered->answer(credentials, asked);
  while (const auto waiting = Take([&](const Entry& entry) { return entry.AsksSameAs(*answered); }))
    waiting->answer(credentials, asked);
}

void UrlHandOffList::Remove(UrlId request_id) {
  const auto removed = Take([request_id](const Entry& entry) { return entry.request.url.Id() == request_id; });
  // An entry not yet asked held back no others, and the listener was not told of it.
  if (!removed || !removed->asked) return;
  if (listener_) listener_->OnHandOffChanged(request_id, HandOffState::Cancelled);
  ask_timer_->Start(0);
}

}  // namespace torvi
