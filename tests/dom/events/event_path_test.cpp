// The path of an event through a tree: capturing from the top, the target, and bubbling back up.

#include "document/html_element.h"
#include "dom/events/event_test.h"

namespace torvi {
namespace {

/// A tree of no document: div#outer > span#inner > text, and a sibling p#other of span.
class EventPathTest : public EventTest {
 protected:
  EventPathTest() {
    // The handler attribute is given at construction, so it is there before any script has touched
    // the element.
    outer_ = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Div, outer_attributes_);
    inner_ = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Span).release();
    inner_->AppendTo(*outer_);
    text_ = HtmlElement::ConstructText(u"text").release();
    text_->AppendTo(*inner_);
    // Only the span and the text get a name in scripts; the div is reached through
    // inner.parentNode.
    Expose(u"inner", *inner_);
    Expose(u"text", *text_);
  }
  ~EventPathTest() override { ReleaseNodes(*outer_); }

  static constexpr HtmlTokenAttr outer_attributes_[] = {
      {.key = HtmlAttr::Onclick,
       .value = u"log('outer handler ' + event.eventPhase + ' ' + (this.firstChild == inner))"}};
  std::unique_ptr<HtmlElement> outer_;
  HtmlElement* inner_;
  HtmlElement* text_;
};

// Put in front of a test's own program. add gives a node one capturing and one bubbling listener,
// which log the node's name and the phase: 1 on the way down, 2 at the target, 3 on the way up.
constexpr std::u16string_view kListeners =
    u"function add(node, name) {"
    u"  node.addEventListener('click', function (e) { log(name + ' capture ' + e.eventPhase) }, true);"
    u"  node.addEventListener('click', function (e) { log(name + ' ' + e.eventPhase) }, false) }"
    u"function click(node, bubbles) { var e = createEvent('MouseEvents'); e.initEvent('click', bubbles, true);"
    u"  node.dispatchEvent(e) }";

TEST_F(EventPathTest, ClicksCaptureDownTheTreeAndBubbleBackUpThroughHandlerAttributes) {
  // The outer element has no node object yet: its handler attribute puts it on the path.
  EXPECT_EQ(Run(Concat(kListeners, u"add(inner, 'inner'); click(inner, true)")),
            "inner capture 2 inner 2 outer handler 3 true");
  // The listeners that the first program added to inner are still there. On the div, the handler
  // attribute runs before the listener added later by script.
  EXPECT_EQ(Run(Concat(kListeners, u"add(inner.parentNode, 'outer'); click(inner, true)")),
            "outer capture 1 inner capture 2 inner 2 outer handler 3 true outer 3");
}

TEST_F(EventPathTest, AnEventThatDoesNotBubbleReachesOnlyTheTargetAfterTheCapturingAncestors) {
  // At first only the div listens, and it hears the click in phase 1 alone: its handler and its
  // bubbling listener stay silent. In the second round both listeners of the target run.
  EXPECT_EQ(Run(Concat(kListeners,
                       u"add(inner.parentNode, 'outer'); click(inner, false); log('and');"
                       u"add(inner, 'inner'); click(inner, false)")),
            "outer capture 1 and outer capture 1 inner capture 2 inner 2");
}

TEST_F(EventPathTest, StoppingPropagationLetsTheOtherListenersOfTheTargetRun) {
  // The div's handler would log after "second" if the event still bubbled.
  EXPECT_EQ(Run(Concat(kListeners,
                       u"inner.addEventListener('click', function (e) { log('first');"
                       u"  e.stopPropagation() }, false);"
                       u"inner.addEventListener('click', function () { log('second') }, false);"
                       u"click(inner, true)")),
            "first second");
}

TEST_F(EventPathTest, EventsAtTextGoToTheElementThatHoldsItAsTheirSource) {
  // The target stays the text, whose nodeType is 3, while srcElement is the span. The span
  // therefore hears the event as an ancestor, in phase 3, not as the target.
  EXPECT_EQ(Run(u"inner.addEventListener('click', function (e) { log(e.target.nodeType + ' ' +"
                u"  e.srcElement.nodeName + ' ' + e.eventPhase) }, false);"
                u"var e = createEvent('MouseEvents'); e.initEvent('click', true, true); text.dispatchEvent(e)"),
            "3 SPAN 3 outer handler 3 true");
}

}  // namespace
}  // namespace torvi
