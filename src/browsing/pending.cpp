// The web feeds are not built yet: no feed is known.
#include "browsing/feeds/feed.h"
#include "browsing/feeds/feed_manager.h"

namespace torvi {

WideString Feed::GetAddress() const { return {}; }
WideString Feed::GetTitle() const { return {}; }
bool Feed::IsSubscribed() const { return false; }
void Feed::Subscribe() {}
Status Feed::WritePage(const Url&) { return STATUS_ERROR; }
Feed* FeedManager::GetFeedById(uint32_t) { return nullptr; }
void FeedManager::AbortLoading(FeedListener&) {}

}  // namespace torvi
