/*
 * Tests the life of a DomRuntime and what it provides to scripts: prototypes, script counts,
 * exceptions and the window as global object. A closed runtime is freed by a later collection, and
 * only once no other runtime can reach its objects. The tests of this close a runtime, drop or
 * keep references to it, run the collector and then compare LiveCount. Runtimes that stay open
 * count as live too, so each expected number includes them.
 */
#include "dom/core/dom_runtime.h"

#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_core_test.h"

namespace torvi {
namespace {

class Plain final : public DomObject {};

using DomRuntimeTest = DomCoreTest;

TEST_F(DomRuntimeTest, APrototypeIsMadeOnceWithItsParents) {
  DomRuntime& runtime = NewRuntime();
  EsObject* text = runtime.GetPrototype(DomPrototype::Text);
  ASSERT_NE(text, nullptr);
  EsObject* character_data = runtime.GetPrototype(DomPrototype::CharacterData);
  EsObject* node = runtime.GetPrototype(DomPrototype::Node);
  EXPECT_EQ(text->Prototype(), character_data);
  EXPECT_EQ(character_data->Prototype(), node);
  EXPECT_EQ(node->Prototype(), runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object));
  // Asking again gives the same object, so properties that scripts add to a prototype are not
  // lost.
  EXPECT_EQ(runtime.GetPrototype(DomPrototype::Text), text);
  EXPECT_EQ(runtime.GetPrototype(DomPrototype::DomException)->Prototype(),
            runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Error));
  EXPECT_EQ(runtime.GetHtmlElementPrototype(3)->Prototype(), runtime.GetPrototype(DomPrototype::HtmlElement));
  EXPECT_EQ(runtime.GetSvgElementPrototype(0)->Prototype(), runtime.GetPrototype(DomPrototype::SvgElement));
}

TEST_F(DomRuntimeTest, ScriptsAreNumberedByTheirExactDescription) {
  DomRuntime& runtime = NewRuntime();
  const WideView pieces[] = {u"1"};
  std::unique_ptr<EsProgram> program;
  // The description is compared exactly: "Inline" and "unknown" compile but raise none of the
  // counts, which leaves two inline scripts and one linked.
  for (const std::string_view description : {"inline", "inline", "Inline", "linked", "unknown"})
    ASSERT_EQ(runtime.CompileProgram({.source_pieces = pieces, .description = description}, program), STATUS_OK);
  EXPECT_EQ(runtime.GetScriptCount(DomScriptSource::Inline), 2);
  EXPECT_EQ(runtime.GetScriptCount(DomScriptSource::Linked), 1);
  EXPECT_EQ(runtime.GetScriptCount(DomScriptSource::Generated), 0);

  const WideView broken[] = {u"var = ;"};
  WideString error;
  // The program still holds the last one compiled above, so the null checked next shows that a
  // failure clears it.
  EXPECT_EQ(runtime.CompileProgram({.source_pieces = broken, .error_text = &error}, program), STATUS_ERROR);
  EXPECT_EQ(program, nullptr);
  EXPECT_EQ(ToUtf8(error), "Syntax error");
}

TEST_F(DomRuntimeTest, ExceptionsCarryTheirMessageCodeAndPrototype) {
  DomRuntime& runtime = NewRuntime();
  // The value is taken by reference because the call that fills it is an argument of the same
  // expression. It is read only in the body, when that call is done, whichever argument is
  // evaluated first.
  const auto thrown = [&](Status status, const EsExportedValue& value) {
    EXPECT_EQ(status, STATUS_OK);
    RaiseIfError(runtime.GetEngineRuntime().PutName(u"thrown", value));
    return Run(runtime,
               u"(thrown.hasOwnProperty('message') ? thrown.message : 'none') + '|' + thrown.code + '|' + "
               u"(thrown instanceof Error)");
  };
  EsExportedValue value;
  EXPECT_EQ(thrown(DomThrowDomException(runtime, DomExceptionCode::Syntax, value), value), "SYNTAX_ERR|12|true");
  EXPECT_EQ(Run(runtime, u"Object.prototype.toString.call(thrown)"), "[object DOMException]");
  // An extra text follows the name of the code after a colon; without one the message is the name
  // alone, as for SYNTAX_ERR.
  EXPECT_EQ(
      thrown(DomThrowInternalException(runtime, InternalExceptionIndex::WrongArguments, value, u"two wanted"), value),
      "WRONG_ARGUMENTS_ERR: two wanted|6|true");
  EXPECT_EQ(thrown(DomThrowXPathException(runtime, XPathExceptionCode::InvalidExpression, value), value),
            "INVALID_EXPRESSION_ERR|51|true");
  EXPECT_EQ(thrown(DomThrowXPathException(runtime, XPathExceptionCode::Type, value, u"not a node set"), value),
            "TYPE_ERR: not a node set|52|true");
  EXPECT_EQ(thrown(DomThrowSvgException(runtime, SvgExceptionCode::InvalidValue, value), value),
            "SVG_INVALID_VALUE_ERR|1|true");
  EXPECT_EQ(thrown(DomThrowEventException(runtime, EventExceptionCode::UnspecifiedEventType, value), value),
            "UNSPECIFIED_EVENT_TYPE_ERR|0|true");
  // The index None gives an exception with code 0 and no message of its own, not a failed call.
  EXPECT_EQ(thrown(DomThrowInternalException(runtime, InternalExceptionIndex::None, value), value), "none|0|true");
  // A code past the table still reaches the script, without a message.
  EXPECT_EQ(thrown(DomThrowDomException(runtime, DomExceptionCode{40}, value), value), "none|40|true");
}

TEST_F(DomRuntimeTest, DomExceptionConstantsAreOnItsPrototype) {
  DomRuntime& runtime = NewRuntime();
  RaiseIfError(runtime.GetEngineRuntime().PutName(u"proto", runtime.GetPrototype(DomPrototype::DomException)));
  EXPECT_EQ(Run(runtime, u"proto.INDEX_SIZE_ERR + ',' + proto.SYNTAX_ERR + ',' + proto.TYPE_MISMATCH_ERR"), "1,12,17");
}

TEST_F(DomRuntimeTest, AClosedRuntimeLivesWhileAnotherRuntimeHoldsItsObjects) {
  DomRuntime& open = NewRuntime();
  DomRuntime& closing = NewRuntime();
  Plain* held = DomObject::BindPlain(std::make_unique<Plain>(), closing);
  ASSERT_NE(held, nullptr);
  RaiseIfError(open.GetEngineRuntime().PutName(u"held", held->GetEngineObject()));
  // The object and the global object are both held by the open runtime, and both references must
  // go before the closed one can be freed.
  RaiseIfError(open.GetEngineRuntime().PutName(u"global", &closing.GetEngineRuntime()));
  closing.MarkClosed();
  Collect();
  ASSERT_EQ(DomRuntime::LiveCount(), 2u);
  // The global object of a closed runtime that is still held can be read, and says itself that it
  // is closed.
  EXPECT_EQ(closing.GetEngineRuntime().GetName(u"closed"), EsExportedValue(true));

  Run(open, u"held = null; global = null");
  Collect();
  EXPECT_EQ(DomRuntime::LiveCount(), 1u);
}

TEST_F(DomRuntimeTest, ClosingARuntimeLeavesItForTheNextCollectionHoweverFullTheHeapIs) {
  DomRuntime& runtime = NewRuntime();
  // The objects are garbage at once and serve only to fill the heap. The assertion after the loop
  // makes sure that there were enough of them.
  for (int i = 0; i < 40'000; ++i) runtime.GetEngineRuntime().NewObject();
  ASSERT_TRUE(EsEngine::Get().heap.IsOverThreshold());
  runtime.MarkClosed();
  EXPECT_TRUE(runtime.IsClosed());
  // The runtime is still counted, so closing did not start a collection itself, even with the heap
  // over its threshold.
  EXPECT_EQ(DomRuntime::LiveCount(), 1u);
  Collect();
  EXPECT_EQ(DomRuntime::LiveCount(), 0u);
}

TEST_F(DomRuntimeTest, RuntimesOfTwoHundredNavigationsAreFreed) {
  DomRuntime& survivor = NewRuntime();
  for (int i = 0; i < 200; ++i) {
    DomRuntime& page = NewRuntime();
    // A page's objects refer to each other and to its prototypes, and one is kept by the next page for a while.
    Plain* object = DomObject::Bind(std::make_unique<Plain>(), page, page.GetPrototype(DomPrototype::HtmlElement),
                                    "HTMLDivElement");
    ASSERT_NE(object, nullptr);
    EsExportedValue exception;
    ASSERT_EQ(DomThrowDomException(page, DomExceptionCode::NotFound, exception), STATUS_OK);
    RaiseIfError(object->GetEngineObject()->PutName(u"error", exception));
    RaiseIfError(page.GetEngineRuntime().PutName(u"element", object->GetEngineObject()));
    // Each page overwrites the reference to the page before it, so at the end only the last page
    // is held from outside.
    RaiseIfError(survivor.GetEngineRuntime().PutName(u"last", object->GetEngineObject()));
    EXPECT_EQ(Run(page, u"element.error.code"), "8");
    page.MarkClosed();
  }
  Collect();
  // The survivor and the last page are left. The other 199 pages are gone although their objects
  // refer to each other.
  EXPECT_EQ(DomRuntime::LiveCount(), 2u);
  Run(survivor, u"last = null");
  Collect();
  EXPECT_EQ(DomRuntime::LiveCount(), 1u);
}

/// Looks at its runtime as it is destroyed, as a node does when it lets go of its tree.
class AsksOnDestruction final : public DomObject {
 public:
  // The flag is written from the destructor, so it must outlive the object. In the test the
  // collection that destroys the object runs while the flag is still in scope.
  explicit AsksOnDestruction(bool& saw_closed) : saw_closed_(saw_closed) {}
  ~AsksOnDestruction() override {
    // The object may have no runtime, in which case the flag keeps its value.
    if (DomRuntime* runtime = GetDomRuntime()) saw_closed_ = runtime->IsClosed();
  }

 private:
  bool& saw_closed_;
};

TEST_F(DomRuntimeTest, AnObjectMovedToANewerRuntimeMayStillAskItWhenBothAreFreed) {
  DomRuntime& first = NewRuntime();
  bool saw_closed = false;
  // Older than the second runtime's keep-alive object, so the collector reaches it later.
  AsksOnDestruction& moved = Expose(first, u"moved", std::make_unique<AsksOnDestruction>(saw_closed));
  DomRuntime& second = NewRuntime();
  ASSERT_EQ(moved.SetRuntime(second), STATUS_OK);
  // Drops the last reference to the moved object, so that it and the second runtime become garbage
  // in the same collection.
  RaiseIfError(first.GetEngineRuntime().PutName(u"moved", nullptr));
  second.MarkClosed();
  Collect();
  // True only if the destructor still found the second runtime and could ask it, whichever of the
  // two the collector reached first.
  EXPECT_TRUE(saw_closed);
  EXPECT_EQ(DomRuntime::LiveCount(), 1u);
}

/// A window that takes over the global functions named "onload" before a program runs.
class WatchingWindow final : public DomObject {
 public:
  // The span refers to a static array, so it stays valid after the call.
  std::span<const WideView> GetWatchedGlobalNames() const override { return kWatched; }
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess&) override {
    taken.emplace_back(name);
    // Functions arrive as engine objects, so this tells a function from a plain value.
    took_function = std::holds_alternative<EsObject*>(value);
    return EsPutResult::Done;
  }

  std::vector<WideString> taken;
  bool took_function = false;

 private:
  static constexpr WideView kWatched[] = {u"onload", u"onerror"};
};

TEST_F(DomRuntimeTest, TheWindowTakesOverGlobalsThatShadowItsWatchedNames) {
  DomRuntime* runtime = nullptr;
  auto made = std::make_unique<WatchingWindow>();
  // The reference is taken before ownership passes to the runtime, which then keeps the window
  // alive for the checks below.
  WatchingWindow& window = *made;
  ASSERT_EQ(DomRuntime::Create(nullptr, std::move(made), "Window", runtime), STATUS_OK);
  // The function goes to PutName and is gone from the globals before the program runs, so typeof
  // gives "undefined". The variable onerror is watched as well but holds no function, so it is not
  // taken over.
  EXPECT_EQ(Run(*runtime, u"function onload() {} var onerror; typeof onload"), "undefined");
  EXPECT_EQ(window.taken, std::vector<WideString>{u"onload"});
  EXPECT_TRUE(window.took_function);
}

TEST_F(DomRuntimeTest, OnlyAGlobalHostAndAClassNameTogetherMakeAWindow) {
  DomRuntime* runtime = nullptr;
  // A host without a class name and a class name without a host are both errors, and neither call
  // touches the runtime pointer.
  EXPECT_EQ(DomRuntime::Create(nullptr, std::make_unique<Plain>(), {}, runtime), STATUS_ERROR);
  EXPECT_EQ(DomRuntime::Create(nullptr, nullptr, "Window", runtime), STATUS_ERROR);
  EXPECT_EQ(runtime, nullptr);
  ASSERT_EQ(DomRuntime::Create(nullptr, std::make_unique<Plain>(), "Window", runtime), STATUS_OK);
  // The engine's global object is itself bound to the host, so it leads back to a DomObject that
  // belongs to this runtime.
  EXPECT_EQ(DomObject::FromEngineObject(&runtime->GetEngineRuntime())->GetDomRuntime(), runtime);
  EXPECT_EQ(Run(*runtime, u"String(this)"), "[object Window]");
}

}  // namespace
}  // namespace torvi
