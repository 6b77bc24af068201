/*
 * Passes the user interface's feed requests to the feed manager, and the manager's callbacks back
 * as events. A feed the manager already knows is reported at once, while an unknown one is loaded
 * and reported from OnFeedLoaded().
 */
#include "embedding/services/feed_reporter.h"

#include "browsing/feeds/feed.h"
#include "embedding/core/zupo_instance.h"
#include "url/url_api.h"

namespace torvi {

void FeedReporter::Subscribe(WideView address) {
  FeedManager* const feeds = FeedManager::TryGet();
  const Url url = UrlApi::GetUrl(address);
  // Without a feed manager or a usable address the answer is still an event, as Subscribe()
  // returns nothing.
  if (!feeds || url.IsEmpty()) return OnFeedFailed();
  if (Feed* known = feeds->GetFeedByUrl(url)) {
    known->Subscribe();
    RaiseEvent(ZUPO_EVENT_FEED_LOADED, {}, known->GetAddress());
  } else if (IsError(feeds->LoadFeed(url, *this))) {
    OnFeedFailed();
  }
}

void FeedReporter::Unsubscribe(WideView address) {
  FeedManager* const feeds = FeedManager::TryGet();
  if (Feed* feed = feeds ? feeds->GetFeedByUrl(UrlApi::GetUrl(address)) : nullptr) feed->Unsubscribe();
}

FeedReporter::~FeedReporter() {
  // Ends the loads that would call this listener after it is gone.
  if (FeedManager* feeds = FeedManager::TryGet()) feeds->AbortLoading(*this);
}

void FeedReporter::UpdateAll() {
  if (FeedManager* feeds = FeedManager::TryGet()) IgnoreStatus(feeds->UpdateFeeds(this, {.force = true}));
}

void FeedReporter::OnFeedLoaded(Feed* feed, FeedStatus status) {
  switch (status) {
    case FeedStatus::Ok:
      // A feed that is already subscribed raises no second loaded event, for example when
      // UpdateAll() loads it again. Its new entries come through OnNewEntry().
      if (!feed || feed->IsSubscribed()) return;
      feed->Subscribe();
      RaiseEvent(ZUPO_EVENT_FEED_LOADED, {}, feed->GetAddress());
      return;
    case FeedStatus::Aborted:
    case FeedStatus::OutOfMemory:
    case FeedStatus::LoadingError:
    case FeedStatus::ParsingError: return OnFeedFailed();
    // Nothing new is no news.
    case FeedStatus::RefreshPostponed:
    case FeedStatus::NotModified:
    case FeedStatus::ServerTimeout: return;
  }
}

void FeedReporter::OnFeedFailed() { RaiseEvent(ZUPO_EVENT_FEED_FAILED); }

void FeedReporter::OnNewEntry(FeedEntry& entry, FeedStatus) {
  const Feed* feed = entry.GetFeed();
  if (!feed) return;
  RaiseEvent(ZUPO_EVENT_FEED_ENTRY, {},
             ZupoFeedEntry{feed->GetAddress(), entry.GetTitle().GetText(), entry.GetAuthor().name});
}

}  // namespace torvi
