// The feed store for the browser's own pages and local files: its settings and subscribed feeds, each feed with its
// entries and their contents, and loads whose end a script hears of.
#pragma once

#include <memory>
#include <vector>

#include "browsing/feeds/feed.h"
#include "browsing/feeds/feed_manager.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"

namespace torvi {

class DomFeedListener;

/// torvi.feeds.
class DomWebFeeds final : public DomObject {
 public:
  /// Null when memory runs out.
  static DomWebFeeds* Make(DomRuntime& runtime);
  ~DomWebFeeds() override;

  bool IsA(DomKind kind) const override { return kind == DomKind::WebFeeds || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  /// The listener has heard its last report.
  void Forget(DomFeedListener& listener);

  static EsCallResult LoadFeed(const DomCall& call, EsExportedValue& result);
  static EsCallResult UpdateFeeds(const DomCall& call, EsExportedValue& result);
  static EsCallResult GetFeedById(const DomCall& call, EsExportedValue& result);

 private:
  DomWebFeeds() = default;

  std::vector<std::unique_ptr<DomFeedListener>> listeners_;
};

/// The subscribed feeds, asked of the store at each access.
class DomFeedList final : public DomObject {
 public:
  bool IsA(DomKind kind) const override { return kind == DomKind::FeedList || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;

  static EsCallResult Item(const DomCall& call, EsExportedValue& result);
};

class DomFeed final : public DomObject {
 public:
  /// The feed's object, made when it has none. Null when memory runs out.
  static DomFeed* For(DomRuntime& runtime, Feed& feed);
  ~DomFeed() override;

  bool IsA(DomKind kind) const override { return kind == DomKind::Feed || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;

  Feed& feed() const { return *feed_; }

  static EsCallResult Subscribe(const DomCall& call, EsExportedValue& result);
  static EsCallResult Unsubscribe(const DomCall& call, EsExportedValue& result);
  static EsCallResult GetProperty(const DomCall& call, EsExportedValue& result);

 private:
  explicit DomFeed(Feed& feed) : feed_(&feed) {}

  Ref<Feed> feed_;
};

/// The entries of a feed that are still in it, newest first.
class DomFeedEntryList final : public DomObject {
 public:
  explicit DomFeedEntryList(DomFeed& feed) : feed_(feed) {}

  bool IsA(DomKind kind) const override { return kind == DomKind::FeedEntryList || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  static EsCallResult Item(const DomCall& call, EsExportedValue& result);

 private:
  FeedEntry* EntryAt(uint32_t index) const;

  DomFeed& feed_;
};

class DomFeedEntry final : public DomObject {
 public:
  static DomFeedEntry* For(DomRuntime& runtime, FeedEntry& entry);
  ~DomFeedEntry() override;

  bool IsA(DomKind kind) const override { return kind == DomKind::FeedEntry || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;

  static EsCallResult GetProperty(const DomCall& call, EsExportedValue& result);

 private:
  explicit DomFeedEntry(FeedEntry& entry) : entry_(&entry) {}

  Ref<FeedEntry> entry_;
};

/// A title or a body; it keeps what it belongs to alive.
class DomFeedContent final : public DomObject {
 public:
  DomFeedContent(DomObject& owner, const FeedContent& content) : owner_(owner), content_(content) {}

  bool IsA(DomKind kind) const override { return kind == DomKind::FeedContent || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

 private:
  DomObject& owner_;
  const FeedContent& content_;
};

/// Adds the Feed and FeedEntry constructors, with their status constants, to the browser object. Raises.
void DomAddFeedConstructors(DomObject& browser);
/// The status constants of the Feed and FeedEntry prototypes. Raises.
void DomAddFeedConstants(DomPrototype prototype, DomObject& object);
/// The methods of the feed classes' prototypes.
DomPrototypeMethods DomFeedsPrototypeMethods(DomPrototype prototype);

}  // namespace torvi
