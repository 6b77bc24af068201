/*
 * Tests how "on" properties set by a script become event listeners of a DOM object and how they
 * read back. Listening passes such names to the event handler methods of DomObject, which ask it
 * for its event target and have it create one when a handler is first set. The tests run scripts
 * against an exposed Listening and then inspect the target's listeners from C++. Both views are
 * needed, because the script result shows only that the assignment completed, not whether a
 * listener was kept.
 */
#include "dom/dom_core_test.h"
#include "dom/events/dom_event_target.h"

namespace torvi {
namespace {

/// An object that receives events, whose "on" properties go to the DOM base; `window` makes it answer as a window.
class Listening final : public DomObject {
 public:
  explicit Listening(bool window) : window_(window) {}

  bool IsA(DomKind kind) const override { return (window_ && kind == DomKind::Window) || DomObject::IsA(kind); }
  DomEventTarget* GetEventTarget() override { return target_.get(); }
  // Until this runs GetEventTarget answers null, which the base has to expect of an object that
  // has had no handler set.
  Status CreateEventTarget() override {
    target_ = std::make_unique<DomEventTarget>(*this);
    return STATUS_OK;
  }
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override {
    const EsGetResult result = GetEventHandlerProperty(name, value, DomCallerOf(access));
    // Only NotFound goes on to the ordinary lookup. A SecurityError has to be returned as it is,
    // or the refusal would be lost.
    return result == EsGetResult::NotFound ? DomObject::GetName(name, value, access) : result;
  }
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override {
    // Names that match no event take this path too: the value 1 assigned to onnosuchevent still
    // reads back as 1.
    if (name.starts_with(u"on")) return PutEventHandlerProperty(name, value, DomCallerOf(access));
    return DomObject::PutName(name, value, access);
  }

 private:
  bool window_;
  std::unique_ptr<DomEventTarget> target_;
};

using DomEventHandlerTest = DomCoreTest;

TEST_F(DomEventHandlerTest, AssignedTextBecomesAHandlerAndANumberRemovesIt) {
  DomRuntime& runtime = NewRuntime();
  Listening& node = Expose(runtime, u"node", std::make_unique<Listening>(false));
  EXPECT_EQ(Run(runtime, u"node.onclick = 'clicked = true'; 'set'"), "set");
  ASSERT_NE(node.GetEventTarget(), nullptr);
  const DomEventListener* handler = node.GetEventTarget()->FindHandler(DomEventType::Click);
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->source_text(), u"clicked = true");
  EXPECT_EQ(handler->this_object(), node.GetEngineObject());

  EXPECT_EQ(Run(runtime, u"node.onclick = 'other()'; 'again'"), "again");
  // The second text replaces the first handler instead of joining it, so there is still one
  // listener.
  EXPECT_EQ(node.GetEventTarget()->GetListeners().size(), 1u);
  EXPECT_EQ(Run(runtime, u"node.onclick = 5; 'cleared'"), "cleared");
  EXPECT_EQ(node.GetEventTarget()->FindHandler(DomEventType::Click), nullptr);
}

TEST_F(DomEventHandlerTest, AFunctionIsKeptAsItIsAndReadBack) {
  DomRuntime& runtime = NewRuntime();
  Expose(runtime, u"node", std::make_unique<Listening>(false));
  EXPECT_EQ(Run(runtime, u"function f() {} node.onmouseover = f; node.onmouseover === f"), "true");
  EXPECT_EQ(Run(runtime, u"node.onnosuchevent = 1; node.onnosuchevent"), "1");
}

TEST_F(DomEventHandlerTest, TheWindowTakesOnlyFunctions) {
  DomRuntime& runtime = NewRuntime();
  Listening& window = Expose(runtime, u"win", std::make_unique<Listening>(true));
  EXPECT_EQ(Run(runtime, u"win.onload = function() {}; 'set'"), "set");
  ASSERT_NE(window.GetEventTarget()->FindHandler(DomEventType::Load), nullptr);
  // An object that is no function removes the handler set before, and the assignment itself does
  // not throw.
  EXPECT_EQ(Run(runtime, u"win.onload = {}; 'object'"), "object");
  EXPECT_EQ(window.GetEventTarget()->FindHandler(DomEventType::Load), nullptr);
  EXPECT_EQ(Run(runtime, u"win.onload = 'text'; 'text'"), "text");
  EXPECT_EQ(window.GetEventTarget()->FindHandler(DomEventType::Load), nullptr);
}

TEST_F(DomEventHandlerTest, AForeignScriptCanNeitherReadNorSetAHandler) {
  DomRuntime& home = NewRuntime();
  DomRuntime& foreign = NewRuntime();
  Listening& node = Expose(home, u"node", std::make_unique<Listening>(false));
  EXPECT_EQ(Run(home, u"node.onclick = function() {}; 'set'"), "set");
  EsExportedValue value = u"x = 1";
  // The foreign runtime is given as the caller directly, so the result code is seen here instead
  // of the exception a script would get.
  EXPECT_EQ(node.PutEventHandlerProperty(u"onclick", value, &foreign), EsPutResult::SecurityError);
  EXPECT_EQ(node.GetEventHandlerProperty(u"onclick", &value, &foreign), EsGetResult::SecurityError);
  EXPECT_NE(node.GetEventTarget()->FindHandler(DomEventType::Click)->function(), nullptr);
}

}  // namespace
}  // namespace torvi
