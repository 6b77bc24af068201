#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "browsing/feeds/feed.h"
#include "foundation/containers/ref.h"
#include "foundation/core/engine_module.h"
#include "foundation/messages/message_object.h"
#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class FeedLoadQueue;
class Url;

/// Hears how loads of feeds go. Every load that it asked for ends in one OnFeedLoaded.
/// How a round of feed updates runs.
struct FeedUpdateOptions {
  bool report_feed = false;  ///< Listeners hear which feed a load was for.
  bool force = false;        ///< Load feeds that are not due yet.
};

class FeedListener {
 public:
  virtual ~FeedListener() = default;
  /// An update of all feeds has ended.
  virtual void OnUpdateFinished() {}
  /// A load ended, or was not needed. `feed` may be null: when it failed, and when it was not asked for.
  virtual void OnFeedLoaded(Feed* feed, FeedStatus status) = 0;
  /// The parser finished an entry, which the feed may or may not have kept.
  virtual void OnEntryLoaded(FeedEntry& /*entry*/, FeedStatus) {}
  /// The feed kept a new entry.
  virtual void OnNewEntry(FeedEntry& /*entry*/, FeedStatus) {}
};

/// What a "torvi:feed-id/" address names.
enum class FeedIdKind { Feed = 0, Entry = 1, Subscribed = 2, FeedSettings = 3, Settings = 4 };

struct FeedIdAddress {
  FeedIdKind kind = FeedIdKind::Feed;
  Feed* feed = nullptr;
  FeedEntry* entry = nullptr;
};

/// The web feeds that the engine has loaded since it started, by id. They live in memory only.
class FeedManager : public Singleton<FeedManager>, private MessageObject {
 public:
  static constexpr int kDefaultUpdateInterval = 60;

  FeedManager();
  ~FeedManager() override;

  Feed* GetFeedById(uint32_t id);
  /// The feed of the first record with the same address.
  Feed* GetFeedByUrl(const Url& url);
  /// In id order, all or only the subscribed ones.
  std::vector<uint32_t> GetFeedIdList(bool subscribed_only) const;

  /// Loads a feed; with `reuse` a known feed of that address is updated, else a new one is made. Validators of 0 and
  /// empty are taken from the known feed.
  Status LoadFeed(const Url& url, FeedListener* listener, bool reuse = false, time_t last_modified = 0,
                  NarrowString etag = {});
  Status LoadFeed(const Url& url, FeedListener& listener) { return LoadFeed(url, &listener); }
  /// Updates every feed that is due, or all when forced, unless they asked to be left alone for longer.
  Status UpdateFeeds(FeedListener* listener, FeedUpdateOptions options);
  void CancelLoad(const Url& url);
  void CancelAllLoads(bool only_updates);
  /// Permanent listeners hear of every load, before the one that asked.
  Status AddListener(FeedListener* listener);
  void RemoveListener(FeedListener* listener);
  /// Stops the listener's loads; it hears no more.
  void AbortLoading(FeedListener& listener);

  int GetMaxSize() const { return max_size_; }
  void SetMaxSize(int size) { max_size_ = size; }
  /// Minutes; 0 for no limit.
  int GetMaxAge() const { return max_age_; }
  void SetMaxAge(int minutes) { max_age_ = minutes; }
  int GetMaxEntries() const { return max_entries_; }
  void SetMaxEntries(int count) { max_entries_ = count; }
  int GetUpdateInterval() const { return update_interval_; }
  void SetUpdateInterval(int minutes) { update_interval_ = minutes; }
  bool GetShowImages() const { return show_images_; }
  void SetShowImages(bool show) { show_images_ = show; }
  /// The earliest time, in ms since 1970, at which a known feed becomes due; 0 for none.
  double GetNextDueTime() const { return next_due_time_; }
  void TrimAllFeeds();
  void ExpireAllFeeds();

  /// Reads what follows "torvi:feed-id"; nothing for an address that names nothing.
  std::optional<FeedIdAddress> ParseFeedIdAddress(std::string_view path);
  /// Writes the page of a "torvi:feed-id/" address into `target`.
  Status WriteFeedIdPage(std::string_view path, const Url& target);
  Status WriteSubscribedFeedsPage(const Url& target);

  // For the load requests and the parser.

  /// Starts or joins the load of `feed` or of a new feed at `url`.
  Status StartLoad(Feed* feed, Url url, FeedListener* listener, bool report_feed, time_t last_modified,
                   NarrowString etag);
  /// A parsed feed joins the store, with its own title as the user's unless one was given.
  void AddFeed(Feed& feed);
  /// A load of the feed of `id` has ended.
  void UpdateDone(uint32_t id);
  /// A load brought the feed whole: it comes due again one update interval from now.
  void NoteFeedRead(const FeedRecord& record);
  const std::vector<FeedListener*>& GetListeners() const { return listeners_; }

 private:
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;
  Status UpdateFeedIfDue(Feed& feed, FeedListener* listener, FeedUpdateOptions options);
  void UpdatesFinished();
  void PostUpdateWhenDue();
  void AddUpdateListener(FeedListener* listener);

  std::unique_ptr<FeedLoadQueue> queue_;
  std::map<uint32_t, Ref<Feed>> feeds_;
  std::vector<FeedListener*> listeners_;
  std::vector<FeedListener*> update_listeners_;
  uint32_t next_feed_id_ = 1;
  int running_updates_ = 0;
  int max_size_ = 0;
  int max_age_ = 0;
  int max_entries_ = 0;
  int update_interval_ = kDefaultUpdateInterval;
  double next_due_time_ = 0;
  bool show_images_ = true;
};

/// Owns the feed store and serves "torvi:feeds" and "torvi:feed-id/".
class FeedsModule final : public EngineModule {
 public:
  FeedsModule();
  ~FeedsModule() override;

 private:
  FeedManager feeds_;
};

}  // namespace torvi
