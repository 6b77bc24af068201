// Events of real pages: what the user does and what the page loads reach the listeners, and the default actions
// follow them.

#include "browsing/frames_document.h"
#include "display/paint_device.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

class PageEventsTest : public PageTest {
 protected:
  /// The text of the element with id "log", which the page's scripts write to.
  std::string Log() {
    Settle();
    return ToUtf8(ById("log").GetTextContent());
  }
};

constexpr std::string_view kLogger =
    "<p id=log></p><script>function log(text) { var p = document.getElementById('log');"
    " p.appendChild(document.createTextNode((p.firstChild ? ' ' : '') + text)) }</script>";

TEST_F(PageEventsTest, AButtonsClickHandlerChangesTheText) {
  LoadHtml(
      "<button id=b onclick=\"document.getElementById('t').firstChild.data = 'after'\">Go</button>"
      "<p id=t>before</p>");
  EXPECT_EQ(ToUtf8(ById("t").GetTextContent()), "before");
  Click("b");
  Settle();
  EXPECT_EQ(ToUtf8(ById("t").GetTextContent()), "after");
}

TEST_F(PageEventsTest, ALabelClicksTheControlItNames) {
  LoadHtml(std::string(kLogger) +
           "<form><input type=checkbox id=x onchange=\"log('first')\"></form>"
           "<form><input type=checkbox id=x onchange=\"log('second')\"><label id=own for=x>own form</label></form>"
           "<label for=missing><span id=inside>inside</span> <input type=checkbox onchange=\"log('inner')\"></label>");
  Click("own");
  Click("inside");
  EXPECT_EQ(Log(), "second inner");
}

TEST_F(PageEventsTest, ASecondPressIsAClickAndADoubleClickOnAnyElement) {
  // The log comes last, so that what it gains moves nothing that is pressed.
  LoadHtml(
      "<div id=d style='height:20px' onclick=\"log('div')\" ondblclick=\"log('div twice')\"></div>"
      "<button id=b onclick=\"log('button')\" ondblclick=\"log('button twice')\">Go</button>"
      "<input id=t onclick=\"log('field')\" ondblclick=\"log('field twice')\">" +
      std::string(kLogger));
  for (const std::string_view id : {"d", "b", "t"}) {
    const Point point = CenterOf(id);
    PressPointer(point);
    ReleasePointer(point);
    PressPointer(point, 2);
    ReleasePointer(point);
  }
  EXPECT_EQ(Log(), "div div div twice button button button twice field field field twice");
}

TEST_F(PageEventsTest, AClickCapturesFromTheDocumentDownAndBubblesBackUp) {
  LoadHtml(std::string(kLogger) +
           "<div id=outer><span id=inner>text</span></div><script>"
           "function add(node, name) {"
           "  node.addEventListener('click', function (e) { log(name + ' capture ' + e.eventPhase) }, true);"
           "  node.addEventListener('click', function (e) { log(name + ' ' + e.eventPhase) }, false) }"
           "add(document, 'document'); add(document.getElementById('outer'), 'outer');"
           "add(document.getElementById('inner'), 'inner');</script>");
  Click("inner");
  EXPECT_EQ(Log(), "document capture 1 outer capture 1 inner capture 2 inner 2 outer 3 document 3");
}

TEST_F(PageEventsTest, AnAncestorThatOnlyCapturesHearsTheClick) {
  LoadHtml(std::string(kLogger) +
           "<div id=outer><span id=inner>text</span></div><script>"
           "document.getElementById('outer').addEventListener('click', function (e) {"
           "  log('outer capture ' + e.eventPhase) }, true);</script>");
  Click("inner");
  EXPECT_EQ(Log(), "outer capture 1");
}

TEST_F(PageEventsTest, StopPropagationLetsTheTargetsOtherListenersRun) {
  LoadHtml(std::string(kLogger) +
           "<div id=outer onclick=\"log('outer')\"><b id=inner>text</b></div><script>"
           "var inner = document.getElementById('inner');"
           "inner.addEventListener('click', function (e) { log('first'); e.stopPropagation() }, false);"
           "inner.addEventListener('click', function (e) { log('second') }, false);</script>");
  Click("inner");
  EXPECT_EQ(Log(), "first second");
}

TEST_F(PageEventsTest, AHandlerThatReturnsFalseKeepsALinkFromBeingFollowed) {
  LoadHtml(std::string(kLogger) +
           "<a id=stay href=other.html onclick=\"log('stay'); return false\">stay</a>"
           "<a id=listen href=other.html>listen</a><script>"
           "document.getElementById('listen').addEventListener('click', function () { log('listen');"
           "  return false }, false)</script>");
  AddFile("other.html", "<title>other</title>");
  const std::string address = Address();
  Click("stay");
  EXPECT_EQ(Log(), "stay");
  EXPECT_EQ(Address(), address);
  Click("listen");
  WaitUntilLoaded();
  EXPECT_EQ(Title(), "other");  // only a handler's false prevents the default
}

TEST_F(PageEventsTest, AScriptsClickOnAButtonSubmitsOrResetsTheFormBeforeTheScriptGoesOn) {
  LoadHtml(std::string(kLogger) +
           "<form action=other.html onsubmit=\"log('submit'); return false\" onreset=\"log('reset')\">"
           "<input id=send type=submit><input id=keep type=hidden></form><script>"
           "var keep = document.getElementById('keep');"
           "document.getElementById('send').click(); log('sent');"
           "keep.type = 'submit'; keep.onclick = function () { log('click') }; keep.click(); log('sent');"
           "keep.type = 'reset'; keep.click(); log('done')</script>");
  EXPECT_EQ(Log(), "submit sent click submit sent click reset done");
}

TEST_F(PageEventsTest, TheDocumentHearsItsLoadFirstAndTheBodysHandlerListensOnTheWindow) {
  LoadHtml(std::string(kLogger) +
           "<script>document.addEventListener('load', function () { log('document') }, false);"
           "window.addEventListener('load', function (e) { log('window ' + (e.currentTarget == window)) }, false);"
           "</script><body onload=\"log('body')\">");
  EXPECT_EQ(Log(), "document window true body");
}

// The handlers of the body are the window's from the start: a script reaches them by sending the window an event,
// and a script in the head that read the window's handler before there was a body still finds them once it is there.
TEST_F(PageEventsTest, AScriptsEventToTheWindowReachesTheBodysHandlersBeforeTheScriptGoesOn) {
  LoadHtml(
      "<head><script>var early = String(window.onscroll);</script></head>"
      "<body onresize=\"log('resize'); return false\" onscroll=\"log('scroll')\">" +
      std::string(kLogger) +
      "<script>var e = document.createEvent('Events'); e.initEvent('resize', false, true);"
      "log('sent ' + window.dispatchEvent(e));"
      "log(early + ' ' + typeof window.onscroll)</script>");
  EXPECT_EQ(Log(), "resize sent false null function");
}

// A load handler that a script sets takes the place of the one written on the body, on whichever of the two objects it
// is set, and stays when the body's object is made or the window's handlers are read afterwards.
TEST_F(PageEventsTest, AScriptsLoadHandlerReplacesTheBodysWrittenOne) {
  const struct {
    std::string_view script;
    std::string_view log;
  } cases[] = {
      {"document.body.onload = function () { log('set') }; log(window.onload == document.body.onload)", "true set"},
      {"window.onload = function () { log('set') }; log(document.body.onload == window.onload)", "true set"},
      {"document.body.onload = function () { log('set') }; log(typeof window.onresize)", "object set"},
  };
  for (const auto& [script, expected] : cases) {
    LoadHtml("<body onload=\"log('written')\">" + std::string(kLogger) + "<script>" + std::string(script) +
             "</script>");
    EXPECT_EQ(Log(), expected) << script;
  }
}

// A click that a script sends toggles a check box and checks a radio button before the listeners hear it; a
// listener that cancels it gets the old state back.
TEST_F(PageEventsTest, AScriptsClickChangesACheckBoxFirstAndACancelledOneUndoesIt) {
  LoadHtml(std::string(kLogger) +
           "<input type=checkbox id=box onchange=\"log('change')\"><input type=radio name=g id=one checked>"
           "<input type=radio name=g id=two><script>"
           "var box = document.getElementById('box'), two = document.getElementById('two');"
           "function click(target) { var e = document.createEvent('MouseEvents');"
           "  e.initMouseEvent('click', true, true, window, 0, 0, 0, 0, 0, false, false, false, false, 0, null);"
           "  return target.dispatchEvent(e) }"
           "var cancel = false; box.addEventListener('click', function (e) {"
           "  log('heard ' + box.checked); if (cancel) e.preventDefault() }, false);"
           "click(box); log('now ' + box.checked); cancel = true; click(box); log('kept ' + box.checked);"
           "two.addEventListener('click', function () { log('radio ' + two.checked + ' ' + one.checked) }, false);"
           "var one = document.getElementById('one'); click(two)</script>");
  EXPECT_EQ(Log(), "heard true change now true heard false kept true radio true false");
}

TEST_F(PageEventsTest, MutationListenersHearNodesThatScriptsInsert) {
  LoadHtml(std::string(kLogger) +
           "<div id=box></div><script>var box = document.getElementById('box');"
           "box.addEventListener('DOMNodeInserted', function (e) { log(e.target.nodeName + ' in ' +"
           "  e.relatedNode.id) }, false);"
           "box.appendChild(document.createElement('em'));</script>");
  EXPECT_EQ(Log(), "EM in box");
}

}  // namespace
}  // namespace torvi

namespace torvi {
namespace {

// Zoomed out to half, a scroll by one unit from an even position moves no pixel, and the page hears of it only once
// the view has moved.
TEST_F(PageEventsTest, AScrollThatMovesNoPixelIsNotHeardUntilTheViewMoves) {
  LoadHtml("<body onscroll=\"log('scroll ' + window.pageYOffset)\" style='height: 5000px'>" + std::string(kLogger));
  Commander().SetScale(50);
  Settle();
  ViewScroller& scroller = Doc().GetVisualDevice()->GetScroller();
  scroller.ScrollTo({0, 2});
  Settle();
  scroller.ScrollTo({0, 3});
  Settle();
  scroller.ScrollTo({0, 4});
  EXPECT_EQ(Log(), "scroll 2 scroll 4");
}

}  // namespace
}  // namespace torvi
