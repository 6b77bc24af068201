/*
 * Tests how property access from scripts and from C++ reaches a DomObject, and which accesses are
 * refused to a runtime of another origin. Thing and ManyNames answer names by atom, and they count
 * or record what gets through to them. The origin tests expose one object to two runtimes and
 * compare the script's outcome with those counters. The last tests cover proxies, which forward to
 * a target that is fixed or found by a resolver, and objects that move between runtimes. They run
 * the collector or count live runtimes to show what a reference keeps alive.
 */
#include "dom/core/dom_object.h"

#include "dom/dom_core_test.h"

namespace torvi {
namespace {

/// "title" is a settable string, "length" a number; "status" must wait once before each read gives its value.
class Thing final : public DomObject {
 public:
  // A null value pointer asks only whether the name exists, so each case must answer without
  // writing through it.
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess&) override {
    switch (atom) {
      case DomAtom::Title:
        if (value) *value = title;
        return EsGetResult::Found;
      case DomAtom::Length:
        if (value) *value = 3.0;
        return EsGetResult::Found;
      case DomAtom::Status:
        // The question whether the name exists is answered at once. It needs no value, so it must
        // neither suspend nor count as a read.
        if (!value) return EsGetResult::Found;
        ++status_reads;
        *value = GetEngineObject();
        // The value given with Suspend is the state for the restart: this same object comes back
        // as access.restart in GetByAtomRestart.
        return EsGetResult::Suspend;
      default: return EsGetResult::NotFound;
    }
  }
  EsGetResult GetByAtomRestart(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override {
    if (atom != DomAtom::Status) return EsGetResult::NotFound;
    // The restart pointer may be followed without a test because this method is called only for a
    // read that is being resumed.
    restarted_with_self = std::get<EsObject*>(*access.restart) == GetEngineObject();
    if (value) *value = u"ready";
    return EsGetResult::Found;
  }
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess&) override {
    // Counted before the name is looked at, so a count that stays the same proves that a write was
    // stopped before it reached the class.
    ++puts_reached;
    if (atom != DomAtom::Title) return EsPutResult::NotHandled;
    // Asks the caller to convert the value and try again, which is how the number 42 ends up as
    // the string "42" in title.
    if (!std::holds_alternative<WideString>(value)) return EsPutResult::NeedString;
    title = std::get<WideString>(value);
    return EsPutResult::Done;
  }

  WideString title = u"first";
  int status_reads = 0;
  int puts_reached = 0;
  bool restarted_with_self = false;
};

/// Answers the first `count` atoms of the table.
class ManyNames final : public DomObject {
 public:
  explicit ManyNames(int count) : count_(count) {}
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess&) override {
    // Atoms are compared by their place in the table, so a count of 40 answers the places 0 to 39
    // and the atom at 40 is not found.
    if (static_cast<int>(atom) >= count_) return EsGetResult::NotFound;
    if (value) *value = static_cast<double>(atom);
    return EsGetResult::Found;
  }

 private:
  int count_;
};

using DomObjectTest = DomCoreTest;

TEST_F(DomObjectTest, TableNamesReachTheClassAndOtherNamesAreOrdinaryProperties) {
  DomRuntime& runtime = NewRuntime();
  Thing& thing = Expose(runtime, u"thing", std::make_unique<Thing>());
  EXPECT_EQ(Run(runtime, u"thing.title + thing.length"), "first3");
  EXPECT_EQ(Run(runtime, u"thing.title = 42; typeof thing.title + thing.title"), "string42");
  EXPECT_EQ(thing.title, u"42");
  // "custom" is a name the class does not take, so the engine keeps it as an ordinary property of
  // the object.
  EXPECT_EQ(Run(runtime, u"thing.custom = 5; thing.custom + ',' + ('title' in thing) + ',' + ('nodeType' in thing)"),
            "5,true,false");
}

TEST_F(DomObjectTest, ForInListsAnsweringAtomsInTableOrder) {
  DomRuntime& runtime = NewRuntime();
  Expose(runtime, u"many", std::make_unique<ManyNames>(40));
  // Listing more than a handful of names shows that the enumeration goes on through the table, in
  // order and without gaps or repeats.
  const std::string names = Run(runtime, u"var names = []; for (var name in many) names.push(name); names.join()");
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    if (i) expected += ",";
    expected += DomAtomGetName(static_cast<DomAtom>(i));
  }
  EXPECT_EQ(names, expected);
}

TEST_F(DomObjectTest, AForeignScriptIsRefusedWhatTheObjectAnswers) {
  DomRuntime& home = NewRuntime();
  DomRuntime& foreign = NewRuntime();
  Thing& thing = Expose(home, u"thing", std::make_unique<Thing>());
  RaiseIfError(foreign.GetEngineRuntime().PutName(u"thing", thing.GetEngineObject()));

  EXPECT_NE(Run(foreign, u"thing.title"), "first");
  EXPECT_EQ(Run(foreign, u"try { thing.title; 'read' } catch (e) { 'refused' }"), "refused");
  EXPECT_EQ(Run(foreign, u"try { thing.title = 'x'; 'written' } catch (e) { 'refused' }"), "refused");
  EXPECT_EQ(thing.title, u"first");
  // The write was refused on the way in. Had the class been asked first, the count would be 1 even
  // though title is unchanged.
  EXPECT_EQ(thing.puts_reached, 0);
}

TEST_F(DomObjectTest, AForeignReadThatWouldSuspendIsRefusedBeforeAndAfterTheRestart) {
  DomRuntime& home = NewRuntime();
  DomRuntime& foreign = NewRuntime();
  Thing& thing = Expose(home, u"thing", std::make_unique<Thing>());
  EXPECT_EQ(Run(home, u"thing.status"), "ready");
  EXPECT_TRUE(thing.restarted_with_self);

  EsObject& object = *thing.GetEngineObject();
  EsExportedValue value;
  // Status would suspend here, so the refusal has to come in its place; otherwise the foreign
  // script would wait and learn that the name exists.
  EXPECT_EQ(thing.GetName(u"status", &value, {foreign, object}), EsGetResult::SecurityError);
  const EsExportedValue restart = &object;
  // A restart is checked again by its own caller. Having a restart state does not stand in for
  // having the right origin.
  EXPECT_EQ(thing.GetName(u"status", &value, {foreign, object, &restart}), EsGetResult::SecurityError);
  // The class writes "ready" on a restart, so the value must not hold that text once the read has
  // been refused.
  EXPECT_FALSE(std::holds_alternative<WideString>(value));
  EXPECT_EQ(thing.GetName(u"status", &value, {home, object, &restart}), EsGetResult::Found);
}

TEST_F(DomObjectTest, AForeignWriteOfAPropertyTheObjectLacksReachesTheClass) {
  DomRuntime& home = NewRuntime();
  DomRuntime& foreign = NewRuntime();
  Thing& thing = Expose(home, u"thing", std::make_unique<Thing>());
  EsObject& object = *thing.GetEngineObject();
  EsExportedValue value = 1.0;
  // Thing does not answer nodeValue, so there is nothing to protect and the write goes on to
  // PutByAtom, which counts it and declines.
  EXPECT_EQ(thing.PutName(u"nodeValue", value, {foreign, object}), EsPutResult::NotHandled);
  EXPECT_EQ(thing.puts_reached, 1);
  // Thing does answer title, so this write is refused and the count stays at 1.
  EXPECT_EQ(thing.PutName(u"title", value, {foreign, object}), EsPutResult::SecurityError);
  EXPECT_EQ(thing.puts_reached, 1);
}

TEST_F(DomObjectTest, OnlyCanonicalArrayIndexesAreReadAsIndexes) {
  // Gives a number for an index and a string for a name, so the type of the value tells which of
  // the two methods was called.
  struct Recorder final : DomObject {
    EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) override {
      if (value) *value = static_cast<double>(index);
      return EsGetResult::Found;
    }
    EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess&) override {
      if (value) *value = WideString(name);
      return name == u"missing" ? EsGetResult::NotFound : EsGetResult::Found;
    }
  };
  DomRuntime& runtime = NewRuntime();
  Recorder& recorder = Expose(runtime, u"recorder", std::make_unique<Recorder>());
  const EsHostAccess access{runtime, *recorder.GetEngineObject()};
  // An index is plain decimal digits with no leading zero, up to 2147483647. One more, 2147483648,
  // is already a name, and so are "01" and "1e3", although both could be read as numbers.
  const struct {
    const char16_t* name;
    bool as_index;
  } cases[] = {{u"0", true},   {u"1", true},    {u"2147483647", true}, {u"2147483648", false},
               {u"01", false}, {u"1.0", false}, {u"-1", false},        {u"12345678901", false},
               {u"", false},   {u"1e3", false}, {u"4294967295", false}};
  for (const auto& [name, as_index] : cases) {
    EsExportedValue value;
    EXPECT_EQ(DomObject::GetNamedOrIndexed(recorder, name, value, access), EsCallResult::Value);
    EXPECT_EQ(std::holds_alternative<double>(value), as_index) << ToUtf8(name);
  }
  // Starts as a number, so the null found afterwards must have been written by the call for the
  // missing name.
  EsExportedValue value = 1.0;
  EXPECT_EQ(DomObject::GetNamedOrIndexed(recorder, u"missing", value, access), EsCallResult::Value);
  EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(value));
}

TEST_F(DomObjectTest, FromEngineObjectFollowsProxiesAndFindsOnlyDomObjects) {
  struct Failing final : DomProxyResolver {
    Status Resolve(DomObject*&) override { return STATUS_ERROR; }
  };
  DomRuntime& runtime = NewRuntime();
  Thing& thing = Expose(runtime, u"thing", std::make_unique<Thing>());
  DomProxyObject& proxy = Expose(runtime, u"proxy", std::make_unique<DomProxyObject>(&thing, nullptr));
  EXPECT_EQ(DomObject::FromEngineObject(proxy.GetEngineObject()), &thing);
  EXPECT_EQ(Run(runtime, u"proxy.title"), "first");
  EXPECT_EQ(DomObject::FromEngineObject(runtime.GetEngineRuntime().NewObject()), nullptr);
  EXPECT_EQ(DomObject::FromEngineObject(nullptr), nullptr);

  proxy.SetResolver(std::make_unique<Failing>());
  // When the resolver fails, the proxy stands for itself and the thing it was made with is no
  // longer its target. The read of title below then finds nothing, but does not throw.
  EXPECT_EQ(&proxy.GetTarget(), proxy.GetEngineObject());
  EXPECT_EQ(proxy.GetTargetRaw(), nullptr);
  EXPECT_EQ(Run(runtime, u"typeof proxy.title"), "undefined");
}

TEST_F(DomObjectTest, AProxyKeepsItsTargetAlive) {
  DomRuntime& runtime = NewRuntime();
  auto* thing = DomObject::BindPlain(std::make_unique<Thing>(), runtime);
  ASSERT_NE(thing, nullptr);
  // The thing is no global and nothing else refers to it, so only the proxy can bring it through
  // the collection.
  Expose(runtime, u"proxy", std::make_unique<DomProxyObject>(thing, nullptr));
  thing->title = u"kept";
  Collect();
  EXPECT_EQ(Run(runtime, u"proxy.title"), "kept");
}

TEST_F(DomObjectTest, MovingAnObjectTakesItsCachedObjectAlong) {
  DomRuntime& first = NewRuntime();
  DomRuntime& second = NewRuntime();
  Thing& owner = Expose(first, u"owner", std::make_unique<Thing>());
  Thing* cached = DomObject::BindPlain(std::make_unique<Thing>(), first);
  ASSERT_NE(cached, nullptr);
  owner.PutPrivate(DomPrivateSlot::StyleSheet, cached->GetEngineObject());
  ASSERT_EQ(owner.SetRuntime(second), STATUS_OK);
  // Has to follow SetRuntime: it takes no runtime itself and brings the cached object to the one
  // its owner belongs to by then.
  ASSERT_EQ(owner.MovePrivateToRuntime(DomPrivateSlot::StyleSheet), STATUS_OK);
  EXPECT_EQ(owner.GetDomRuntime(), &second);
  EXPECT_EQ(cached->GetDomRuntime(), &second);
  // An empty slot has nothing to move and counts as success.
  EXPECT_EQ(owner.MovePrivateToRuntime(DomPrivateSlot::Style), STATUS_OK);
  // The second runtime's scripts now reach it as their own.
  RaiseIfError(second.GetEngineRuntime().PutName(u"owner", owner.GetEngineObject()));
  EXPECT_EQ(Run(second, u"owner.title"), "first");
}

TEST_F(DomObjectTest, AProxyThatResolvesItsTargetDoesNotKeepAnEarlierTargetsRuntimeAlive) {
  /// Gives the object that the frame shows now, as a window proxy does.
  struct Shown final : DomProxyResolver {
    Status Resolve(DomObject*& target) override {
      target = shown;
      return STATUS_OK;
    }
    DomObject* shown = nullptr;
  };
  DomRuntime& holder = NewRuntime();
  auto made = std::make_unique<Shown>();
  // The reference is taken before the proxy gets ownership of the resolver, and stays valid as
  // long as the proxy lives.
  Shown& resolver = *made;
  DomProxyObject& proxy = Expose(holder, u"proxy", std::make_unique<DomProxyObject>(nullptr, std::move(made)));

  DomRuntime& first = NewRuntime();
  resolver.shown = &Expose(first, u"self", std::make_unique<Thing>());
  // Resolving once gives the proxy a target in the first runtime, which is the link that must not
  // hold that runtime later.
  EXPECT_EQ(&proxy.GetTarget(), resolver.shown->GetEngineObject());
  DomRuntime& second = NewRuntime();
  Thing& next = Expose(second, u"self", std::make_unique<Thing>());
  next.title = u"second";
  // Switched before the collection, since the resolver holds a bare pointer that would be left
  // pointing at a freed object.
  resolver.shown = &next;
  first.MarkClosed();
  Collect();
  // The holder and the second runtime remain. A third would mean that the proxy still held on to
  // its earlier target.
  EXPECT_EQ(DomRuntime::LiveCount(), 2u);
  EXPECT_EQ(&proxy.GetTarget(), next.GetEngineObject());
}

}  // namespace
}  // namespace torvi
