// Listeners that markup declares with the XML Events attributes.

#include "document/html_element.h"
#include "dom/events/event_test.h"

namespace torvi {
namespace {

/// root > div#outer > (span#inner > text, script#handler with the listener's attributes and its text).
class XmlEventsTest : public EventTest {
 protected:
  XmlEventsTest() {
    root_ = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Root);
    // release() gives up the unique_ptr's ownership of each child, so root_ is the only node this
    // fixture still owns through a smart pointer; the destructor hands the tree to ReleaseNodes
    // through it.
    outer_ = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Div).release();
    outer_->AppendTo(*root_);
    inner_ = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Span).release();
    inner_->AppendTo(*outer_);
    handler_ = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Script).release();
    handler_->AppendTo(*outer_);
    // The logged phase tells how the listener was reached: 1 while capturing, 2 at the target, 3
    // while bubbling.
    HtmlElement::ConstructText(u"log('handled ' + event.type + ' ' + event.eventPhase)").release()->AppendTo(*handler_);
    Expose(u"inner", *inner_);
    Expose(u"outer", *outer_);
  }
  ~XmlEventsTest() override { ReleaseNodes(*root_); }

  void Declare(XmlEventsAttr attribute, WideView value) {
    environment_->SetListenerAttribute(*handler_, attribute, value);
  }

  std::unique_ptr<HtmlElement> root_;
  HtmlElement* outer_;
  HtmlElement* inner_;
  HtmlElement* handler_;
};

// The event bubbles and can be cancelled, so dispatchEvent returns false once a listener cancels
// it, and the log then ends in "free false".
constexpr std::u16string_view kClick =
    u"function click(node) { var e = createEvent('MouseEvents'); e.initEvent('click', true, true);"
    u"  log('free ' + node.dispatchEvent(e)) }";

TEST_F(XmlEventsTest, AScriptWithOnlyAnEventListensOnItsParentAndRunsItsOwnText) {
  Declare(XmlEventsAttr::Event, u"click");
  // The script's parent is outer, so a click on inner reaches the listener by bubbling, phase 3,
  // and a click on outer finds it at the target, phase 2.
  EXPECT_EQ(Run(Concat(kClick, u"click(inner); click(outer)")), "handled click 3 free true handled click 2 free true");
}

TEST_F(XmlEventsTest, ThePhaseChoosesCapturingAndTheOtherAttributesActAfterTheHandler) {
  Declare(XmlEventsAttr::Event, u"click");
  Declare(XmlEventsAttr::Phase, u"capture");
  Declare(XmlEventsAttr::Propagate, u"stop");
  Declare(XmlEventsAttr::DefaultAction, u"cancel");
  // The capturing listener on outer runs before the event gets to inner; stopping it there is why
  // "inner" is missing from the expected log.
  EXPECT_EQ(Run(Concat(kClick,
                       u"inner.addEventListener('click', function () { log('inner') }, false);"
                       u"click(inner)")),
            "handled click 1 free false");
}

TEST_F(XmlEventsTest, ChangedHandlerTextIsCompiledAgainAndAnotherEventNameMovesTheListener) {
  Declare(XmlEventsAttr::Event, u"click");
  EXPECT_EQ(Run(Concat(kClick, u"click(inner)")), "handled click 3 free true");
  handler_->first_child()->ReplaceText(u"log('changed')");
  EXPECT_EQ(Run(Concat(kClick, u"click(inner)")), "changed free true");
  Declare(XmlEventsAttr::Event, u"mousedown");
  // Only the dispatch result is logged: the listener no longer answers to click.
  EXPECT_EQ(Run(Concat(kClick, u"click(inner)")), "free true");
}

}  // namespace
}  // namespace torvi
