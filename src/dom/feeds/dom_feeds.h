// The feed store for the browser's own pages and local files: its settings and subscribed feeds, each feed with its
// entries and their contents, and loads whose end a script hears of.
#pragma once

#include <memory>
#include <vector>

#include "browsing/feeds/feed.h"
#include "browsing/feeds/feed_manager.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"

namespace torvi {

class DomFeedListener;

/// torvi.feeds.
class DomWebFeeds final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::WebFeeds;
  /// Null when memory runs out.
  static DomWebFeeds* Make(DomRuntime& runtime);
  ~DomWebFeeds() override;

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  /// The listener has heard its last report.
  void Forget(DomFeedListener& listener);

  DomResult<void> loadFeed(WideView address, EsObject& listener);
  DomResult<void> updateFeeds(EsObject& listener);
  DomResult<EsExportedValue> getFeedById(double id);

 private:
  DomWebFeeds() = default;

  std::vector<std::unique_ptr<DomFeedListener>> listeners_;
};

/// The subscribed feeds, asked of the store at each access.
class DomFeedList final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::FeedList;
  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;

  DomResult<EsExportedValue> item(const DomCall& call, double index);
};

class DomFeed final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::Feed;
  /// The feed's object, made when it has none. Null when memory runs out.
  static DomFeed* For(DomRuntime& runtime, Feed& feed);
  ~DomFeed() override;

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;

  Feed& feed() const { return *feed_; }

  DomResult<void> subscribe();
  DomResult<void> unSubscribe();
  /// A feed keeps no properties beyond its own.
  DomResult<WideString> getProperty(WideView name);

 private:
  explicit DomFeed(Feed& feed) : feed_(&feed) {}

  Ref<Feed> feed_;
};

/// The entries of a feed that are still in it, newest first.
class DomFeedEntryList final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::FeedEntryList;
  explicit DomFeedEntryList(DomFeed& feed) : feed_(feed) {}

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  DomResult<EsExportedValue> item(const DomCall& call, double index);

 private:
  FeedEntry* EntryAt(uint32_t index) const;

  DomFeed& feed_;
};

class DomFeedEntry final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::FeedEntry;
  static DomFeedEntry* For(DomRuntime& runtime, FeedEntry& entry);
  ~DomFeedEntry() override;

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;

  /// The store keeps no properties of an entry beyond its own.
  DomResult<WideString> getProperty(WideView name);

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
