#include "prefs/collections/display_prefs.h"
#include "support/engine/page_test.h"
#include "support/engine/test_page.h"

namespace torvi {

void PrintTo(const Rect& rect, std::ostream* out) {
  *out << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
}

namespace {

/// `i` is a word of 30 by 10 pixels whatever the fonts, and lines are only as high as what is on them.
constexpr std::string_view kPrologue =
    "<!DOCTYPE html><style>body, p { margin: 0; font-size: 0; line-height: 0 } "
    "i { display: inline-block; width: 30px; height: 10px } p { word-spacing: 5px }"
    ".l { float: left; width: 100px; height: 50px } .r { float: right; width: 100px; height: 50px }"
    ".a { position: absolute } .h { height: 10px }</style>";

struct Case {
  std::string_view markup;
  Rect rect;
};

class GeometryTest : public TestPageTest {
 protected:
  static void Check(std::initializer_list<Case> cases) {
    for (const auto& [markup, rect] : cases) {
      TestPage page(std::string(kPrologue) + std::string(markup));
      EXPECT_EQ(page.RectOf("t"), rect) << markup;
    }
  }
};

TEST_F(GeometryTest, WidthsAndHeights) {
  Check({
      {"<div id=t class=h style='width: 200px; margin: auto'>", {100, 0, 200, 10}},
      {"<div id=t style='width: 120px; padding: 10px'>", {0, 0, 140, 20}},
      {"<div id=t style='width: 120px; padding: 10px; box-sizing: border-box'>", {0, 0, 120, 20}},
      {"<div id=t class=h style='width: 50%; min-width: 250px; max-width: 100px'>", {0, 0, 250, 10}},
      {"<div dir=rtl><div id=t class=h style='width: 100px; margin: 0 20px'>", {280, 0, 100, 10}},
      {"<div style='height: 201px'><div id=t style='height: 50%'>", {0, 0, 400, 100}},
      {"<div><div id=t style='height: 50%'>", {0, 0, 400, 0}},
      {"<div id=t class=h style='width: 1000000px'>", {0, 0, 32767, 10}},
      {"<p id=t style='float: left'><i></i> <i></i></p>", {0, 0, 65, 10}},
  });
}

TEST_F(GeometryTest, MarginsCollapse) {
  Check({
      {"<p class=h style='margin-bottom: 20px'><p style='margin: 30px 0 -5px'><p id=t class=h>", {0, 35, 400, 10}},
      {"<div id=t style='margin-top: 5px'><p class=h style='margin: 20px 0'></div>", {0, 20, 400, 10}},
      {"<div id=t style='border-bottom: 1px solid'><p class=h style='margin: 20px 0'></div>", {0, 20, 400, 31}},
      {"<div id=t style='overflow: hidden'><p class=h style='margin: 20px 0'></div>", {0, 0, 400, 50}},
      {"<div><p id=t class=l></p><p class=h style='margin-top: 20px'></div>", {0, 20, 100, 50}},
      {"<span><p id=t class=h style='margin-top: 20px'></p></span>", {0, 20, 400, 10}},
  });
}

TEST_F(GeometryTest, FloatsAndClearance) {
  Check({
      {"<p class=l></p><p class=r></p><p><i id=t></i>", {100, 0, 30, 10}},
      {"<p class=l></p><p><i id=t style='width: 350px'></i>", {0, 50, 350, 10}},
      {"<p><i></i><b id=t class=l></b>", {0, 0, 100, 50}},
      {"<p><i style='width: 350px'></i><b id=t class=l></b>", {0, 10, 100, 50}},
      {"<p class=l></p><p id=t class=h style='clear: left; margin-top: 20px'>", {0, 50, 400, 10}},
      {"<p class=l></p><p id=t class=h style='clear: right'>", {0, 0, 400, 10}},
      {"<div id=t><p class=l></p><p style='clear: both'></div>", {0, 0, 400, 50}},
      // A box that keeps clear of floats has their room less its margins, which count from the floats' edges.
      {"<p class=l></p><p id=t class=h style='overflow: hidden; margin-left: 20px'>", {120, 0, 280, 10}},
      {"<p class=r></p><p id=t class=h style='overflow: hidden; margin: 0 10px'>", {10, 0, 280, 10}},
      {"<p class=l></p><p><br clear=all><i id=t></i>", {0, 50, 30, 10}},
      // A line break's own clear attribute holds over the style's clear; without one the style's is used.
      {"<style>br { clear: left }</style><p class=l></p><p class=r style='height: 80px'></p><p><br clear=right>"
       "<i id=t></i>",
       {0, 80, 30, 10}},
      {"<style>br { clear: left }</style><p class=l></p><p class=r style='height: 80px'></p><p><br><i id=t></i>",
       {0, 50, 30, 10}},
  });
}

TEST_F(GeometryTest, Lines) {
  Check({
      {"<p style='width: 80px'><i></i> <i></i> <i id=t></i>", {0, 10, 30, 10}},
      {"<p style='width: 80px; white-space: nowrap'><i></i> <i></i> <i id=t></i>", {70, 0, 30, 10}},
      {"<p style='width: 112px; text-align: justify'><i></i> <i id=t></i> <i></i> <i></i>", {41, 0, 30, 10}},
      {"<p style='text-align: right'><i id=t></i> </p>", {370, 0, 30, 10}},
      {"<p style='text-indent: 10%'><i id=t></i>", {40, 0, 30, 10}},
      {"<p><b style='margin: 3px; padding: 4px'><i></i></b><i id=t></i>", {44, 0, 30, 10}},
      {"<p><i style='height: 40px'></i><i id=t></i>", {30, 30, 30, 10}},
      {"<p><i style='height: 40px'></i><i id=t style='vertical-align: top'></i>", {30, 0, 30, 10}},
      {"<p dir=rtl><i></i> <i id=t></i>", {335, 0, 30, 10}},
      // Subscripts and superscripts move by half the font size; a middle box centres a third of it above the baseline.
      {"<p style='font-size: 30px'><i style='height: 40px'></i><i id=t style='vertical-align: sub'></i>",
       {30, 45, 30, 10}},
      {"<p style='font-size: 30px'><i style='height: 40px'></i><i id=t style='vertical-align: super'></i>",
       {30, 15, 30, 10}},
      {"<p style='font-size: 30px'><i style='height: 40px'></i><i id=t style='vertical-align: middle'></i>",
       {30, 25, 30, 10}},
      {"<p><bdo dir=rtl><i id=t></i><i></i></bdo><i></i>", {30, 0, 30, 10}},
      {"<div style='display: run-in'><i></i></div><p><i id=t></i>", {30, 0, 30, 10}},
      // A compact box starts the block after it, like a run-in box, and stays a block of its own without one.
      {"<div style='display: compact'><i></i></div><p><i id=t></i>", {30, 0, 30, 10}},
      {"<div style='display: compact'><i></i></div><div style='display: compact'><i id=t></i></div>", {0, 10, 30, 10}},
  });
}

TEST_F(GeometryTest, Positioning) {
  Check({
      {"<p class=h></p><p id=t class=a><i></i>", {0, 10, 30, 10}},
      {"<p><i></i><i id=t class=a></i>", {30, 0, 30, 10}},
      {"<p id=t style='position: fixed; bottom: 0; right: 5px; width: 9px; height: 40px'>", {386, 260, 9, 40}},
      {"<p id=t class=a style='left: 0; right: 0; width: 101px; height: 1px; margin: auto'>", {149, 0, 101, 1}},
      {"<div style='position: relative; left: 7px; border: 2px solid; height: 50px'>"
       "<p id=t class=a style='left: 0; right: 50%; top: 10px; bottom: 0'>",
       {9, 12, 198, 40}},
      {"<p><i></i><b style='position: relative; top: 3px'><i id=t></i></b>", {30, 3, 30, 10}},
  });
}

// Pages without a doctype place what stands in a positioned body's flow vertically against the view, and across
// against the body; a positioned block inside the body, and a standards-mode page, keep the body's own block.
TEST_F(GeometryTest, QuirksModePlacesBoxesInAPositionedBodyAgainstTheView) {
  const struct {
    std::string_view doctype, markup;
    Rect rect;
  } kCases[] = {
      {"", "<div id=t style='position: absolute; left: 10px; top: 10px; width: 5px; height: 5px'>", {60, 10, 5, 5}},
      {"", "<div id=t style='position: absolute; left: 0; bottom: 10px; width: 5px; height: 5px'>", {50, 285, 5, 5}},
      {"<!DOCTYPE html>",
       "<div id=t style='position: absolute; left: 10px; top: 10px; width: 5px; height: 5px'>",
       {60, 60, 5, 5}},
      {"",
       "<div style='position: relative'><div id=t style='position: absolute; top: 0; width: 5px; height: 5px'>",
       {50, 50, 5, 5}},
  };
  for (const auto& [doctype, markup, rect] : kCases) {
    TestPage page(std::string(doctype) + "<body style='position: relative; margin: 50px'>" + std::string(markup));
    EXPECT_EQ(page.RectOf("t"), rect) << doctype << markup;
  }
}

TEST_F(GeometryTest, ShrinkToFitWidths) {
  Check({
      // A child's share must hold its content: 50 px at 50 % needs 100 px, 60 px at 25 % needs 240 px, and the rest
      // holds its margins and, unless the share counts them, its borders and padding; a full share asks nothing more.
      {"<div id=t style='float: left'><p style='width: 50%'><i style='width: 50px'></i></div>", {0, 0, 100, 10}},
      {"<div id=t style='float: left'><p style='width: 25%'><i style='width: 60px'></i></div>", {0, 0, 240, 10}},
      {"<div id=t style='float: left'><p style='width: 99%'><i style='width: 50px'></i></div>", {0, 0, 51, 10}},
      {"<div id=t style='float: left'><p style='width: 80%; margin-left: 30px'><i style='width: 40px'></i></div>",
       {0, 0, 150, 10}},
      {"<div id=t style='float: left'><p style='width: 50%; padding: 0 10px'><i style='width: 20px'></i></div>",
       {0, 0, 40, 10}},
      {"<div id=t style='float: left'><p style='width: 50%; padding: 0 10px; box-sizing: border-box'>"
       "<i style='width: 20px'></i></div>",
       {0, 0, 80, 10}},
      {"<div id=t style='float: left'><p style='width: 100%'><i style='width: 50px'></i></div>", {0, 0, 50, 10}},
      {"<div id=t style='float: left'><p style='width: 150%'><i style='width: 50px'></i></div>", {0, 0, 50, 10}},
      // A first line's indent is room that its first word needs too, but a hanging indent makes no word narrower.
      {"<table id=t style='width: 1px; border-spacing: 0'><td style='padding: 0'><p style='text-indent: 20px'>"
       "<i></i> <i></i>",
       {0, 0, 50, 20}},
      {"<table id=t style='width: 1px; border-spacing: 0'><td style='padding: 0'><p style='text-indent: -20px'>"
       "<i style='width: 50px'></i> <i></i>",
       {0, 0, 50, 20}},
      // A marquee across the line is as wide as what it moves; one that moves up and down fills the line.
      {"<p id=t style='display: -wap-marquee'><i></i> <i></i></p>", {0, 0, 65, 10}},
      {"<p id=t style='display: -wap-marquee; width: 100px'><i></i> <i></i></p>", {0, 0, 100, 10}},
      {"<p id=t style='display: -wap-marquee; -wap-marquee-dir: up'><i></i> <i></i></p>", {0, 0, 400, 10}},
  });
}

// Text that wraps may break straight after an element that does not, as old pages that keep a few words together
// expect; inside such an element, and between words that run on without one, it may not.
TEST_F(GeometryTest, TextMayBreakAfterAnElementThatDoesNotWrap) {
  const auto starts_second_line = [](std::string_view markup) {
    TestPage page(std::string(kPrologue) + "<p style='width: 60px; font-size: 16px; line-height: 20px'>" +
                  std::string(markup));
    return page.RectOf("t").y >= 20;
  };
  EXPECT_TRUE(starts_second_line("<span style='white-space: nowrap'>aaaa bb</span><span id=t>cccc</span>"));
  EXPECT_TRUE(starts_second_line("<nobr>aaaa bb</nobr><span id=t>cccc</span>"));
  EXPECT_FALSE(starts_second_line("<span style='white-space: nowrap'>aaaa bb<span id=t>cccc</span></span>"));
  EXPECT_FALSE(starts_second_line("<span>aaaa</span><span id=t>cccc</span>"));
}

// A long preformatted text is laid out in pieces between its forced breaks, and nothing of it is lost: all 6002
// lines of 15 pixels count, and the widest line, far down, still sizes a float.
TEST_F(GeometryTest, ALongPreformattedTextKeepsEveryLine) {
  std::string lines;
  for (int line = 0; line < 6000; ++line) lines += "<i></i><i></i>\n";
  lines += "<i></i><i></i><i></i><i></i><i></i>\n<i></i>";
  Check({
      {"<pre id=t style='margin: 0; font-size: 0; line-height: 10px'>" + lines + "</pre>", {0, 0, 400, 90030}},
      {"<pre id=t style='margin: 0; font-size: 0; line-height: 10px; float: left'>" + lines + "</pre>",
       {0, 0, 150, 90030}},
  });
}

// Tab stops lie every 8 average character widths of the font, the width of "x", which in most fonts is not that of a
// space; the widths a float is sized by count the same stops as its lines.
TEST_F(GeometryTest, TabStopsLieEveryEightAverageCharacterWidths) {
  TestPage page(std::string(kPrologue) +
                "<pre id=p style='margin: 0; font: 16px sans-serif; float: left'><span id=x>xxxxxxxx</span>\n"
                "<span id=s>        </span>\n\t<i id=t></i>\nx\t<i id=u></i>\n</pre>");
  const int stop = page.RectOf("x").width;
  ASSERT_NE(stop, page.RectOf("s").width);
  EXPECT_EQ(page.RectOf("t").x, stop);
  EXPECT_EQ(page.RectOf("u").x, stop);
  EXPECT_EQ(page.RectOf("p").width, stop + 30);
}

// A root that may grow to fit its content widens to hold a box placed at a fixed left edge with a fixed width, its
// left padding included; a box placed from the right, or one that shrinks to fit, leaves the root as wide as the view.
class FlexibleRootTest : public PageTest {};

TEST_F(FlexibleRootTest, WidensForBoxesAtAFixedLeftWithAFixedWidth) {
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::FlexRootMaxWidth, 2000), STATUS_OK);
  OpenNewTab({800, 600});
  const struct {
    std::string_view style;
    int root_width;
  } kCases[] = {
      {"left: 700px; width: 300px; padding-left: 20px", 1020},
      {"right: 700px; width: 300px", 800},
      {"left: 700px", 800},
  };
  for (const auto& [style, root_width] : kCases) {
    LoadHtml("<!DOCTYPE html><body style='margin: 0'><div id=flow></div><div style='position: absolute; top: 0; " +
             std::string(style) + "'>x</div>");
    EXPECT_EQ(RectOf("flow").width, root_width) << style;
  }
}

// The least width that the user gives a growing root holds instead of the view's, narrower or wider.
TEST_F(FlexibleRootTest, TakesTheLeastWidthThatTheUserGivesIt) {
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::FlexRootMaxWidth, 2000), STATUS_OK);
  OpenNewTab({800, 600});
  for (const int least : {300, 1200}) {
    ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::FlexRootMinWidth, least), STATUS_OK);
    LoadHtml("<!DOCTYPE html><body style='margin: 0'><div id=flow>x</div>");
    EXPECT_EQ(RectOf("flow").width, least);
  }
}

// A box inside other absolutely positioned boxes adds their left edges to its own; one at its static place also adds
// the margins, borders and paddings of the blocks that it stands in.
TEST_F(FlexibleRootTest, CountsTheLeftEdgesOfWhatHoldsTheBox) {
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::FlexRootMaxWidth, 2000), STATUS_OK);
  OpenNewTab({800, 600});
  const struct {
    std::string_view markup;
    int root_width;
  } kCases[] = {
      {"<div style='position: absolute; top: 0; left: 100px; border-left: 5px solid; padding-left: 10px'>"
       "<div style='position: absolute; left: 700px; width: 300px'>x</div></div>",
       1115},
      {"<div style='margin-left: 150px; padding-left: 10px'>"
       "<div style='position: absolute; width: 900px; margin-left: 20px'>x</div></div>",
       1080},
      {"<div style='position: relative; left: 40px; margin-left: 150px'>"
       "<div style='position: absolute; left: 700px; width: 200px'>x</div></div>",
       900},
  };
  for (const auto& [markup, root_width] : kCases) {
    LoadHtml("<!DOCTYPE html><body style='margin: 0'><div id=flow></div>" + std::string(markup));
    EXPECT_EQ(RectOf("flow").width, root_width) << markup;
  }
}

}  // namespace
}  // namespace torvi
