// Events of real pages: what the user does and what the page loads reach the listeners, and the default actions
// follow them.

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
