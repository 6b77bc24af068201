#include <gtest/gtest.h>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// The document methods that need the layout and the window of a shown page.
using DocumentMethodsOnAPageTest = PageTest;

TEST_F(DocumentMethodsOnAPageTest, GivesTheElementOnTopAtAPointOfTheDocument) {
  LoadHtml(
      "<title>-</title><body style='margin: 0'><div id=a style='width: 100px; height: 50px'>text</div>"
      "<div style='height: 50px'><span id=s>inner</span></div>"
      "<div id=over style='position: absolute; left: 200px; top: 0; width: 50px; height: 50px'></div>"
      "<script>function at(x, y) { var e = document.elementFromPoint(x, y); return e ? e.id || e.tagName : e; }"
      "var found = [at(10, 10), at(5.9, 55), at(300, 20), at(210, 10), at(10, 9000), at(-1e300, 5)];"
      "try { document.elementFromPoint('x', 1); } catch (e) { found.push(e.message); }"
      "document.title = found.join();</script>");
  // Text answers for its element; past the content nothing is hit, and coordinates far out are no failure.
  EXPECT_EQ(Title(), "a,s,BODY,over,,,NOT_SUPPORTED_ERR");
}

TEST_F(DocumentMethodsOnAPageTest, MovingTheFocusStepsThroughTheLinksAsTheKeysWould) {
  LoadHtml(
      "<title>-</title><body onload=go()><a href=#1>one</a><br><a href=#2>two</a><script>function go() {"
      "  var moved = [document.moveFocusDown(), document.moveFocusDown(), document.moveFocusDown(),"
      "               document.moveFocusUp(), typeof document.createElement('p').moveFocusDown];"
      "  try { document.moveFocusLeft.call(document.body); } catch (e) { moved.push(e.message); }"
      "  document.title = moved.join(); }</script>");
  EXPECT_EQ(Title(), "true,true,false,true,undefined,WRONG_THIS_ERR");
}

TEST_F(DocumentMethodsOnAPageTest, SetFocusMovesTheFocusAndRefusesWhatCannotTakeIt) {
  LoadHtml(
      "<title>-</title><a id=link href=#1 onfocus=\"log.push('focus')\">one</a><p id=p>text</p><script>"
      "var log = [document.getCurrentFocusedObject() == document];"
      "document.setFocus(document.getElementById('link')); log.push(document.getCurrentFocusedObject().id);"
      "function attempt(argument) { try { document.setFocus(argument); } catch (e) { log.push(e.message); } }"
      "attempt(document.getElementById('p')); attempt({}); log.push(document.getCurrentFocusedObject().id);"
      "document.title = log.join();</script>");
  EXPECT_EQ(Title(), "true,focus,link,NOT_SUPPORTED_ERR,NOT_SUPPORTED_ERR,link");
}

// The message is handled after the script that posted it, with what the posting document tells of itself.
TEST_F(DocumentMethodsOnAPageTest, APostedMessageReachesTheDocumentsListenersFromItsSender) {
  AddFile("inner.html", "<script>parent.document.postMessage('from inner')</script>");
  LoadHtml(
      "<title>-</title><script>var log = [];"
      "document.addEventListener('message', function (e) { log.push(e.data, e.type, e.bubbles,"
      "  e.source == frames[0].document, /inner.html$/.test(e.uri), e.domain == document.domain);"
      "  document.title = log.join(); }, false);"
      "try { document.implementation.createHTMLDocument('t').postMessage('x') } catch (e) { log.push(e.message) }"
      "</script><iframe src=inner.html></iframe>");
  WaitUntilLoaded();
  Settle();
  EXPECT_EQ(Title(), "NOT_SUPPORTED_ERR,from inner,message,true,true,true,true");
}

// Libraries read the address of a script or image that they made from markup before they insert it.
TEST_F(DocumentMethodsOnAPageTest, ElementsOutsideTheTreeResolveTheirAddressesAgainstTheirDocument) {
  LoadHtml(
      "<title>-</title><script id=in src=sub/a.js></script><img id=pic src=i.png><a id=link href=b.html#x>b</a>"
      "<script>function same(made, id, name) { return made[name] != '' && made[name] == "
      "document.getElementById(id)[name] }"
      "var script = document.createElement('script'); script.setAttribute('src', 'sub/a.js');"
      "var img = document.createElement('img'); img.src = 'i.png';"
      "var holder = document.createElement('div'); holder.innerHTML = '<a href=\"b.html#x\">b</a>';"
      "var a = holder.firstChild;"
      "var found = [same(script, 'in', 'src'), same(img, 'pic', 'src'), same(a, 'link', 'href'), a.hash,"
      "             String(a) == a.href];"
      "document.body.appendChild(script); found.push(same(script, 'in', 'src'));"
      "document.title = found.join();</script>");
  EXPECT_EQ(Title(), "true,true,true,#x,true,true");
}

}  // namespace
}  // namespace torvi
