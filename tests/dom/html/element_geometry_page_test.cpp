#include <gtest/gtest.h>

#include <string>

#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// A page whose scripts read layout while the style sheet that sets it is still on its way.
class ElementGeometryPageTest : public PageTest {
 protected:
  ~ElementGeometryPageTest() override { sheet_on_its_way_.Open(); }

  Gate sheet_on_its_way_;
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/") return exchange.Respond(kPage, "Content-Type: text/html\r\n");
    if (exchange.Path() != "/slow.css") return exchange.Respond("", {}, "404 Not Found");
    sheet_on_its_way_.Pass();
    exchange.Respond("#a { width: 123px; height: 7px } #b { position: relative }", "Content-Type: text/css\r\n");
  }};

  static constexpr const char* kPage =
      "<head><link rel=stylesheet href=slow.css></head>"
      "<body style='margin: 0'><div id=b><div id=a></div></div>"
      "<script>var a = document.getElementById('a'); var seen = [a.offsetWidth, a.offsetHeight];"
      " seen.push(a.offsetParent.id, a.getBoundingClientRect().right); status = seen.join();</script></body>";
};

TEST_F(ElementGeometryPageTest, AScriptReadingLayoutWaitsForTheStyleSheetsThatHoldItBack) {
  EXPECT_TRUE(Commander().OpenURL(FromUtf8(server_.Address())));
  ASSERT_TRUE(RunMessagesUntil([&] { return server_.WasAskedFor("/slow.css"); }));
  RunDueMessages();
  EXPECT_EQ(ScriptStatus(), "-") << "the script read layout without the sheet";
  sheet_on_its_way_.Open();
  WaitUntilLoaded();
  // Each read gives the layout of the sheet, which a read made before it arrived could not know.
  EXPECT_EQ(ScriptStatus(), "123,7,b,123");
}

// Offsets are counted from the body, which itself reads 0, 0 whatever its margins, in either mode: the offsets of a
// positioned box added up along its offset parents give where it stands on the page. Its margin properties read
// the same.
class BodyOffsetTest : public PageTest, public testing::WithParamInterface<const char*> {};

TEST_P(BodyOffsetTest, OffsetsAddUpToThePlaceOnThePage) {
  LoadHtml(std::string(GetParam()) +
           "<body style='margin: 7px 0 0 5px'><p>x</p><div id=a style='position: absolute; left: 10px; top: 20px'>"
           "</div><script>var b = document.body, p = document.getElementsByTagName('p')[0],"
           " a = document.getElementById('a');"
           "status = [b.offsetLeft, b.offsetTop, b.offsetWidth > 0, a.offsetLeft + b.offsetLeft,"
           " a.offsetTop + b.offsetTop, a.offsetParent == b, b.leftMargin == b.offsetLeft,"
           " b.topMargin == b.offsetTop, typeof p.leftMargin].join()</script>");
  EXPECT_EQ(ScriptStatus(), "0,0,true,10,20,true,true,true,undefined");
}

INSTANTIATE_TEST_SUITE_P(Modes, BodyOffsetTest, testing::Values("<!DOCTYPE html>", ""));

// A box with no offset parent is measured from the document in standards mode; quirks-mode pages, written for
// older browsers, find it at 0, 0, and find the root's client area as wide as the view.
class NoOffsetParentTest : public PageTest, public testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(NoOffsetParentTest, AScriptReadsTheModesMeasures) {
  LoadHtml(std::string(GetParam().first) +
           "<html style='margin: 4px 0 0 6px; border: 10px solid'><body style='margin: 0'>"
           "<div id=f style='position: fixed; left: 30px; top: 50px; width: 9px'></div><script>"
           "var f = document.getElementById('f'), h = document.documentElement;"
           "status = [f.offsetLeft, f.offsetTop, f.offsetWidth, h.offsetLeft, h.offsetTop,"
           " h.clientWidth == document.body.clientWidth, h.clientTop].join()</script>");
  EXPECT_EQ(ScriptStatus(), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Modes, NoOffsetParentTest,
                         testing::Values(std::pair{"<!DOCTYPE html>", "30,50,9,6,4,false,0"},
                                         std::pair{"", "0,0,9,0,0,true,10"}));

// The page's scroll position is read from the root in standards mode and from the body in quirks mode; the other one
// reads 0, so a script that adds up the scroll offsets of every ancestor counts the page's once. Either one scrolls
// the page when written, and keeps the other coordinate.
class ViewScrollTest : public PageTest, public testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(ViewScrollTest, OneOfRootAndBodyReadsThePagesScrollPosition) {
  LoadHtml(
      std::string(GetParam().first) +
      "<body style='margin: 0'><div style='width: 3000px; height: 5000px'></div><script>"
      "var h = document.documentElement, b = document.body; scrollTo(40, 300);"
      "var seen = [h.scrollLeft, h.scrollTop, b.scrollLeft, b.scrollTop];"
      "b.scrollTop = 100; seen.push(pageXOffset, pageYOffset); h.scrollLeft = 7; seen.push(pageXOffset, pageYOffset);"
      "status = seen.join()</script>");
  EXPECT_EQ(ScriptStatus(), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(Modes, ViewScrollTest,
                         testing::Values(std::pair{"<!DOCTYPE html>", "40,300,0,0,40,100,7,100"},
                                         std::pair{"", "0,0,40,300,40,100,7,100"}));

// An element is measured from its nearest positioned ancestor; a box in the flow also stops at the table cell or table
// that holds it, and everything else at the body. The root, the body, a fixed box and one without a box have none.
class OffsetParentTest : public PageTest {};

TEST_F(OffsetParentTest, IsTheNearestPositionedAncestorOrTablePartOrTheBody) {
  LoadHtml(
      "<!DOCTYPE html><body id=body><div id=plain><p id=in-plain>x</p></div>"
      "<div id=relative style='position: relative'><div><span id=in-relative>x</span></div></div>"
      "<table id=table><caption><b id=in-caption>c</b></caption><tr><td id=cell><i id=in-cell>x</i>"
      "<div id=absolute-in-cell style='position: absolute'>a</div>"
      "<div id=static-cell-box style='position: relative'><u id=in-positioned-cell-box>y</u></div></td></tr></table>"
      "<div id=fixed style='position: fixed'><em id=in-fixed>f</em></div>"
      "<div style='display: none'><p id=hidden>h</p></div><script>"
      "var seen = [], ids = ['in-plain', 'plain', 'in-relative', 'in-caption', 'in-cell', 'absolute-in-cell',"
      " 'in-positioned-cell-box', 'fixed', 'in-fixed', 'hidden', 'body'];"
      "for (var i = 0; i < ids.length; ++i) {"
      " var holder = document.getElementById(ids[i]).offsetParent;"
      " seen.push(ids[i] + ':' + (holder ? holder.id : 'none')) }"
      "seen.push('root:' + document.documentElement.offsetParent); status = seen.join()</script>");
  EXPECT_EQ(ScriptStatus(),
            "in-plain:body,plain:body,in-relative:relative,in-caption:table,in-cell:cell,absolute-in-cell:body,"
            "in-positioned-cell-box:static-cell-box,fixed:none,in-fixed:fixed,hidden:none,body:none,root:null");
}

// A table has no column for a cell that would start beyond its last one: to scripts, that cell and what it holds
// have no box, like an element that is not displayed.
class LeftOutCellTest : public PageTest {};

TEST_F(LeftOutCellTest, ACellBeyondTheLastColumnReadsAsAnElementWithoutABox) {
  std::string columns;  // 8191 of them, the most a table has.
  for (int i = 0; i < 8; ++i) columns += "<td colspan=1000>a</td>";
  LoadHtml(
      "<body style='margin: 0'><table style='margin: 20px'><tr>" + columns +
      "<td colspan=191>a</td><td id=out>x<span id=in>y</span></td></tr><tr><td id=kept>z</td></tr></table>"
      "<p id=hidden style='display: none'>h</p><script>"
      "function read(id) { var e = document.getElementById(id), r = e.getBoundingClientRect();"
      " return [e.offsetLeft, e.offsetTop, e.offsetWidth, e.offsetHeight, e.offsetParent, e.getClientRects().length,"
      "  r.left, r.top, r.right, r.bottom].join(' ') }"
      "status = [read('out') == read('hidden'), read('in') == read('hidden'), read('kept') == read('hidden')].join()"
      "</script>");
  EXPECT_EQ(ScriptStatus(), "true,true,false");
}

// The root's scroll size is the size that the view can scroll over, overflow included, so that a script scrolling
// to it reaches the end of the page; the root's own box can be far shorter.
class RootScrollSizeTest : public PageTest {};

TEST_F(RootScrollSizeTest, CoversWhatOverflowsTheRoot) {
  LoadHtml(
      "<!DOCTYPE html><body style='margin: 0'><p style='margin: 0; height: 20px'>x</p>"
      "<div style='position: absolute; top: 900px; left: 0; width: 1200px; height: 100px'></div><script>"
      "var h = document.documentElement; status = [h.offsetHeight, h.scrollHeight, h.scrollWidth].join()</script>");
  EXPECT_EQ(ScriptStatus(), "20,1000,1200");
}

// A text area's scroll size is that of its text, which scrolls inside it, not that of its box.
using TextAreaScrollSizeTest = PageTest;

TEST_F(TextAreaScrollSizeTest, IsTheSizeOfItsText) {
  LoadHtml(
      "<body><textarea id=t rows=2 style='font-size: 16px; line-height: 20px'>1\n2\n3\n4\n5\n6\n7\n8\n9\n10</textarea>"
      "<script>var t = document.getElementById('t'), ten = t.scrollHeight; t.value += '\\n11\\n12';"
      " status = [t.clientHeight < ten, (t.scrollHeight - ten) * 5 == ten].join()</script>");
  EXPECT_EQ(ScriptStatus(), "true,true");
}

}  // namespace
}  // namespace torvi
