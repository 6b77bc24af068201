#pragma once

#include <list>
#include <memory>
#include <vector>

#include "browsing/feeds/feed.h"
#include "browsing/feeds/feed_parser.h"
#include "foundation/messages/message_object.h"
#include "foundation/messages/timer.h"
#include "url/url.h"

namespace torvi {

class FeedListener;
class FeedLoadQueue;

/// One load or update of a feed: it checks with the server whether the feed changed when it knows validators, runs
/// the parser, and reports the outcome to its listeners once.
class FeedLoadRequest final : private MessageObject, private FeedParserListener {
 public:
  /// No feed arrived within this time.
  static constexpr uint32_t kTimeoutMs = 60'000;

  FeedLoadRequest(FeedLoadQueue& queue, Feed* feed, const Url& address, uint32_t feed_id, bool report_feed,
                  time_t last_modified, NarrowString etag);
  ~FeedLoadRequest() override;

  const Url& GetAddress() const { return address_.Get(); }
  uint32_t GetFeedId() const { return feed_id_; }
  void AddListener(FeedListener* listener);
  void RemoveListener(FeedListener* listener);

  /// Checks with the server when the stored validators may still hold, else parses.
  void Start();
  /// Loads and parses the feed.
  void Parse();
  /// Reports the status to everybody and ends the request.
  void Abort(FeedStatus status);

 private:
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;
  void OnFirstElement() override;
  void OnEntryDone(FeedEntry& entry, bool is_new) override;
  void OnFeedDone(Feed* feed, FeedStatus status) override;

  void OnHeaders();
  void PostTimeout();
  /// The feed to report: the request's own, or the known feed that it updates.
  Feed* KnownFeed() const;
  void Notify(Feed* feed, FeedStatus status);
  void Finish();

  FeedLoadQueue& queue_;
  std::vector<FeedListener*> listeners_;
  UrlInUse address_;
  Ref<Feed> feed_;
  std::unique_ptr<FeedParser> parser_;
  uint32_t feed_id_;
  time_t last_modified_;
  NarrowString etag_;
  bool report_feed_;
  bool finished_ = false;
};

/// The loads of feeds: at most two run at a time; the others wait, first in, first out.
class FeedLoadQueue {
 public:
  static constexpr size_t kMaxActive = 2;

  /// Joins a request for the same address when there is one.
  Status Queue(Feed* feed, const Url& address, uint32_t feed_id, FeedListener* listener, bool report_feed,
               time_t last_modified, NarrowString etag);
  void CancelLoad(const Url& address);
  void CancelAll(bool only_updates);
  /// The listener hears no more; a request that nobody is left to hear ends.
  void RemoveListener(FeedListener* listener);

  // For the requests.
  void Activate(FeedLoadRequest& request);
  /// Unlinks the request, starts the next waiting one, and deletes the request once no call of it is running.
  void Finish(FeedLoadRequest& request);

 private:
  using Requests = std::list<std::unique_ptr<FeedLoadRequest>>;

  FeedLoadRequest* Find(const Url& address) const;
  static Requests::iterator Locate(Requests& list, const FeedLoadRequest& request);

  Requests active_;
  Requests waiting_;
  Requests finished_;
  Timer reaper_{[this] { finished_.clear(); }};
};

}  // namespace torvi
