#pragma once

#include "browsing/feeds/feed_manager.h"

namespace torvi {

/// Subscribes to feeds for the user interface, and turns their loads into events.
class FeedReporter final : private FeedListener {
 public:
  ~FeedReporter() override;

  void Subscribe(WideView address);
  void Unsubscribe(WideView address);
  /// Loads every known feed again, due or not; what is new is told as for a subscription.
  void UpdateAll();

 private:
  void OnFeedLoaded(Feed* feed, FeedStatus status) override;
  void OnNewEntry(FeedEntry& entry, FeedStatus status) override;
  void OnFeedFailed();
};

}  // namespace torvi
