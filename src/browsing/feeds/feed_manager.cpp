/*
 * Keeps the feeds in a map by id, decides whether a load is due and hands it to the queue, which
 * reports back through UpdateDone and NoteFeedRead. A round of updates marks the feeds that it
 * loads and counts them in running_updates_; when the count falls to zero, the listeners hear that
 * the round has ended. next_due_time_ holds the earliest due time, with 0 for none, and sets the
 * delayed MSG_UPDATE_FEEDS message that begins the next round. Times are in milliseconds but
 * intervals in minutes, hence the factor kMsPerMinute.
 */
#include "browsing/feeds/feed_manager.h"

#include <algorithm>
#include <limits>

#include "browsing/browsing_messages.h"
#include "browsing/feeds/feed_load_request.h"
#include "foundation/core/status_condition.h"
#include "foundation/messages/message_handler.h"
#include "foundation/strings/scan.h"
#include "foundation/time/calendar.h"
#include "foundation/time/clock.h"
#include "network/http/http_response_reader.h"
#include "prefs/collections/network_prefs.h"

namespace torvi {

FeedManager::FeedManager() : queue_(std::make_unique<FeedLoadQueue>()) {
  if (MessageHandler* handler = MainMessageHandler()) handler->SetCallBack(this, MSG_UPDATE_FEEDS);
}

FeedManager::~FeedManager() {
  if (MessageHandler* handler = MainMessageHandler()) handler->UnsetCallBacks(this);
  // queue_ is declared before the other members and would be destroyed after them; the reset
  // removes the requests, which hold feeds and listener pointers, while the store is still whole.
  queue_.reset();
}

void FeedManager::HandleCallback(MessageId message, MessageParam, MessageParam) {
  if (message == MSG_UPDATE_FEEDS) RecordStatusCondition(UpdateFeeds(nullptr, {}));
}

Feed* FeedManager::GetFeedById(uint32_t id) {
  const auto found = feeds_.find(id);
  // Id 0 means "no feed", as in a request for a feed that is not in the store yet.
  return id == 0 || found == feeds_.end() ? nullptr : found->second.get();
}

Feed* FeedManager::GetFeedByUrl(const Url& url) {
  for (const auto& [id, feed] : feeds_)
    if (feed->GetUri() == url) return feed.get();
  return nullptr;
}

std::vector<uint32_t> FeedManager::GetFeedIdList(bool subscribed_only) const {
  std::vector<uint32_t> ids;
  for (const auto& [id, feed] : feeds_)
    if (!subscribed_only || feed->IsSubscribed()) ids.push_back(id);
  return ids;
}

Status FeedManager::LoadFeed(const Url& url, FeedListener* listener, bool reuse, time_t last_modified,
                             NarrowString etag) {
  // Without reuse no feed is passed on, yet StartLoad still finds a known one for its minimum
  // interval and validators.
  return StartLoad(reuse ? GetFeedByUrl(url) : nullptr, url, listener, false, last_modified, std::move(etag));
}

Status FeedManager::StartLoad(Feed* feed, Url url, FeedListener* listener, bool report_feed, time_t last_modified,
                              NarrowString etag) {
  // A permanent redirect seen earlier is followed before the lookup, so that a feed stored under
  // its new address is found.
  if (url.HttpResponseCode() == kHttpMovedPermanently && !url.GetRedirectTarget().IsEmpty())
    url = url.GetRedirectTarget();
  Feed* known = feed ? feed : GetFeedByUrl(url);
  if (known) {
    const FeedRecord& record = known->GetRecord();
    // With a minimum interval of 30 minutes and a read 10 minutes ago, 600,000 is less than
    // 1,800,000, so the load is postponed and the listener hears so at once. An interval of 0
    // postpones nothing once last_update has passed.
    if (CurrentTimeMs() - record.last_update < record.minimum_interval * kMsPerMinute) {
      if (listener) listener->OnFeedLoaded(feed ? feed : report_feed ? known : nullptr, FeedStatus::RefreshPostponed);
      return STATUS_OK;
    }
    // Both validators are taken from the record together, and only if the caller gave neither, so
    // that they describe the same read.
    if (last_modified == 0 && etag.empty()) {
      last_modified = record.last_modified;
      etag = record.etag;
    }
  }
  return queue_->Queue(feed, url, feed ? feed->GetId() : 0, listener, report_feed, last_modified, std::move(etag));
}

void FeedManager::AddUpdateListener(FeedListener* listener) {
  if (listener && !std::ranges::count(update_listeners_, listener)) update_listeners_.push_back(listener);
}

Status FeedManager::UpdateFeeds(FeedListener* listener, FeedUpdateOptions options) {
  // The pending reminder is dropped and the due time cleared, since the loop below works out the
  // earliest one afresh.
  RemoveDelayedMessage(MainMessageHandler(), MSG_UPDATE_FEEDS);
  next_due_time_ = 0;
  if (NetworkPrefs::Get().Boolean(NetworkPref::OfflineMode)) {
    // Offline nothing is loaded; look again one interval later.
    next_due_time_ = CurrentTimeMs() + update_interval_ * kMsPerMinute;
    PostUpdateWhenDue();
    AddUpdateListener(listener);
    UpdatesFinished();
    return STATUS_OK;
  }
  // A round that is still running is joined, not started again; the listener hears when it ends.
  if (running_updates_ > 0) {
    AddUpdateListener(listener);
    return STATUS_OK;
  }
  // Loads may end at once, and the store may change under them.
  std::vector<Ref<Feed>> feeds;
  for (const auto& [id, feed] : feeds_) feeds.push_back(feed);
  for (const Ref<Feed>& feed : feeds) IgnoreStatus(UpdateFeedIfDue(*feed, listener, options));
  PostUpdateWhenDue();
  AddUpdateListener(listener);
  // With no load running, no later UpdateDone will end the round, so it ends here.
  if (running_updates_ == 0) UpdatesFinished();
  return STATUS_OK;
}

Status FeedManager::UpdateFeedIfDue(Feed& feed, FeedListener* listener, FeedUpdateOptions options) {
  FeedRecord& record = feed.GetRecord();
  const double now = CurrentTimeMs();
  const double interval = record.GetUpdateInterval() * kMsPerMinute;
  const double due = record.last_update + interval;
  // A feed counts as due once half its interval has passed. At 60 minutes, one read 20 minutes ago
  // gives 20 + 30 < 60 and waits, while one read 40 minutes ago gives 40 + 30 and is loaded now.
  const bool not_due = !options.force && now + interval * 0.5 < due;
  // Force overrides the feed's update interval but not this minimum.
  const bool too_soon = now - record.last_update < record.minimum_interval * kMsPerMinute;
  // A feed that asked to be left alone is due only once its own interval is over, or updates would come at once.
  double candidate = std::max(due, record.last_update + record.minimum_interval * kMsPerMinute);
  Status status = STATUS_OK;
  if (not_due || too_soon) {
    if (listener) listener->OnFeedLoaded(options.report_feed ? &feed : nullptr, FeedStatus::RefreshPostponed);
  } else {
    // The mark and the count are set before queueing, because the load may end inside Queue and
    // call UpdateDone, which needs both.
    record.updating = true;
    ++running_updates_;
    // The feed goes by id, not by pointer, so the request looks it up in the store when it needs
    // it.
    status = queue_->Queue(nullptr, record.address, record.id, listener, options.report_feed, record.last_modified,
                           record.etag);
    if (IsError(status)) UpdateDone(record.id);
    candidate = now + interval;
  }
  // Keeps the earliest candidate of the round; 0 means that none has been noted yet.
  if (next_due_time_ == 0 || next_due_time_ > candidate) next_due_time_ = candidate;
  return status;
}

void FeedManager::UpdateDone(uint32_t id) {
  Feed* feed = GetFeedById(id);
  // Loads outside a round end here too. Only a marked feed lowers the count, and clearing the mark
  // keeps a second call from lowering it again.
  if (!feed || !feed->GetRecord().updating) return;
  feed->GetRecord().updating = false;
  if (--running_updates_ == 0) UpdatesFinished();
}

void FeedManager::NoteFeedRead(const FeedRecord& record) {
  const double due = record.last_update + record.GetUpdateInterval() * kMsPerMinute;
  // An earlier reminder stands, and its round will work out the later dates. Only an earlier due
  // time, or the first one, posts a new message.
  if (next_due_time_ != 0 && next_due_time_ <= due) return;
  next_due_time_ = due;
  PostUpdateWhenDue();
}

/// Nothing else asks for updates, so the store reminds itself when its earliest feed comes due. An update comes no
/// sooner than a minute after the last, whatever the intervals say.
void FeedManager::PostUpdateWhenDue() {
  MessageHandler* handler = MainMessageHandler();
  // The old message is removed first, so that at most one reminder is pending.
  RemoveDelayedMessage(handler, MSG_UPDATE_FEEDS);
  if (next_due_time_ == 0) return;
  constexpr double kLongestDelayMs = std::numeric_limits<uint32_t>::max();
  // A feed overdue by 5 seconds gives -5,000, which is raised to one minute. The upper bound,
  // about 49.7 days, keeps the cast to uint32_t in range; a reminder that comes early finds
  // nothing due and posts another.
  const double delay = std::clamp(next_due_time_ - CurrentTimeMs(), double{kMsPerMinute}, kLongestDelayMs);
  if (!PostDelayedMessage(handler, MSG_UPDATE_FEEDS, 0, 0, static_cast<uint32_t>(delay)))
    RecordStatusCondition(STATUS_NO_MEMORY);
}

void FeedManager::UpdatesFinished() {
  // The list is emptied before the calls, so a listener that asks for another round from
  // OnUpdateFinished is kept for that round.
  const std::vector<FeedListener*> hearers = std::exchange(update_listeners_, {});
  for (FeedListener* listener : hearers) listener->OnUpdateFinished();
  for (FeedListener* listener : std::vector(listeners_)) listener->OnUpdateFinished();
}

void FeedManager::CancelLoad(const Url& url) { queue_->CancelLoad(url); }

void FeedManager::CancelAllLoads(bool only_updates) { queue_->CancelAll(only_updates); }

Status FeedManager::AddListener(FeedListener* listener) {
  if (listener && !std::ranges::count(listeners_, listener)) listeners_.push_back(listener);
  return STATUS_OK;
}

// A listener can be held in three places: as waiting for the round's end, as permanent, and in the
// queued requests. It is taken out of them all, since the lists hold plain pointers.
void FeedManager::RemoveListener(FeedListener* listener) {
  std::erase(update_listeners_, listener);
  std::erase(listeners_, listener);
  queue_->RemoveListener(listener);
}

void FeedManager::AbortLoading(FeedListener& listener) { RemoveListener(&listener); }

void FeedManager::AddFeed(Feed& feed) {
  FeedRecord& record = feed.GetRecord();
  // A binary title is not copied, and a title already in the record is kept.
  if (!feed.GetTitleContent().IsBinary() && record.title.empty()) record.title = feed.GetTitle();
  if (record.id == 0) record.id = next_feed_id_++;
  // try_emplace does not replace, so a feed already stored under this id stays.
  feeds_.try_emplace(record.id, Ref<Feed>(&feed));
}

void FeedManager::TrimAllFeeds() {
  for (const auto& [id, feed] : feeds_) feed->TrimEntries(0);
}

void FeedManager::ExpireAllFeeds() {
  for (const auto& [id, feed] : feeds_) feed->ExpireEntries();
}

// Feed addresses.

std::optional<FeedIdAddress> FeedManager::ParseFeedIdAddress(std::string_view path) {
  // The fixed names are tested before the scan, as the "a" of "all-subscribed" is itself a hex
  // digit and could be read as an id.
  if (path.starts_with("all-subscribed")) return FeedIdAddress{.kind = FeedIdKind::Subscribed};
  if (path.starts_with("settings")) return FeedIdAddress{.kind = FeedIdKind::Settings};
  uint32_t feed_id = 0;
  NarrowString second;
  // Ids are hexadecimal: "1f" names feed 31, "1f-2" its entry 2, and "1f-settings" its settings.
  // The width of 8 just holds the word "settings".
  const int read = Sscanf(path, "%8x-%8s", &feed_id, &second);
  if (read < 1) return std::nullopt;
  Feed* feed = GetFeedById(feed_id);
  if (!feed) return std::nullopt;
  if (read == 1) return FeedIdAddress{.kind = FeedIdKind::Feed, .feed = feed};
  if (second == "settings") return FeedIdAddress{.kind = FeedIdKind::FeedSettings, .feed = feed};
  uint32_t entry_id = 0;
  // The second part is scanned as text first, since it can be either a word or an entry id; text
  // that does not begin as a hex number names nothing.
  if (Sscanf(std::string_view(second), "%8x", &entry_id) != 1) return std::nullopt;
  FeedEntry* entry = feed->GetEntryById(entry_id);
  if (!entry) return std::nullopt;
  return FeedIdAddress{.kind = FeedIdKind::Entry, .feed = feed, .entry = entry};
}

Status FeedManager::WriteFeedIdPage(std::string_view path, const Url& target) {
  const std::optional<FeedIdAddress> address = ParseFeedIdAddress(path);
  if (!address) return STATUS_NOT_FOUND;
  switch (address->kind) {
    case FeedIdKind::Feed: return address->feed->WritePage(target);
    // Entries are read on their feed's page; an entry has no page of its own.
    case FeedIdKind::Entry: return STATUS_OK;
    case FeedIdKind::Subscribed: return WriteSubscribedFeedsPage(target);
    case FeedIdKind::FeedSettings:
    case FeedIdKind::Settings: return STATUS_NOT_FOUND;
  }
  return STATUS_NOT_FOUND;
}

}  // namespace torvi
