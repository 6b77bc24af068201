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

}  // namespace
}  // namespace torvi
