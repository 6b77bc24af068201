/*
 * Runs feed loads and limits how many run at once. FeedLoadQueue::Queue joins a request for the
 * same address or makes a new one, which starts at once if a slot is free and otherwise waits. A
 * request with validators first sends a HEAD request and parses only if the headers differ; the
 * parser then reports entries and the finished feed through the listener callbacks. An ending
 * request calls Notify and then Finish, which sets finished_, moves it to the queue's finished_
 * list, lets a waiting one run and tells FeedManager. The object itself is deleted later, from the
 * reaper_ timer.
 */
#include "browsing/feeds/feed_load_request.h"

#include <algorithm>

#include "browsing/browsing_messages.h"
#include "browsing/feeds/feed_manager.h"
#include "foundation/core/status_condition.h"
#include "foundation/messages/message_handler.h"
#include "foundation/time/clock.h"
#include "network/http/http_response_reader.h"
#include "url/url_messages.h"

namespace torvi {
namespace {

// A missing header gives an empty string, so an empty ETag stands for "none known" in the
// comparisons below.
NarrowString CurrentEtag(const Url& url) { return url.GetResponseHeader("ETag").value_or(NarrowString()); }

}  // namespace

// The id of a given feed wins over feed_id. An update passes no feed but a nonzero feed_id, and
// KnownFeed looks the feed up from that.
FeedLoadRequest::FeedLoadRequest(FeedLoadQueue& queue, Feed* feed, const Url& address, uint32_t feed_id,
                                 bool report_feed, time_t last_modified, NarrowString etag)
    : queue_(queue),
      address_(address),
      feed_(feed),
      feed_id_(feed ? feed->GetId() : feed_id),
      last_modified_(last_modified),
      etag_(std::move(etag)),
      report_feed_(report_feed) {}

FeedLoadRequest::~FeedLoadRequest() {
  if (MessageHandler* handler = MainMessageHandler()) handler->UnsetCallBacks(this);
}

void FeedLoadRequest::AddListener(FeedListener* listener) {
  if (listener && !std::ranges::count(listeners_, listener)) listeners_.push_back(listener);
}

void FeedLoadRequest::RemoveListener(FeedListener* listener) { std::erase(listeners_, listener); }

void FeedLoadRequest::Start() {
  // Taking the slot comes first: if the load fails at once, Finish must find the request in
  // active_, or it would not let the next one run.
  queue_.Activate(*this);
  const Url& url = address_.Get();
  // A stored date takes precedence, and the ETag counts only when there is none. With 1000 stored
  // and a local copy dated 2000, the copy is already newer, so it is parsed without asking; with
  // both at 1000 the server is asked.
  if (last_modified_ != 0) {
    if (url.LastModified() > last_modified_) return Parse();
  } else if (etag_.empty()) {
    return Parse();
  } else if (const NarrowString current = CurrentEtag(url); !current.empty() && current != etag_) {
    return Parse();
  }

  // The stored validators may still hold: the server's headers tell.
  MessageHandler* handler = MainMessageHandler();
  handler->SetCallBack(this, MSG_HEADER_LOADED, url.Id());
  handler->SetCallBack(this, MSG_URL_LOADING_FAILED, url.Id());
  url.SetHttpMethod(HttpMethod::Head);
  const bool started = url.Load(handler, Url(), {.policy = ReloadPolicy::LoadAnew});
  // The method is put back as soon as the load has begun, so that the next load of this address is
  // a GET again.
  url.SetHttpMethod(HttpMethod::Get);
  // Without a load no message will come, so the failure is reported here.
  if (!started) {
    Notify(nullptr, FeedStatus::LoadingError);
    return Finish();
  }
  PostTimeout();
}

void FeedLoadRequest::PostTimeout() {
  const UrlId id = address_.Get().Id();
  MainMessageHandler()->SetCallBack(this, MSG_FEED_LOAD_TIMEOUT, id);
  PostDelayedMessage(MainMessageHandler(), MSG_FEED_LOAD_TIMEOUT, id, 0, kTimeoutMs);
}

void FeedLoadRequest::HandleCallback(MessageId message, MessageParam, MessageParam) {
  // The request outlives its end until the reaper runs, so a late message must not report a second
  // outcome.
  if (finished_) return;
  if (message == MSG_HEADER_LOADED) return OnHeaders();
  if (message == MSG_URL_LOADING_FAILED) {
    Notify(nullptr, FeedStatus::LoadingError);
    return Finish();
  }
  if (message == MSG_FEED_LOAD_TIMEOUT) {
    Notify(feed_.get(), FeedStatus::ServerTimeout);
    Finish();
  }
}

void FeedLoadRequest::OnHeaders() {
  const Url& url = address_.Get();
  // The parser loads the same address next, and its header and failure messages must not be taken
  // for those of the check.
  MainMessageHandler()->UnsetCallBacks(this);
  url.SetHttpMethod(HttpMethod::Get);
  // Any difference counts as a change here, even an older date than the stored one.
  const bool changed = last_modified_ != 0 ? url.LastModified() != last_modified_ : CurrentEtag(url) != etag_;
  if (changed) {
    // What the check stored is no feed.
    url.Unload();
    return Parse();
  }
  Notify(report_feed_ ? KnownFeed() : nullptr, FeedStatus::NotModified);
  Finish();
}

// The store is searched by id on each call, so a feed that it no longer holds gives null instead
// of a stale pointer.
Feed* FeedLoadRequest::KnownFeed() const {
  if (feed_) return feed_.get();
  FeedManager* feeds = FeedManager::TryGet();
  return feeds && feed_id_ ? feeds->GetFeedById(feed_id_) : nullptr;
}

void FeedLoadRequest::Parse() {
  parser_ = std::make_unique<FeedParser>(static_cast<FeedParserListener&>(*this));
  Feed* feed = KnownFeed();
  if (feed) feed->ExpireEntries();
  // The queue calls Parse directly on a waiting request, which takes its slot here. After Start
  // the request is already active and this does nothing.
  queue_.Activate(*this);
  const Status status = parser_->ParseUrl(address_.Get(), feed);
  if (IsError(status)) {
    if (status == STATUS_NO_MEMORY) RecordStatusCondition(status);
    Notify(feed_.get(), status == STATUS_NO_MEMORY ? FeedStatus::OutOfMemory : FeedStatus::ParsingError);
    return Finish();
  }
  PostTimeout();
}

void FeedLoadRequest::OnFirstElement() {
  // A document that has begun to arrive is not cut off.
  MainMessageHandler()->UnsetCallBack(this, MSG_FEED_LOAD_TIMEOUT, address_.Get().Id());
}

void FeedLoadRequest::OnEntryDone(FeedEntry& entry, bool is_new) {
  if (finished_) return;
  std::vector<FeedListener*> hearers = FeedManager::Get().GetListeners();
  hearers.insert(hearers.end(), listeners_.begin(), listeners_.end());
  // A listener may make the feed drop the entry; the reference keeps it alive for the listeners
  // that follow.
  const Ref<FeedEntry> keep(&entry);
  for (FeedListener* listener : hearers) {
    listener->OnEntryLoaded(entry, FeedStatus::Ok);
    if (is_new) listener->OnNewEntry(entry, FeedStatus::Ok);
  }
}

void FeedLoadRequest::OnFeedDone(Feed* parsed, FeedStatus status) {
  if (finished_) return;
  if (parsed != feed_.get()) feed_ = parsed;
  Feed* feed = feed_.get();
  // After redirects, the validators and the response code must come from the address that
  // delivered the document.
  const Url url = address_.Get().Final();
  if (status == FeedStatus::Ok && !feed) status = FeedStatus::ParsingError;
  // Only a feed that was read whole may be called unchanged by the next check.
  if (status == FeedStatus::Ok) {
    // last_update has to be set before NoteFeedRead, which works out the next due time from it.
    feed->GetRecord().last_update = CurrentTimeMs();
    feed->GetRecord().last_modified = url.LastModified();
    feed->GetRecord().etag = CurrentEtag(url);
    FeedManager::Get().NoteFeedRead(feed->GetRecord());
  }
  const SchemeType scheme = url.GetScheme();
  // An error page is no feed: a 404 whose body fails to parse is reported as a loading error,
  // while a 200 with the same body stays a parsing error.
  if (status == FeedStatus::ParsingError && (scheme == SchemeType::Http || scheme == SchemeType::Https) &&
      url.HttpResponseCode() != kHttpOk && url.HttpResponseCode() != kHttpNotModified)
    status = FeedStatus::LoadingError;
  Notify(feed, status);
  Finish();
}

// Writes the status into the feed's record, then tells the permanent listeners before the
// request's own. The loop runs over a copy, since a listener may add or remove listeners while it
// is called.
void FeedLoadRequest::Notify(Feed* feed, FeedStatus status) {
  if (feed) feed->GetRecord().status = status;
  std::vector<FeedListener*> hearers = FeedManager::Get().GetListeners();
  hearers.insert(hearers.end(), listeners_.begin(), listeners_.end());
  const Ref<Feed> keep(feed);
  for (FeedListener* listener : hearers) listener->OnFeedLoaded(feed, status);
}

void FeedLoadRequest::Abort(FeedStatus status) {
  if (finished_) return;
  // A cancelled load names no feed, which also leaves the status in the feed's record as it was.
  Notify(status == FeedStatus::Aborted ? nullptr : feed_.get(), status);
  Finish();
}

void FeedLoadRequest::Finish() {
  if (finished_) return;
  // Set before the queue is called, because that can reach listeners who cancel loads, and Abort
  // must then find this request ended.
  finished_ = true;
  MainMessageHandler()->UnsetCallBacks(this);
  queue_.Finish(*this);
}

// The queue.

FeedLoadQueue::Requests::iterator FeedLoadQueue::Locate(Requests& list, const FeedLoadRequest& request) {
  return std::ranges::find_if(list, [&](const auto& held) { return held.get() == &request; });
}

// Requests in finished_ are not searched, so asking again for an address whose load has just ended
// makes a new request.
FeedLoadRequest* FeedLoadQueue::Find(const Url& address) const {
  for (const Requests* list : {&waiting_, &active_})
    for (const auto& request : *list)
      if (request->GetAddress() == address) return request.get();
  return nullptr;
}

Status FeedLoadQueue::Queue(Feed* feed, const Url& address, uint32_t feed_id, FeedListener* listener, bool report_feed,
                            time_t last_modified, NarrowString etag) {
  // The running request keeps its own feed, validators and report_feed; the values passed by the
  // caller who joins are not used.
  if (FeedLoadRequest* running = Find(address)) {
    running->AddListener(listener);
    return STATUS_OK;
  }
  auto request =
      std::make_unique<FeedLoadRequest>(*this, feed, address, feed_id, report_feed, last_modified, std::move(etag));
  request->AddListener(listener);
  FeedLoadRequest& made = *request;
  waiting_.push_back(std::move(request));
  // Start may fail and finish before it returns. The caller still gets STATUS_OK, as the listeners
  // have heard the failure.
  if (active_.size() < kMaxActive) made.Start();
  return STATUS_OK;
}

void FeedLoadQueue::Activate(FeedLoadRequest& request) {
  const auto waiting = Locate(waiting_, request);
  // Splicing moves the list node itself, so pointers and references to the request stay valid.
  if (waiting != waiting_.end()) active_.splice(active_.end(), waiting_, waiting);
}

void FeedLoadQueue::Finish(FeedLoadRequest& request) {
  const uint32_t feed_id = request.GetFeedId();
  bool was_active = false;
  if (const auto active = Locate(active_, request); active != active_.end()) {
    finished_.splice(finished_.end(), active_, active);
    was_active = true;
  } else if (const auto waiting = Locate(waiting_, request); waiting != waiting_.end()) {
    finished_.splice(finished_.end(), waiting_, waiting);
  }
  // The request may be on the stack still, so it goes when the next message comes.
  reaper_.Start(0);
  // Only the end of an active request frees a slot. With two active and three waiting, one end
  // leaves one active, and the first in line moves up through Parse.
  if (was_active && !waiting_.empty() && active_.size() < kMaxActive) waiting_.front()->Parse();
  if (FeedManager* feeds = FeedManager::TryGet()) feeds->UpdateDone(feed_id);
}

void FeedLoadQueue::CancelLoad(const Url& address) {
  if (FeedLoadRequest* request = Find(address)) request->Abort(FeedStatus::Aborted);
}

void FeedLoadQueue::CancelAll(bool only_updates) {
  // Abort moves requests between the lists, so they are gathered first. The pointers stay good
  // because ended requests are kept until the reaper runs. Waiting ones are aborted first, so that
  // ending an active one does not start a load about to be cancelled.
  std::vector<FeedLoadRequest*> requests;
  for (const Requests* list : {&waiting_, &active_})
    for (const auto& request : *list)
      if (!only_updates || request->GetFeedId() != 0) requests.push_back(request.get());
  for (FeedLoadRequest* request : requests) request->Abort(FeedStatus::Aborted);
}

void FeedLoadQueue::RemoveListener(FeedListener* listener) {
  for (const Requests* list : {&waiting_, &active_})
    for (const auto& request : *list) request->RemoveListener(listener);
}

}  // namespace torvi
