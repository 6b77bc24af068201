#pragma once

#include "browsing/feeds/feed_manager.h"

namespace torvi {

/// Subscribes to feeds for the user interface, and turns their loads into events.
class FeedReporter final : private FeedListener {
 public:
  ~FeedReporter() override { Cancel(); }

  void Subscribe(WideView address);
  void Unsubscribe(WideView address);
  void Cancel();

 private:
  void OnFeedLoaded(Feed* feed, FeedStatus status) override;
  void OnNewEntry(FeedEntry& entry, FeedStatus status) override;
  void OnFeedFailed();
};

}  // namespace torvi
