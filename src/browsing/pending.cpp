// The bookmark, saved-page and history stores and the web feeds are not built yet: the stores stay empty and refuse
// changes, and no feed is known.
#include "browsing/feeds/feed.h"
#include "browsing/feeds/feed_manager.h"
#include "browsing/stores/global_history.h"

namespace torvi {

void GlobalHistory::Add(WideView, WideView, int64_t) {}
std::vector<VisitedPage> GlobalHistory::CollectCandidates(WideView) const { return {}; }
std::vector<VisitedPage> GlobalHistory::CollectRankedCandidates(WideView) const { return {}; }

WideString Feed::GetAddress() const { return {}; }
WideString Feed::GetTitle() const { return {}; }
bool Feed::IsSubscribed() const { return false; }
void Feed::Subscribe() {}
Status Feed::WritePage(const Url&) { return STATUS_ERROR; }
Feed* FeedManager::GetFeedById(uint32_t) { return nullptr; }
void FeedManager::AbortLoading(FeedListener&) {}

}  // namespace torvi
