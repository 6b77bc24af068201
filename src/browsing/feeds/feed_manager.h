#pragma once

#include <cstdint>

#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class Feed;
class Url;

/// Hears how the loads that it asked for go.
class FeedListener {
 public:
  virtual ~FeedListener() = default;
  virtual void OnFeedLoaded(Feed& feed) = 0;
  virtual void OnFeedFailed() = 0;
  virtual void OnNewEntry(Feed& feed, WideView entry_title) = 0;
};

/// The web feeds that the engine knows.
class FeedManager : public Singleton<FeedManager> {
 public:
  Feed* GetFeedById(uint32_t id);
  Feed* GetFeedByUrl(const Url& url);
  Status LoadFeed(const Url& url, FeedListener& listener);
  /// Stops the listener's loads; it hears no more.
  void AbortLoading(FeedListener& listener);
};

}  // namespace torvi
