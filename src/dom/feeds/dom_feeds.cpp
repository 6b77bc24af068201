/*
 * Gives scripts access to the feeds that FeedManager holds, through DomObject wrappers that answer
 * property reads and writes by atom. A script starts at DomWebFeeds, reaches a DomFeed through the
 * subscribed list, getFeedById or a listener's report, and goes on from it to the entry list, the
 * entries and their contents. A Feed or FeedEntry points back to its wrapper through
 * script_object, which For sets and the wrapper's destructor clears, while lists and contents are
 * held in a private slot of their owner. A getter called with a null value pointer only has to say
 * that the property is there, so it returns before it makes an object. Loads report through a
 * DomFeedListener, which has to be in listeners_ before the store is given its address and is
 * silenced after its last report.
 */
#include "dom/feeds/dom_feeds.h"

#include <algorithm>
#include <cmath>

#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/node_values.h"
#include "dom/threads/es_async_interface.h"
#include "script/es_runtime.h"
#include "url/url_api.h"

namespace torvi {
namespace {

constexpr DomPrivateSlot kFeedListSlot = DomPrivateSlot::FeedList;
constexpr DomPrivateSlot kEntryListSlot = DomPrivateSlot::FeedEntryList;
constexpr DomPrivateSlot kTitleSlot = DomPrivateSlot::FeedTitle;
constexpr DomPrivateSlot kContentSlot = DomPrivateSlot::FeedContent;

EsGetResult FoundDomObject(EsExportedValue* value, DomObject* object) {
  return FoundObject(value, object ? object->GetEngineObject() : nullptr);
}

EsPutResult ReadOnly(const DomObject& object, EsExportedValue& value) {
  return object.PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
}

/// A written number as the store keeps it: below 0 counts as 0.
std::optional<int> StoredNumber(const EsExportedValue& value) {
  // Only a value that already is a number counts; a string such as "5" gives nullopt, which the
  // callers turn into NeedNumber.
  const double* number = std::get_if<double>(&value);
  if (!number) return std::nullopt;
  // Written as a negated comparison so that NaN, which fails every comparison, also ends as 0 and
  // never reaches the cast.
  if (!(*number > 0)) return 0;
  // The cap comes before the cast because converting a double beyond the range of int is
  // undefined. 2.9 is stored as 2, and 1e12 or infinity as 2147483647.
  return static_cast<int>(std::min(*number, 2147483647.0));
}

// Asked anew at each use and not kept, since there may be no store; every caller has a path for
// null.
FeedManager* Store() { return FeedManager::TryGet(); }

/// item(index) of the two lists: what the indexed read gives, null out of range.
DomResult<EsExportedValue> ItemOfList(DomObject& list, const DomCall& call, double index) {
  EsExportedValue result = nullptr;
  // The range is checked while the index is still a double, because a cast of -1 or 1e10 to
  // uint32_t would be undefined. Within the range the fraction is dropped, so item(1.7) reads
  // index 1.
  if (index < 0 || index > 4294967295.0) return result;
  // The read goes through the list's own virtual GetIndex, with the access of the calling script,
  // so item(i) and list[i] cannot drift apart.
  switch (list.GetIndex(static_cast<uint32_t>(index), &result, {*call.EngineCaller(), call.ThisEngineObject()})) {
    case EsGetResult::Found: return result;
    case EsGetResult::NotFound: return EsExportedValue(nullptr);
    case EsGetResult::NoMemory: return DomFailure::NoMemory();
    default: return DomFailure::Failed();
  }
}

EsGetResult FoundDate(EsExportedValue* value, const DomObject& object, double ms) {
  // Answers a mere question for the property without making a Date. When a value is wanted, each
  // read makes a new Date, so a script that changes the one it got does not change the feed or
  // entry.
  if (!value) return EsGetResult::Found;
  DomRuntime* runtime = object.GetDomRuntime();
  EsObject* date =
      runtime ? runtime->GetEngineRuntime().CreateWrapperObject(EsStandardClass::Date, EsValue::Number(ms)) : nullptr;
  if (!date) return EsGetResult::NoMemory;
  *value = date;
  return EsGetResult::Found;
}

/// The content object of a feed or an entry, kept in one of its private slots.
EsGetResult FoundContent(EsExportedValue* value, DomObject& owner, DomPrivateSlot slot, const FeedContent& content) {
  // Null is given only when there is neither data nor a type; content with a type but no data
  // still gets an object.
  if (!content.HasData() && content.GetType().empty()) return FoundNull(value);
  if (!value) return EsGetResult::Found;
  // A second read returns the object made by the first, so feed.title === feed.title holds. The
  // slot is given by the caller because an entry has both a title and a content, which must not
  // share one.
  if (const std::optional<EsExportedValue> held = owner.GetPrivate(slot)) return FoundValue(value, *held);
  DomRuntime* runtime = owner.GetDomRuntime();
  auto* made = runtime ? DomObject::Bind(std::make_unique<DomFeedContent>(owner, content), *runtime,
                                         runtime->GetPrototype(DomPrototype::FeedContent), "FeedContent")
                       : nullptr;
  // A missing runtime and a failed Bind both end here, and the slot stays unset, so a later read
  // tries again.
  if (!made) return EsGetResult::NoMemory;
  // The slot makes the owner refer to the content object, while DomFeedContent::GCTrace marks the
  // owner in return. The two therefore stay alive together as long as a script can reach either.
  owner.PutPrivate(slot, made->GetEngineObject());
  return FoundDomObject(value, made);
}

}  // namespace

/// One loadFeed or updateFeeds: it hands the store's reports to the script's function or object.
class DomFeedListener final : public FeedListener {
 public:
  // With for_one_feed the first OnFeedLoaded is the last report. Without it, feeds may be reported
  // one after another until OnUpdateFinished.
  DomFeedListener(DomWebFeeds& owner, EsObject& listener, bool for_one_feed)
      : owner_(owner), listener_(&listener), for_one_feed_(for_one_feed) {}

  EsObject* listener() const { return listener_; }
  /// The page's object has gone: nothing more is called.
  void Silence() { listener_ = nullptr; }

  void OnUpdateFinished() override {
    // The script is told before Forget, here and in OnFeedLoaded, because Forget clears listener_
    // and Tell does nothing without it.
    Tell(u"updateFinished", {});
    owner_.Forget(*this);
  }
  void OnFeedLoaded(Feed* feed, FeedStatus status) override {
    // The script gets null in place of a feed when the store passes none or when its wrapper
    // cannot be made; the status is passed as a number in either case.
    Tell(u"feedLoaded",
         {ObjectOf(feed ? DomFeed::For(Runtime(), *feed) : nullptr), static_cast<double>(static_cast<int>(status))});
    if (for_one_feed_) owner_.Forget(*this);
  }
  void OnEntryLoaded(FeedEntry& entry, FeedStatus status) override {
    Tell(u"entryLoaded",
         {ObjectOf(DomFeedEntry::For(Runtime(), entry)), static_cast<double>(static_cast<int>(status))});
  }

 private:
  DomRuntime& Runtime() const { return *owner_.GetDomRuntime(); }
  static EsExportedValue ObjectOf(DomObject* object) {
    return object ? EsExportedValue(object->GetEngineObject()) : EsExportedValue(nullptr);
  }

  void Tell(WideView method, std::vector<EsExportedValue> arguments) {
    DomEnvironment* environment = owner_.GetEnvironment();
    // Either the listener has been silenced or its page has no environment left to run scripts in.
    if (!listener_ || !environment) return;
    EsAsyncInterface& scripts = environment->GetAsyncInterface();
    // An object has the method named after the report called on it. A function is called for every
    // kind of report and is not told which: it sees no arguments for updateFinished, a feed and a
    // status for feedLoaded, and an entry and a status for entryLoaded.
    const Status status = listener_->GetClassName() == "Function"
                              ? scripts.CallFunction(*listener_, nullptr, arguments, nullptr, nullptr)
                              : scripts.CallMethod(*listener_, method, arguments, nullptr, nullptr);
    IgnoreStatus(status);  // A page that is going away hears nothing more.
  }

  // A plain reference is enough, since the owner holds this listener in listeners_ and takes it
  // back from the store in its destructor.
  DomWebFeeds& owner_;
  // Null once silenced. DomWebFeeds::GCTrace marks it through listener(), so after that the
  // script's object is no longer kept alive from here.
  EsObject* listener_;
  bool for_one_feed_;
};

// The store.

DomWebFeeds* DomWebFeeds::Make(DomRuntime& runtime) {
  return Bind(std::unique_ptr<DomWebFeeds>(new DomWebFeeds()), runtime, runtime.GetPrototype(DomPrototype::WebFeeds),
              "WebFeeds");
}

DomWebFeeds::~DomWebFeeds() {
  FeedManager* store = Store();
  for (const auto& listener : listeners_) {
    // Silenced before the abort, so that a report made while the store aborts calls no script for
    // an object that is being destroyed. The abort in turn has to come before listeners_ is freed,
    // as the store was given plain pointers to its elements.
    listener->Silence();
    if (store) store->AbortLoading(*listener);
  }
}

// Called from inside the listener's own OnUpdateFinished or OnFeedLoaded, so the listener must not
// be destroyed here; only its hold on the script's object ends.
void DomWebFeeds::Forget(DomFeedListener& listener) {
  // The store is still calling it: it goes once the store is done.
  listener.Silence();
}

EsGetResult DomWebFeeds::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  FeedManager* store = Store();
  // Without a store the feed settings are not answered here at all, and the base class decides
  // about them like any other property.
  if (!store) return DomObject::GetByAtom(atom, value, access);
  switch (atom) {
    case DomAtom::MaxAge: return FoundNumber(value, store->GetMaxAge());
    case DomAtom::MaxEntries: return FoundNumber(value, store->GetMaxEntries());
    case DomAtom::MaxSize: return FoundNumber(value, store->GetMaxSize());
    case DomAtom::UpdateInterval: return FoundNumber(value, store->GetUpdateInterval());
    case DomAtom::ShowImages: return FoundBool(value, store->GetShowImages());
    case DomAtom::SubscribedFeeds: {
      if (!value) return EsGetResult::Found;
      // The list object can be kept for good because it holds no feeds itself: it asks the store
      // for the ids at each access, so a feed subscribed later shows up in it.
      if (const std::optional<EsExportedValue> held = GetPrivate(kFeedListSlot)) return FoundValue(value, *held);
      DomRuntime* runtime = GetDomRuntime();
      auto* list = runtime ? Bind(std::make_unique<DomFeedList>(), *runtime,
                                  runtime->GetPrototype(DomPrototype::FeedList), "FeedList")
                           : nullptr;
      if (!list) return EsGetResult::NoMemory;
      PutPrivate(kFeedListSlot, list->GetEngineObject());
      return FoundDomObject(value, list);
    }
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

EsPutResult DomWebFeeds::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  FeedManager* store = Store();
  // Checked before the store, so that writing subscribedFeeds raises the same exception whether or
  // not there is one.
  if (atom == DomAtom::SubscribedFeeds) return ReadOnly(*this, value);
  if (!store) return DomObject::PutByAtom(atom, value, access);
  if (atom == DomAtom::ShowImages) {
    const bool* on = std::get_if<bool>(&value);
    if (!on) return EsPutResult::NeedBoolean;
    store->SetShowImages(*on);
    return EsPutResult::Done;
  }
  // Other properties leave before the number is read; otherwise a string written to a property
  // unknown here would be answered with NeedNumber. It also leaves UpdateInterval as the only atom
  // that can reach the default case below.
  if (atom != DomAtom::MaxAge && atom != DomAtom::MaxEntries && atom != DomAtom::MaxSize &&
      atom != DomAtom::UpdateInterval)
    return DomObject::PutByAtom(atom, value, access);
  const std::optional<int> number = StoredNumber(value);
  if (!number) return EsPutResult::NeedNumber;
  // A lower limit applies at once to what the feeds hold; 0 means none.
  const auto tightens = [&](int old) { return *number != 0 && (old == 0 || *number < old); };
  switch (atom) {
    case DomAtom::MaxAge: {
      // The old limit has to be read before the new one is set, or the comparison would be of the
      // new value with itself. The pruning runs after the set, so that it works with the new
      // limit.
      const bool prune = tightens(store->GetMaxAge());
      store->SetMaxAge(*number);
      if (prune) store->ExpireAllFeeds();
      break;
    }
    case DomAtom::MaxEntries: {
      const bool trim = tightens(store->GetMaxEntries());
      store->SetMaxEntries(*number);
      if (trim) store->TrimAllFeeds();
      break;
    }
    case DomAtom::MaxSize: store->SetMaxSize(*number); break;
    default: store->SetUpdateInterval(*number); break;
  }
  return EsPutResult::Done;
}

void DomWebFeeds::GCTrace(EsHeap& heap) {
  // A page may pass a function that it keeps nowhere else, as in loadFeed(url, function() {...}).
  // Marking it here keeps it from being collected before the report comes.
  for (const auto& listener : listeners_)
    if (EsObject* object = listener->listener()) heap.Mark(object);
}

DomResult<void> DomWebFeeds::loadFeed(WideView address, EsObject& listener) {
  const Url url = UrlApi::GetUrl(address);
  FeedManager* store = Store();
  // With an empty address or no store the call succeeds quietly, and the listener is never called.
  if (url.IsEmpty() || !store) return {};
  // Added before the load starts, as the store is given the bare pointer. The vector holds
  // unique_ptrs, so the listener stays at its address when later calls make the vector grow.
  listeners_.push_back(std::make_unique<DomFeedListener>(*this, listener, /*for_one_feed=*/true));
  // The listener hears how the load ended.
  return DomOnlyMemory(store->LoadFeed(url, listeners_.back().get(), true), DomPassOver::Notification);
}

DomResult<void> DomWebFeeds::updateFeeds(EsObject& listener) {
  FeedManager* store = Store();
  if (!store) return {};
  // One listener serves the whole update, so it is not forgotten when a single feed has loaded,
  // only on OnUpdateFinished.
  listeners_.push_back(std::make_unique<DomFeedListener>(*this, listener, /*for_one_feed=*/false));
  // The listener hears how the update ended.
  return DomOnlyMemory(store->UpdateFeeds(listeners_.back().get(), {.force = true}), DomPassOver::Notification);
}

DomResult<EsExportedValue> DomWebFeeds::getFeedById(double id) {
  FeedManager* store = Store();
  // The range test also turns NaN away, since NaN >= 0 is false, and it keeps the cast defined. An
  // id of 7.9 looks up feed 7.
  Feed* feed = store && id >= 0 && id <= 4294967295.0 ? store->GetFeedById(static_cast<uint32_t>(id)) : nullptr;
  DomRuntime* runtime = GetDomRuntime();
  // An unknown id answers undefined.
  if (!feed || !runtime) return EsExportedValue();
  DomFeed* object = DomFeed::For(*runtime, *feed);
  if (!object) return DomFailure::NoMemory();
  return EsExportedValue(object->GetEngineObject());
}

// The list of subscribed feeds.

EsGetResult DomFeedList::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom != DomAtom::Length) return DomObject::GetByAtom(atom, value, access);
  FeedManager* store = Store();
  // Without a store the list counts as empty, in line with GetIndex, which then gives null for
  // every index.
  return FoundNumber(value, store ? static_cast<double>(store->GetFeedIdList(true).size()) : 0);
}

EsGetResult DomFeedList::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) {
  FeedManager* store = Store();
  if (!store) return FoundNull(value);
  // The list is fetched once, so the bounds check and the lookup see the same ids. The feed is
  // still checked for null afterwards, since an id in the list need not lead to a feed.
  const std::vector<uint32_t> ids = store->GetFeedIdList(true);
  Feed* feed = index < ids.size() ? store->GetFeedById(ids[index]) : nullptr;
  if (!feed) return FoundNull(value);
  if (!value) return EsGetResult::Found;
  DomFeed* object = DomFeed::For(*GetDomRuntime(), *feed);
  return object ? FoundDomObject(value, object) : EsGetResult::NoMemory;
}

DomResult<EsExportedValue> DomFeedList::item(const DomCall& call, double index) {
  return ItemOfList(*this, call, index);
}

// Feeds.

DomFeed* DomFeed::For(DomRuntime& runtime, Feed& feed) {
  // A feed that has a wrapper gets the same one again, so scripts can compare feeds with === and
  // the lists held in its slots are reused. With a null script_object the cast gives null, and a
  // wrapper is made.
  if (auto* known = dynamic_cast<DomFeed*>(feed.script_object)) return known;
  DomFeed* made =
      Bind(std::unique_ptr<DomFeed>(new DomFeed(feed)), runtime, runtime.GetPrototype(DomPrototype::Feed), "Feed");
  // Set only on success; after a failed Bind the feed stays without a wrapper and the next call
  // tries again.
  if (made) feed.script_object = made;
  return made;
}

// Without this, For would hand out a pointer to a destroyed wrapper. feed_ can still be used here
// because members are released only after the destructor's body has run.
DomFeed::~DomFeed() { feed_->script_object = nullptr; }

EsGetResult DomFeed::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  Feed& feed = *feed_;
  switch (atom) {
    case DomAtom::Author: return FoundText(value, feed.GetAuthor().name);
    case DomAtom::Entries: {
      if (!value) return EsGetResult::Found;
      // One list object for each DomFeed; it walks the feed at each read, so it needs no renewal
      // when entries come or go.
      if (const std::optional<EsExportedValue> held = GetPrivate(kEntryListSlot)) return FoundValue(value, *held);
      DomRuntime* runtime = GetDomRuntime();
      auto* list = runtime ? Bind(std::make_unique<DomFeedEntryList>(*this), *runtime,
                                  runtime->GetPrototype(DomPrototype::FeedEntryList), "FeedEntryList")
                           : nullptr;
      if (!list) return EsGetResult::NoMemory;
      PutPrivate(kEntryListSlot, list->GetEngineObject());
      return FoundDomObject(value, list);
    }
    case DomAtom::Icon: return FoundText(value, feed.GetIcon());
    case DomAtom::Id: return FoundNumber(value, feed.GetId());
    case DomAtom::IsSubscribed: return FoundBool(value, feed.IsSubscribed());
    case DomAtom::LastUpdate: return FoundDate(value, *this, feed.GetLastUpdate());
    case DomAtom::Logo: return FoundText(value, {});
    case DomAtom::MaxAge: return FoundNumber(value, feed.GetMaxAge());
    case DomAtom::MaxEntries: return FoundNumber(value, feed.GetMaxEntries());
    case DomAtom::MinUpdateInterval: return FoundNumber(value, feed.GetMinUpdateInterval());
    case DomAtom::ShowImages: return FoundBool(value, feed.GetRecord().show_images);
    case DomAtom::Size: return FoundNumber(value, 0);
    // The enum's number goes out as it is, to be compared with the STATUS_ constants that
    // AddFeedConstants puts on the Feed prototype.
    case DomAtom::Status: return FoundNumber(value, static_cast<int>(feed.GetStatus()));
    case DomAtom::Title: return FoundContent(value, *this, kTitleSlot, feed.GetTitleContent());
    case DomAtom::Total: return FoundNumber(value, feed.GetTotal());
    case DomAtom::Unread: return FoundNumber(value, feed.GetUnread());
    case DomAtom::UpdateInterval: return FoundNumber(value, feed.GetUpdateInterval());
    // A name or password written into the feed's address is left out of what scripts can read.
    case DomAtom::Uri: return FoundText(value, feed.GetUri().UniName(NameForm::WithoutUserInfo));
    case DomAtom::UserDefinedTitle: return FoundText(value, feed.GetUserDefinedTitle());
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

EsPutResult DomFeed::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  Feed& feed = *feed_;
  switch (atom) {
    case DomAtom::MaxAge:
    case DomAtom::MaxEntries:
    case DomAtom::UpdateInterval: {
      const std::optional<int> number = StoredNumber(value);
      if (!number) return EsPutResult::NeedNumber;
      // The same rule as for the store's own limits: 0 to 50 and 100 to 50 tighten, while 50 to
      // 100 and 50 to 0 do not. Only a tighter limit drops entries at once; a looser one leaves
      // the feed as it is.
      const auto tightens = [&](int old) { return *number != 0 && (old == 0 || *number < old); };
      if (atom == DomAtom::MaxAge) {
        const bool prune = tightens(feed.GetMaxAge());
        feed.SetMaxAge(*number);
        if (prune) feed.ExpireEntries();
      } else if (atom == DomAtom::MaxEntries) {
        const bool trim = tightens(feed.GetMaxEntries());
        feed.SetMaxEntries(*number);
        if (trim) feed.TrimEntries(0);
      } else {
        feed.SetUpdateInterval(*number);
      }
      return EsPutResult::Done;
    }
    case DomAtom::ShowImages: {
      const bool* on = std::get_if<bool>(&value);
      if (!on) return EsPutResult::NeedBoolean;
      feed.GetRecord().show_images = *on;
      return EsPutResult::Done;
    }
    case DomAtom::UserDefinedTitle: {
      const WideString* text = AsString(value);
      if (!text) return EsPutResult::NeedString;
      feed.SetUserDefinedTitle(*text);
      return EsPutResult::Done;
    }
    // Listed by name so that a write raises an exception; a property left out here would go to the
    // base class through the default case.
    case DomAtom::Author:
    case DomAtom::Entries:
    case DomAtom::Icon:
    case DomAtom::Id:
    case DomAtom::IsSubscribed:
    case DomAtom::LastUpdate:
    case DomAtom::Logo:
    case DomAtom::MinUpdateInterval:
    case DomAtom::Size:
    case DomAtom::Status:
    case DomAtom::Title:
    case DomAtom::Total:
    case DomAtom::Unread:
    case DomAtom::Uri: return ReadOnly(*this, value);
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

DomResult<void> DomFeed::subscribe() {
  feed().Subscribe();
  return {};
}

DomResult<void> DomFeed::unSubscribe() {
  feed().Unsubscribe();
  return {};
}

DomResult<WideString> DomFeed::getProperty(WideView) { return WideString(); }

// A feed's entries.

FeedEntry* DomFeedEntryList::EntryAt(uint32_t index) const {
  Feed& feed = feed_.feed();
  // Compared as int64_t, which holds every uint32_t, so a large index cannot turn negative and
  // slip past the check. It also spares the walk when the index is beyond the end.
  if (static_cast<int64_t>(index) >= feed.GetTotal()) return nullptr;
  // Removed entries are still linked in the feed, so they are skipped both at the start and after
  // each step. With A, a removed B and C, index 0 gives A; for index 1 the step lands on B, moves
  // on and gives C.
  FeedEntry* entry = feed.GetFirstEntry();
  while (entry && entry->IsRemoved()) entry = entry->GetNext(false);
  for (uint32_t step = 0; entry && step < index; ++step) {
    entry = entry->GetNext(false);
    while (entry && entry->IsRemoved()) entry = entry->GetNext(false);
  }
  // Null as well when the chain ends before the index is reached, which GetIndex answers like an
  // index out of range.
  return entry;
}

EsGetResult DomFeedEntryList::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  // The same count that EntryAt uses as its bound, so a loop up to length stays within what the
  // indexed read accepts.
  if (atom == DomAtom::Length) return FoundNumber(value, feed_.feed().GetTotal());
  return DomObject::GetByAtom(atom, value, access);
}

EsPutResult DomFeedEntryList::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return ReadOnly(*this, value);
  return DomObject::PutByAtom(atom, value, access);
}

EsGetResult DomFeedEntryList::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) {
  FeedEntry* entry = EntryAt(index);
  if (!entry) return FoundNull(value);
  if (!value) return EsGetResult::Found;
  DomFeedEntry* object = DomFeedEntry::For(*GetDomRuntime(), *entry);
  return object ? FoundDomObject(value, object) : EsGetResult::NoMemory;
}

void DomFeedEntryList::GCTrace(EsHeap& heap) {
  // feed_ is a plain reference to the DomFeed. A script may keep only the list, so the list has to
  // keep the feed's object alive or the reference would dangle.
  if (EsObject* feed = feed_.GetEngineObject()) heap.Mark(feed);
}

DomResult<EsExportedValue> DomFeedEntryList::item(const DomCall& call, double index) {
  return ItemOfList(*this, call, index);
}

// Entries.

DomFeedEntry* DomFeedEntry::For(DomRuntime& runtime, FeedEntry& entry) {
  // As with feeds, an entry has at most one wrapper at a time, whether it is reached through a
  // list or through an entryLoaded report.
  if (auto* known = dynamic_cast<DomFeedEntry*>(entry.script_object)) return known;
  DomFeedEntry* made = Bind(std::unique_ptr<DomFeedEntry>(new DomFeedEntry(entry)), runtime,
                            runtime.GetPrototype(DomPrototype::FeedEntry), "FeedEntry");
  if (made) entry.script_object = made;
  return made;
}

// Clears the entry's plain pointer back to this object, so that the next For makes a new wrapper.
DomFeedEntry::~DomFeedEntry() { entry_->script_object = nullptr; }

EsGetResult DomFeedEntry::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  FeedEntry& entry = *entry_;
  switch (atom) {
    case DomAtom::Author: return FoundText(value, entry.GetAuthor().name);
    case DomAtom::Content: return FoundContent(value, *this, kContentSlot, entry.GetContent());
    case DomAtom::Id: return FoundNumber(value, entry.GetId());
    case DomAtom::Keep: return FoundBool(value, entry.GetKeep());
    case DomAtom::PublicationDate: return FoundDate(value, *this, entry.GetDate());
    case DomAtom::Status: return FoundNumber(value, static_cast<int>(entry.GetStatus()));
    case DomAtom::Title: return FoundContent(value, *this, kTitleSlot, entry.GetTitle());
    case DomAtom::Uri: {
      const Url uri = entry.GetUri();
      // The link's fragment stays: it may name the part of the page that the entry is about.
      return FoundText(value, uri.IsEmpty() ? WideString() : uri.UniNameWithRelative(NameForm::WithoutUserInfo));
    }
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

EsPutResult DomFeedEntry::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  FeedEntry& entry = *entry_;
  switch (atom) {
    case DomAtom::Keep: {
      const bool* on = std::get_if<bool>(&value);
      if (!on) return EsPutResult::NeedBoolean;
      entry.SetKeep(*on);
      return EsPutResult::Done;
    }
    case DomAtom::Status: {
      const double* number = std::get_if<double>(&value);
      if (!number) return EsPutResult::NeedNumber;
      // Truncated before the range check, so 2.9 counts as 2 and -0.5 as 0. A number outside 0 to
      // 2, or NaN, changes nothing, yet the write is still reported as done.
      const double status = std::trunc(*number);
      // The feed's count of unread entries follows.
      if (status >= 0 && status <= 2) entry.SetStatus(static_cast<FeedEntry::ReadStatus>(static_cast<int>(status)));
      return EsPutResult::Done;
    }
    case DomAtom::Author:
    case DomAtom::Content:
    case DomAtom::Id:
    case DomAtom::PublicationDate:
    case DomAtom::Title:
    case DomAtom::Uri: return ReadOnly(*this, value);
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

DomResult<WideString> DomFeedEntry::getProperty(WideView) { return WideString(); }

// Contents.

EsGetResult DomFeedContent::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    // Binary content gives null, not text; a script can tell it from empty text by isBinary.
    case DomAtom::Data: return content_.IsBinary() ? FoundNull(value) : FoundText(value, content_.GetText());
    case DomAtom::IsBinary: return FoundBool(value, content_.IsBinary());
    case DomAtom::IsMarkup: return FoundBool(value, content_.IsMarkup());
    case DomAtom::IsPlainText: return FoundBool(value, content_.IsPlainText());
    case DomAtom::Type: return FoundText(value, content_.GetType());
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

EsPutResult DomFeedContent::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Data:
    case DomAtom::IsBinary:
    case DomAtom::IsMarkup:
    case DomAtom::IsPlainText:
    case DomAtom::Type: return ReadOnly(*this, value);
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

void DomFeedContent::GCTrace(EsHeap& heap) {
  // content_ refers into the feed or entry that the owner's wrapper holds, so a script that keeps
  // only a title must also keep that wrapper alive.
  if (EsObject* owner = owner_.GetEngineObject()) heap.Mark(owner);
}

void DomAddFeedConstructors(DomObject& browser) {
  DomAddConstructor(browser, "FeedEntry", DomPrototype::FeedEntry);
  DomAddConstructor(browser, "Feed", DomPrototype::Feed);
}

namespace {

void AddEntryConstants(DomObject& object) {
  // These numbers are the range that DomFeedEntry::PutByAtom accepts for status; a constant added
  // here needs that check widened too.
  DomAddIntegerConstant(object, "STATUS_UNREAD", 0);
  DomAddIntegerConstant(object, "STATUS_READ", 1);
  DomAddIntegerConstant(object, "STATUS_DELETED", 2);
}

void AddFeedConstants(DomObject& object) {
  // A name's position is its value, from STATUS_OK as 0 to STATUS_PARSING_ERROR as 7. A name
  // inserted in the middle would shift the value of all those after it.
  constexpr std::string_view kNames[] = {
      "STATUS_OK",  "STATUS_ABORTED",        "STATUS_REFRESH_POSTPONED", "STATUS_NOT_MODIFIED",
      "STATUS_OOM", "STATUS_SERVER_TIMEOUT", "STATUS_LOADING_ERROR",     "STATUS_PARSING_ERROR"};
  for (int code = 0; code < static_cast<int>(std::size(kNames)); ++code)
    DomAddIntegerConstant(object, kNames[code], code);
}

}  // namespace

// Prototypes other than these two get nothing, so it can be called for any of them.
void DomAddFeedConstants(DomPrototype prototype, DomObject& object) {
  if (prototype == DomPrototype::FeedEntry) AddEntryConstants(object);
  if (prototype == DomPrototype::Feed) AddFeedConstants(object);
}

DomPrototypeMethods DomFeedsPrototypeMethods(DomPrototype prototype) {
  // The tables are static, so they outlive the call however the returned value refers to them.
  static constexpr DomMethod kWebFeedsMethods[] = {
      DomBind<&DomWebFeeds::loadFeed, "so-", "so">("loadFeed"),
      DomBind<&DomWebFeeds::updateFeeds, "o-", "o">("updateFeeds"),
      DomBind<&DomWebFeeds::getFeedById, "n-", "n">("getFeedById"),
  };
  static constexpr DomMethod kFeedListMethods[] = {DomBind<&DomFeedList::item, "n-", "n">("item")};
  static constexpr DomMethod kFeedMethods[] = {
      DomBind<&DomFeed::getProperty, "s-", "s">("getProperty"),
      DomBind<&DomFeed::subscribe, "-", "">("subscribe"),
      DomBind<&DomFeed::unSubscribe, "-", "">("unSubscribe"),
  };
  static constexpr DomMethod kEntryListMethods[] = {DomBind<&DomFeedEntryList::item, "n-", "n">("item")};
  static constexpr DomMethod kEntryMethods[] = {DomBind<&DomFeedEntry::getProperty, "s-", "s">("getProperty")};
  switch (prototype) {
    case DomPrototype::WebFeeds: return {kWebFeedsMethods, {}};
    case DomPrototype::FeedList: return {kFeedListMethods, {}};
    case DomPrototype::Feed: return {kFeedMethods, {}};
    case DomPrototype::FeedEntryList: return {kEntryListMethods, {}};
    case DomPrototype::FeedEntry: return {kEntryMethods, {}};
    // A prototype that is not listed gets no methods. The content object is such a case: it has
    // properties only.
    default: return {};
  }
}

}  // namespace torvi
