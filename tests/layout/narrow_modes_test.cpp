#include <gtest/gtest.h>

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "layout/boxes/list_item_marker.h"
#include "layout/boxes/vertical_box.h"
#include "layout/interaction/html_document.h"
#include "layout/paint/text_painter.h"
#include "prefs/prefs_manager.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// A page made for a desktop screen: a fixed-width layout table with a sidebar, a wide banner and wide pictures,
/// text set in absolutely placed and floated columns, a long unbroken line, and boxes kept out of sight until wanted:
/// a menu that slides in from the side, a link for those who read by ear, and a transparent box laid over the button
/// that it works.
constexpr std::string_view kDesktopPage = R"(<!DOCTYPE html>
<style>
  body { margin: 20px 40px; font-size: 15px }
  #banner { width: 1000px; height: 60px; background: navy; padding-left: 200px }
  #side { float: left; width: 300px; margin-right: 40px }
  #article p { text-indent: 80px; margin: 0 100px 12px 0 }
  #note { position: absolute; left: 700px; top: 90px; width: 250px }
  pre { white-space: pre }
  .slide { position: fixed; top: 0; left: -310px; width: 300px }
  .slide.open { left: 0 }
  #skip { position: absolute; left: -9999px }
  #lower { position: absolute; left: -10em; top: 5em }
</style>
<a id=skip href=#first>Skip to the article</a>
<input id=toggle type=checkbox style="position: absolute; opacity: 0; width: 40px; height: 40px">
<div id=slide class=slide>A menu that slides in from the side.</div>
<div id=open class="slide open">A menu that has slid in.</div>
<div id=lower>Partly off the page, and still read.</div>
<div id=banner><img id=logo src=logo.wbmp width=480 height=60></div>
<table width=1000 cellpadding=10><tr>
  <td width=200 valign=top id=menu><a href=a>Home</a><br><a href=b>Products</a><br><a href=c>Contact</a>
  <td id=article><div id=side>A side column of text that the page floats beside the article.</div>
    <p id=first>The first paragraph of the article says something worth reading in several lines of text.
    <p id=second>The second paragraph goes on, and has a word to find at its end: conclusion.
    <pre id=code>a_line_of_code_that_has_no_place_to_break_in_it_at_all_and_goes_on = 1</pre>
</table>
<div id=note>A note that the page places beside the article.</div>)";

class NarrowModesTest : public PageTest, public testing::WithParamInterface<std::tuple<LayoutMode, int>> {
 protected:
  void Load() {
    const auto [mode, width] = GetParam();
    width_ = width;
    OpenNewTab({width, 320});
    GetTab().SetLayoutMode(mode);
    AddFile("logo.wbmp", std::string("\0\0\x40\x20", 4) + std::string(8 * 32, '\0'));
    LoadHtml(kDesktopPage);
  }
  int width_ = 0;
};

// The page fits the screen's width: nothing to scroll sideways, every text in the column, lines long enough to read,
// and the parts in the order the page gives them.
TEST_P(NarrowModesTest, AWideDesktopPageReadsInOneColumn) {
  Load();
  EXPECT_LE(Doc().GetHtmlDocument()->GetDocumentWidth(), width_);
  for (const std::string_view id : {"logo", "menu", "side", "first", "second", "code", "note"}) {
    const Rect rect = RectOf(id);
    EXPECT_GE(rect.x, 0) << id;
    EXPECT_LE(rect.Right(), width_) << id;
  }
  for (const std::string_view id : {"first", "second", "side", "note"}) {
    EXPECT_GE(RectOf(id).width, width_ * 3 / 4) << id;
  }
  EXPECT_GT(RectOf("first").y, RectOf("side").y);
  EXPECT_GT(RectOf("second").y, RectOf("first").y);
  EXPECT_GT(RectOf("note").y, RectOf("code").y);
  // The picture keeps its shape as it shrinks.
  const Rect logo = RectOf("logo");
  EXPECT_NEAR(logo.width, logo.height * 8, 8);
}

// A page that asks for a desktop-wide viewport is still laid out to the view in a mode that fits pages to the screen.
TEST_P(NarrowModesTest, APageViewportWidthDoesNotWidenTheColumn) {
  const auto [mode, width] = GetParam();
  OpenNewTab({width, 320});
  GetTab().SetLayoutMode(mode);
  LoadHtml(
      "<meta name=viewport content='width=980'>"
      "<p id=text>Words that run on and on, so that the paragraph wraps over a few lines of the screen.");
  EXPECT_LE(Doc().GetHtmlDocument()->GetDocumentWidth(), width);
  EXPECT_LE(RectOf("text").Right(), width);
}

INSTANTIATE_TEST_SUITE_P(SmallScreenAndSingleColumn, NarrowModesTest,
                         testing::Combine(testing::Values(LayoutMode::SmallScreen, LayoutMode::SingleColumn),
                                          testing::Values(240, 480)));

/// The small screen mode reads the page without its sheets, so only the single column knows where the page puts a box.
class SingleColumnTest : public NarrowModesTest {};

TEST_P(SingleColumnTest, WhatThePageKeepsOffScreenStaysOutOfSight) {
  Load();
  const auto has_box = [&](std::string_view id) {
    return ById(id).GetRootDocument()->GetElementRect(ById(id)).has_value();
  };
  Settle();
  EXPECT_FALSE(has_box("slide"));
  EXPECT_FALSE(has_box("skip"));
  EXPECT_FALSE(has_box("toggle"));
  EXPECT_TRUE(has_box("lower"));
  EXPECT_TRUE(has_box("open"));
}

INSTANTIATE_TEST_SUITE_P(SingleColumn, SingleColumnTest,
                         testing::Combine(testing::Values(LayoutMode::SingleColumn), testing::Values(240, 480)));

using HandheldReportTest = PageTest;

TEST_F(HandheldReportTest, TheWindowIsToldOnceWhetherTheTopPageIsAHandheldOne) {
  constexpr std::string_view kMobileDoctype =
      R"(<!DOCTYPE html PUBLIC "-//WAPFORUM//DTD XHTML Mobile 1.0//EN" "xhtml-mobile10.dtd">)";
  const std::string frame = AddFile("mobile.html", std::string(kMobileDoctype) + "<p>framed");
  const struct {
    std::string markup;
    bool handheld;
  } cases[] = {
      {std::string(kMobileDoctype) + "<p>a<p>b", true},
      {"<!DOCTYPE html><p>a", false},
      {"<!-- no DOCTYPE --><title>t</title><p>a", false},
      {"<p>a<iframe src='" + frame + "'></iframe>", false},
  };
  for (const auto& [markup, handheld] : cases) {
    Tab().handheld_reports.clear();
    LoadHtml(markup);
    EXPECT_EQ(Tab().handheld_reports, std::vector<bool>{handheld}) << markup;
  }
}

using SiteSettingsTest = PageTest;

/// A site's own rendering-mode settings reach every reader: the thinnest height of a shrunk picture as well as the
/// contrast that text keeps against its background.
TEST_F(SiteSettingsTest, ReachLayoutAndPaintingAlike) {
  const std::string black_picture = std::string("\0\0\x40\x20", 4) + std::string(8 * 32, '\0');
  LoopbackServer server([&](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/black.wbmp")
      return exchange.Respond(black_picture, "Content-Type: image/vnd.wap.wbmp\r\n");
    exchange.Respond("<body style='margin: 0'><img id=strip src=black.wbmp width=2400 height=4>",
                     "Content-Type: text/html\r\n");
  });
  OpenNewTab({240, 320});
  GetTab().SetLayoutMode(LayoutMode::SmallScreen);
  const auto load = [&] {
    LoadUrl(server.Address("/page"));
    WaitUntilLoaded();
  };
  load();
  ASSERT_EQ(Doc().GetDisplayMode().GetMode().layout, LayoutMode::SmallScreen);
  EXPECT_EQ(RectOf("strip").GetSize(), (Size{240, 1}));
  EXPECT_EQ(ContrastRule::ForDocument(Doc()).threshold, 70);

  PrefsManager& prefs = PrefsManager::Get();
  ASSERT_EQ(prefs.WriteOverrideByName(u"127.0.0.1", "RM1", "aif", u"1", OverrideSource::User), STATUS_OK);
  ASSERT_EQ(prefs.WriteOverrideByName(u"127.0.0.1", "RM1", "tcc", u"30", OverrideSource::User), STATUS_OK);
  load();
  EXPECT_EQ(RectOf("strip").GetSize(), (Size{240, 2}));
  EXPECT_EQ(ContrastRule::ForDocument(Doc()).threshold, 30);
}

/// A picture is drawn in its own colours whatever the mode does to the pages around it, alone or in a page.
class PictureStyleTest : public PageTest, public testing::WithParamInterface<LayoutMode> {};

TEST_P(PictureStyleTest, ASvgKeepsItsStyleSheet) {
  OpenNewTab({240, 320});
  GetTab().SetLayoutMode(GetParam());
  const std::string picture =
      AddFile("map.svg",
              "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><style>.land { fill: lime }</style>"
              "<rect class='land' width='100' height='100'/></svg>");
  LoadUrl(picture);
  EXPECT_EQ(PixelAt({20, 20}), 0x00FF00u);
  LoadHtml("<body style='margin: 0'><object data=map.svg type=image/svg+xml width=100 height=100></object>");
  EXPECT_EQ(PixelAt({20, 20}), 0x00FF00u);
}

INSTANTIATE_TEST_SUITE_P(Modes, PictureStyleTest,
                         testing::Values(LayoutMode::Normal, LayoutMode::SmallScreen, LayoutMode::SingleColumn));

/// A link or a cell that wraps, and a row of several cells, end their last line on a narrow screen, so that what
/// follows starts at the left edge. Narrow things and the normal mode let the text run on.
class LineEndAfterWideElementTest : public PageTest, public testing::WithParamInterface<LayoutMode> {};

TEST_P(LineEndAfterWideElementTest, WhatFollowsAWideLinkOrARowStartsALine) {
  OpenNewTab({240, 320});
  GetTab().SetLayoutMode(GetParam());
  LoadHtml(R"(<body style="margin: 0; font-size: 15px">
<p><a id=long href=a>a link whose words do not fit on one line of this small screen</a> <span id=after>on</span>
<p><a id=short href=b>short</a> <span id=beside>on</span>
<p><a id=stopped href=c>a link whose words do not fit on one line of this small screen</a><span id=stop>.</span>
<p><table style="display: inline"><tbody style="display: inline">
<tr id=row style="display: inline"><td style="display: inline">one<td style="display: inline">two</tr>
</tbody></table><span id=below>on</span>)");
  const bool narrow = IsSmallScreenMode(GetParam());
  const Rect link = RectOf("long");
  const Rect after = RectOf("after");
  EXPECT_EQ(after.y >= link.Bottom(), narrow);
  EXPECT_EQ(after.x == link.x, narrow) << after.x << " " << link.x;
  EXPECT_EQ(RectOf("beside").y, RectOf("short").y);
  EXPECT_GT(RectOf("beside").x, RectOf("short").Right());
  EXPECT_EQ(RectOf("below").y >= RectOf("row").Bottom(), narrow);
  // Where no line may break, as before a full stop, the text still runs on.
  EXPECT_LT(RectOf("stop").y, RectOf("stopped").Bottom());
  EXPECT_GT(RectOf("stop").x, RectOf("stopped").x);
}

INSTANTIATE_TEST_SUITE_P(Modes, LineEndAfterWideElementTest,
                         testing::Values(LayoutMode::Normal, LayoutMode::SmallScreen, LayoutMode::SingleColumn));

/// A picture that is missing shows its text in a box as high as that text; narrowed to the screen, the box keeps that
/// height, where a picture would keep its shape.
class AltTextTest : public PageTest, public testing::WithParamInterface<LayoutMode> {};

TEST_P(AltTextTest, AMissingPicturesTextKeepsItsHeight) {
  OpenNewTab({240, 320});
  GetTab().SetLayoutMode(GetParam());
  LoadHtml(R"(<body style="margin: 0; font-size: 15px"><span id=line>line</span>
<p><img id=alt src=missing.png alt="a text that stands for a picture and is wider than this small screen">)");
  if (IsSmallScreenMode(GetParam())) {
    EXPECT_LE(RectOf("alt").width, 240);
  }
  EXPECT_GE(RectOf("alt").height, RectOf("line").height);
}

INSTANTIATE_TEST_SUITE_P(Modes, AltTextTest,
                         testing::Values(LayoutMode::Normal, LayoutMode::SmallScreen, LayoutMode::SingleColumn));

/// Pages often indent a list with a margin and no padding. The narrow modes cut that margin, and a marker that then
/// has no room before the page's edge starts its item's first line instead; one in the indent that the browser gives
/// a list stays where it was.
class ListMarkerTest : public PageTest, public testing::WithParamInterface<LayoutMode> {
 protected:
  const ListItemMarker& MarkerOf(std::string_view id) const {
    const LayoutBox* box = ById(id).layout_box();
    if (!box || !box->IsVerticalBox() || !box->AsVerticalBox()->GetListItemMarker())
      throw std::runtime_error("no marker for " + std::string(id));
    return *box->AsVerticalBox()->GetListItemMarker();
  }
  /// In the coordinates of the document.
  Rect MarkerRect(std::string_view id) const {
    return MarkerOf(id).rect().Offset(ById(id).layout_box()->AsVerticalBox()->GetDocumentPosition());
  }
};

TEST_P(ListMarkerTest, MarkersStayOnThePageBeforeTheirText) {
  OpenNewTab({240, 320});
  GetTab().SetLayoutMode(GetParam());
  LoadHtml(R"(<body style="margin: 0; font-size: 13px">
<ol style="margin: 0 0 0 18px; padding: 0">
  <li id=first><span id=first-text>one</span><li>two<li>three<li>four<li>five<li>six<li>seven<li>eight<li>nine
  <li id=tenth><span id=tenth-text>ten</span></ol>
<ul style="margin: 0 0 0 20px; padding: 0; list-style: square; color: red">
  <li id=square><span id=square-text style="color: black">square</span></ul>
<ol dir=rtl style="margin: 0 18px 0 0; padding: 0"><li id=rtl><span id=rtl-text>right to left</span></ol>
<ul style="margin: 0"><li id=roomy><span id=roomy-text>room to spare</span></ul>)");
  const bool narrow = IsSmallScreenMode(GetParam());
  for (const std::string_view id : {"first", "tenth", "square"}) {
    const Rect marker = MarkerRect(id);
    EXPECT_EQ(MarkerOf(id).IsInside(), narrow) << id;
    // The normal mode keeps the page's layout, even where a marker ends up before the edge.
    if (narrow) {
      EXPECT_GE(marker.x, 0) << id;
    }
    EXPECT_GE(RectOf(std::string(id) + "-text").x, marker.Right()) << id;
  }
  EXPECT_EQ(MarkerOf("rtl").IsInside(), narrow);
  EXPECT_LE(MarkerRect("rtl").Right(), 240);
  EXPECT_LE(RectOf("rtl-text").Right(), MarkerRect("rtl").x);
  EXPECT_FALSE(MarkerOf("roomy").IsInside());
  EXPECT_GE(MarkerRect("roomy").x, 0);
  // The square is painted where layout put it.
  EXPECT_GT(CountPixels(MarkerRect("square"), 0xFF0000), 0);
}

TEST_P(ListMarkerTest, ABulletTakesItsModesBox) {
  OpenNewTab({240, 320});
  GetTab().SetLayoutMode(GetParam());
  const bool narrow = IsSmallScreenMode(GetParam());
  // The one-column modes give every bullet 10 by 10 and quirks documents 15 by 15, gap included; a standards
  // document's grows with the font, a third of it and the gap.
  for (const bool standards : {false, true}) {
    LoadHtml(std::string(standards ? "<!DOCTYPE html>" : "") +
             R"(<body style="font-size: 30px"><ul><li id=item>item</ul>)");
    const Size expected = narrow ? Size{10, 10} : standards ? Size{18, 10} : Size{15, 15};
    EXPECT_EQ(MarkerOf("item").rect().width, expected.width) << standards;
    EXPECT_EQ(MarkerOf("item").rect().height, expected.height) << standards;
  }
}

// An image marker takes its picture's width and the gap, and at least 15 in all; the picture keeps its own size, the
// gap before the text.
TEST_P(ListMarkerTest, AnImageMarkerIsAtLeastFifteenWide) {
  OpenNewTab({240, 320});
  GetTab().SetLayoutMode(GetParam());
  const int gap = GetParam() == LayoutMode::Normal ? 8 : 5;
  for (const int side : {4, 20}) {
    AddFile("dot" + std::to_string(side) + ".svg", "<svg xmlns='http://www.w3.org/2000/svg' width='" +
                                                       std::to_string(side) + "' height='4'>" +
                                                       "<rect width='100%' height='100%' fill='red'/></svg>");
    LoadHtml("<body style=\"margin: 0\"><ul style=\"list-style-image: url(dot" + std::to_string(side) +
             ".svg)\"><li id=item>item</ul>");
    const Rect marker = MarkerRect("item");
    EXPECT_EQ(marker.width, std::max(15, side + gap)) << side;
    EXPECT_EQ(marker.height, 4) << side;
    EXPECT_EQ(CountPixels(marker, 0xFF0000), side * 4) << side;
    EXPECT_EQ(CountPixels(Rect{marker.Right() - gap, marker.y, gap, 4}, 0xFF0000), 0) << side;
  }
}

// An item whose text is in a block keeps its number on that text's first line, in a div as well; one that the page
// puts inside has a line of its own before the block, as the page asks.
TEST_P(ListMarkerTest, AMarkerStartsTheFirstLineOfTheBlockThatOpensItsItem) {
  OpenNewTab({240, 320});
  GetTab().SetLayoutMode(GetParam());
  LoadHtml(R"(<body style="margin: 0; font-size: 13px"><ol style="padding-left: 12px">
<li id=para><p><span id=para-text>in a paragraph</span>
<li id=nested><div><p><span id=nested-text>in a paragraph in a div</span></div></ol>
<ol style="list-style-position: inside"><li id=asked><p><span id=asked-text>asked inside</span></ol>)");
  for (const std::string_view id : {"para", "nested"}) {
    const Rect marker = MarkerRect(id);
    const Rect text = RectOf(std::string(id) + "-text");
    EXPECT_EQ(MarkerOf(id).IsInside(), IsSmallScreenMode(GetParam())) << id;
    EXPECT_GE(text.x, marker.Right()) << id;
    EXPECT_LT(marker.y, text.Bottom()) << id;
    EXPECT_GT(marker.Bottom(), text.y) << id;
  }
  EXPECT_GE(RectOf("asked-text").y, MarkerRect("asked").Bottom());
}

INSTANTIATE_TEST_SUITE_P(Modes, ListMarkerTest,
                         testing::Values(LayoutMode::Normal, LayoutMode::SmallScreen, LayoutMode::SingleColumn));

/// Pages write short lists as lines of text, each item led by a dot, a circled number or a dingbat. On a small screen,
/// which runs short lines together, each such item still starts a line, and a link takes its edge along; the normal
/// mode lets them run on.
class ListWrittenAsTextTest : public PageTest, public testing::WithParamInterface<LayoutMode> {};

TEST_P(ListWrittenAsTextTest, EachItemStartsALineOnASmallScreen) {
  OpenNewTab({240, 320});
  GetTab().SetLayoutMode(GetParam());
  LoadHtml(R"(<body style="margin: 0; font-size: 15px">
<p><span id=menu>Menu</span> <span id=dot>&middot;Home</span> <a id=link href=a>&#x30FB;Shop</a>
<span id=number>&#x2460;First</span> <span id=dingbat>&#x27A4;Next</span> <span id=plain>end</span>
<p><span id=one>one</span><br><span id=two>&middot;two</span><br><span id=three>&middot;three</span>
<p><span id=indented>&#x3000;short</span><br><span id=joined>line</span>
<p><span id=catalan>La col&middot;lecci&oacute; &eacute;s gran</span> <span id=running>Home &middot; Shop</span>)");
  const Rect menu = RectOf("menu");
  EXPECT_GT(RectOf("two").y, RectOf("one").y);
  EXPECT_GT(RectOf("three").y, RectOf("two").y);
  if (!IsSmallScreenMode(GetParam())) {
    EXPECT_EQ(RectOf("dot").y, menu.y);
    return;
  }
  for (int y = menu.y; const std::string_view id : {"dot", "link", "number", "dingbat"}) {
    const Rect item = RectOf(id);
    EXPECT_EQ(item.x, 0) << id;
    EXPECT_GT(item.y, y) << id;
    y = item.y;
  }
  // Text that no such character leads runs on, and an ideographic space that indents a short line is no word of it.
  EXPECT_EQ(RectOf("plain").y, RectOf("dingbat").y);
  EXPECT_EQ(RectOf("joined").y, RectOf("indented").y);
  // Only a text that begins with such a character starts a line: a middle dot inside a word, or after words of the
  // same text, is part of the running text.
  for (const std::string_view id : {"catalan", "running"}) EXPECT_EQ(RectOf(id).height, RectOf("plain").height) << id;
}

INSTANTIATE_TEST_SUITE_P(Modes, ListWrittenAsTextTest,
                         testing::Values(LayoutMode::Normal, LayoutMode::SmallScreen, LayoutMode::SingleColumn));

/// Blocks inside a coloured link or span make up many menus. One column paints them in the inline element's colour;
/// the desktop layout and a block with a colour of its own keep to the page's style.
class BlockInColouredInlineTest : public PageTest, public testing::WithParamInterface<std::tuple<LayoutMode, int>> {};

TEST_P(BlockInColouredInlineTest, TakesTheColourOfTheInlineAroundIt) {
  const auto [mode, plain_block] = GetParam();
  OpenNewTab({240, 320});
  GetTab().SetLayoutMode(mode);
  LoadHtml(
      "<body style='margin: 0'><span style='background: #0000FF'><div id=a>x</div>"
      "<div id=b style='background: #FF0000'>x</div></span>");
  const auto middle = [&](const char* id) {
    const Rect rect = RectOf(id);
    return PixelAt({rect.x + rect.width / 2, rect.y + rect.height / 2});
  };
  EXPECT_EQ(middle("a"), static_cast<uint32_t>(plain_block));
  EXPECT_EQ(middle("b"), 0xFF0000u);
}

INSTANTIATE_TEST_SUITE_P(Modes, BlockInColouredInlineTest,
                         testing::Values(std::tuple{LayoutMode::Normal, 0xFFFFFF},
                                         std::tuple{LayoutMode::SmallScreen, 0x0000FF},
                                         std::tuple{LayoutMode::SingleColumn, 0x0000FF}));

// Fitted to a narrow view, a layout of fixed widths keeps its proportions: a block made narrower than its width
// narrows the blocks of fixed width inside it in the same ratio, so that columns side by side stay side by side.
class FitToViewTest : public PageTest {};

TEST_F(FitToViewTest, AFixedLayoutKeepsTheProportionsOfItsColumns) {
  for (const LayoutMode mode : {LayoutMode::Compact, LayoutMode::FitToWidth}) {
    SCOPED_TRACE(static_cast<int>(mode));
    OpenNewTab({240, 320});
    GetTab().SetLayoutMode(mode);
    LoadHtml(
        "<body style='margin: 0'><div style='width: 480px'><div id=a style='float: left; width: 160px; height: 5px'>"
        "</div><div id=b style='float: left; width: 320px; height: 5px'></div></div>"
        "<div style='width: 480px'><div style='width: 960px'><div id=c style='width: 240px; height: 5px'>");
    EXPECT_EQ(RectOf("a"), (Rect{0, 0, 80, 5}));
    EXPECT_EQ(RectOf("b"), (Rect{80, 0, 160, 5}));
    // Each level keeps the ratio of the one around it.
    EXPECT_EQ(RectOf("c").width, 60);
  }
}

// Lines made narrower make a box taller, so its maximum height gives way and nothing after it runs over it; its
// minimum height still holds.
TEST_F(FitToViewTest, ABoxGrowsPastItsMaximumHeight) {
  for (const LayoutMode mode : {LayoutMode::Compact, LayoutMode::FitToWidth}) {
    SCOPED_TRACE(static_cast<int>(mode));
    OpenNewTab({240, 320});
    GetTab().SetLayoutMode(mode);
    LoadHtml(
        "<body style='margin: 0'><div style='max-height: 20px'><div style='height: 50px'></div></div>"
        "<div id=b style='min-height: 30px; max-height: 10px'></div>");
    EXPECT_EQ(RectOf("b"), (Rect{0, 50, 240, 30}));
  }
}

/// With paragraphs held to the screen's width, a desktop page that is wider than the view still wraps its text
/// where it can be read without scrolling sideways: 95 percent of an 800-pixel view.
class ParagraphWidthTest : public PageTest {
 protected:
  Rect TextIn(const std::string& block) {
    GetTab().SetLimitParagraphWidth(true);
    std::string words;
    for (int word = 0; word < 120; ++word) words += "word ";
    LoadHtml("<body style='margin: 0'><div style='width: 2000px'>" + block + "<span id=t>" + words + "</span>");
    return RectOf("t");
  }
};

TEST_F(ParagraphWidthTest, LinesOfTextKeepToTheScreensWidth) {
  const Rect plain = TextIn("<p>");
  EXPECT_LE(plain.width, 760);
  EXPECT_GT(plain.width, 700);
  EXPECT_EQ(plain.x, 0);
  const Rect right = TextIn("<p style='text-align: right'>");
  EXPECT_LE(right.width, 760);
  EXPECT_EQ(right.Right(), 2000);
  // Headings set large, and the items of a list, take the width they are given.
  EXPECT_GT(TextIn("<p style='line-height: 40px'>").width, 760);
  EXPECT_GT(TextIn("<ul><li>").width, 760);
}

}  // namespace
}  // namespace torvi
