#include <array>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// `i` is a word of 30 by 10 pixels whatever the fonts.
constexpr std::string_view kPrologue =
    "<!DOCTYPE html><style>body { margin: 0; font-size: 0; line-height: 0 } table { border-spacing: 0 }"
    "td { padding: 0 } i { display: inline-block; width: 30px; height: 10px } .tall { height: 40px }"
    ".c { border-collapse: collapse }</style>";

constexpr uint32_t kRed = 0xFF0000, kLime = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

class TableTest : public PageTest {
 protected:
  struct Case {
    std::string_view markup;
    Rect rect;
  };

  void Load(std::string_view markup) { LoadHtml(std::string(kPrologue) + std::string(markup)); }

  void Check(std::initializer_list<Case> cases) {
    for (const auto& [markup, expected] : cases) {
      Load(markup);
      const Rect rect = RectOf("t");
      EXPECT_TRUE(rect == expected) << markup << ": " << rect.x << "," << rect.y << " " << rect.width << "x"
                                    << rect.height;
    }
  }
};

// A row is measured across all that the table's borders and padding enclose, the spacing at its ends included.
TEST_F(TableTest, ARowIsAsWideAsItsTable) {
  Check({
      {"<table style='border-spacing: 2px 3px; border: 1px solid; padding: 4px'><tr id=t><td><i></i><td><i></i>",
       {5, 8, 66, 10}},
  });
}

TEST_F(TableTest, SizesColumns) {
  Check({
      {"<table id=t style='border-spacing: 2px 3px; border: 1px solid'><td><i></i><td><i></i>", {0, 0, 68, 18}},
      {"<table id=t width=10><td><i></i><td><i></i>", {0, 0, 60, 10}},
      {"<table id=t><td width=25%><i></i><td><i></i>", {0, 0, 120, 10}},
      {"<table width=200><col width=50><td><i></i><td id=t><i></i>", {50, 0, 150, 10}},
      {"<table><tr><td colspan=9><i style='width: 100px'></i><tr><td><i></i><td id=t><i></i>", {50, 10, 50, 10}},
      {"<table width=100 style='table-layout: fixed'><tr><td colspan=3 width=100><tr><td><td><td id=t><i></i><i></i>",
       {66, 0, 34, 20}},
      {"<table dir=rtl><td id=t><i></i><td><i style='width: 50px'></i>", {50, 0, 30, 10}},
      {"<table><caption><i style='width: 90px'></i></caption><td id=t><i></i>", {0, 10, 90, 10}},
      // No table width is wide enough to give a column of 0 % its content, so the table takes all the room there is.
      {"<table id=t><td style='width: 0%'><i></i><td><i></i>", {0, 0, 800, 10}},
      {"<table><td style='width: 0%'><i></i><td id=t><i></i>", {30, 0, 770, 10}},
      {"<table id=t width=50><col span=9000><td colspan=99999999 rowspan=99999999><i></i>", {0, 0, 50, 10}},
      // A cell that may not wrap keeps the width that it asks for; any other wraps to its words.
      {"<table width=1><td id=t nowrap width=100><i></i> <i></i>", {0, 0, 100, 10}},
      {"<table width=1><td id=t width=100><i></i> <i></i>", {0, 0, 30, 20}},
  });
}

TEST_F(TableTest, SizesRowsAndAlignsCells) {
  Check({
      {"<table><tr><td rowspan=0><i class=tall></i><td><i></i><tr><td id=t><i></i>", {30, 10, 30, 30}},
      {"<table><td><i class=tall></i><td><i id=t></i>", {30, 15, 30, 10}},
      {"<table><td><i class=tall></i><td valign=bottom><i id=t></i>", {30, 30, 30, 10}},
      {"<table><tr valign=baseline><td><i class=tall></i><br><i></i><td><i id=t></i>", {30, 30, 30, 10}},
      {"<table><tfoot><tr><td><i></i><tbody><tr><td id=t><i></i><thead><tr><td class=tall>", {0, 40, 30, 10}},
      {"<table><caption id=t align=bottom><i></i></caption><td class=tall>", {0, 40, 30, 10}},
      {"<table height=100><tr height=20><td><tr><td><div id=t style='width: 5px; height: 50%'>", {0, 40, 5, 40}},
      {"<p style='display: table-cell; height: 25px'></p><p id=t style='display: table-cell'><i></i>", {0, 0, 30, 25}},
      // A cell without lines has its baseline at the bottom of its content box, which its height sets; it gives the
      // row its baseline only when no other cell has lines.
      {"<table><tr valign=baseline><td style='height: 40px'><td><i id=t></i>", {0, 0, 30, 10}},
      {"<div style='display: inline-table'><div style='display: table-cell; height: 40px'></div></div><i id=t></i>",
       {0, 30, 30, 10}},
  });
}

TEST_F(TableTest, CollapsesBorders) {
  Check({
      {"<table class=c><td style='border: 3px solid'><i></i><td><i id=t></i>", {36, 2, 30, 10}},
      {"<table class=c id=t style='border: hidden; padding: 9px'><td style='border: 4px solid'><i></i>",
       {0, 0, 30, 10}},
  });
  Load(
      "<table class=c style='border: 2px solid blue'><tr><td style='border: 2px solid red'><i></i>"
      "<td style='border-left: 4px solid lime'><i></i><tr><td colspan=2><i></i>");
  EXPECT_EQ(PixelAt({0, 6}), kRed);
  EXPECT_EQ(CountPixels({0, 6, 100, 1}, kLime), 4);
  EXPECT_EQ(CountPixels({0, 20, 100, 1}, kBlue), 4);
  EXPECT_EQ(CountPixels({2, 20, 64, 1}, kWhite), 64);

  // Where borders of one width meet, those of the cell further up and further towards the start cover the joint.
  for (const bool rtl : {false, true}) {
    Load(std::string("<table class=c") + (rtl ? " dir=rtl" : "") +
         "><tr><td style='border: 10px solid blue'><i></i><td style='border: 10px solid red'><i></i>"
         "<tr><td style='border: 10px solid red'><i></i><td style='border: 10px solid red'><i></i>");
    EXPECT_EQ(PixelAt({45, 5}), kBlue) << rtl;
    EXPECT_EQ(PixelAt({45, 25}), kBlue) << rtl;
  }
}

TEST_F(TableTest, CollapsedOutsetAndInsetBordersAreDrawnAsRidgeAndGroove) {
  // Of a collapsed edge, the outer and the inner half show the two shades of a ridge or groove, which a plain outset
  // or inset edge would fill with one.
  for (const std::string_view style : {"outset", "inset"}) {
    Load("<table class=c><td style='border: 8px " + std::string(style) + " rgb(0, 128, 0)'><i></i>");
    EXPECT_NE(PixelAt({20, 1}), PixelAt({20, 6})) << style;
    const uint32_t outer = PixelAt({20, 1}), inner = PixelAt({20, 6});
    Load(std::string("<table class=c><td style='border: 8px ") + (style == "outset" ? "ridge" : "groove") +
         " rgb(0, 128, 0)'><i></i>");
    EXPECT_EQ(PixelAt({20, 1}), outer) << style;
    EXPECT_EQ(PixelAt({20, 6}), inner) << style;
  }
}

TEST_F(TableTest, PaintsLayersBehindCellsOnly) {
  Load(
      "<table style='border-spacing: 4px; background: blue'><caption><i></i></caption><col style='background: red'>"
      "<tr><td><i></i><td><i></i><tr bgcolor=lime><td><i></i><td style='empty-cells: hide'>");
  EXPECT_EQ(PixelAt({10, 5}), kWhite);
  EXPECT_EQ(PixelAt({10, 20}), kRed);
  EXPECT_EQ(PixelAt({45, 20}), kBlue);
  EXPECT_EQ(CountPixels({0, 0, 100, 100}, kLime), 300);
}

// Without a document type a cell shows the background of its row, else its column's, else its column group's, as
// though it were its own; a row group's shows nowhere.
TEST_F(TableTest, InQuirksModeACellTakesTheBackgroundOfItsRowOrColumn) {
  const std::string table =
      "<table><colgroup style='background: red'><col style='background: blue'><col></colgroup>"
      "<tbody style='background: lime'><tr><td><i></i><td><i></i><tr style='background: yellow'><td><i></i>"
      "<td style='background: white'><i></i></tbody></table>";
  const std::string quirks_prologue(kPrologue.substr(std::string_view("<!DOCTYPE html>").size()));
  const struct {
    std::string prologue;
    std::array<uint32_t, 4> cells;
  } kModes[] = {{std::string(kPrologue), {kLime, kLime, 0xFFFF00, kWhite}},
                {quirks_prologue, {kBlue, kRed, 0xFFFF00, kWhite}}};
  for (const auto& [prologue, cells] : kModes) {
    LoadHtml(prologue + table);
    EXPECT_EQ((std::array{PixelAt({15, 5}), PixelAt({45, 5}), PixelAt({15, 15}), PixelAt({45, 15})}), cells)
        << prologue.substr(0, 15);
  }
}

/// A row shorter than the others shows empty cells up to the end of a table with a plain border attribute, but not
/// when the attributes choose which frame or rules to draw.
TEST_F(TableTest, ARowWithTooFewCellsShowsTheMissingOnes) {
  const struct {
    std::string_view attributes;
    bool shows_missing;
  } cases[] = {
      {"border=1", true},
      {"border=0", false},
      {"border=1 frame=box", false},
      {"border=1 rules=rows style='border-collapse: separate'", false},
      {"border=1 style='empty-cells: hide'", false},
  };
  for (const auto& [attributes, shows_missing] : cases) {
    Load("<table " + std::string(attributes) + "><tr><td><i></i><td><i></i><tr><td><i></i></table>");
    // The first row ends at 13, where the top edge of the missing cell below its second cell would be.
    EXPECT_EQ(CountPixels({36, 13, 20, 1}, kWhite) < 20, shows_missing) << attributes;
  }
}

TEST_F(TableTest, NestedPercentHeightsTakeNoExponentialTime) {
  std::string markup = "<table height=300><td>";
  for (int depth = 0; depth < 40; ++depth) markup += "<table height=100%><td height=5>";
  Load(markup + "<div id=t style='width: 5px; height: 100%'>");
  EXPECT_EQ(RectOf("t").height, 300);
}

TEST_F(TableTest, ASmallScreenStacksLayoutTablesButKeepsData) {
  OpenNewTab({240, 320});
  GetTab().SetLayoutMode(LayoutMode::SmallScreen);
  LoadHtml(
      "<table width=900><td id=a>some words that fill a column<td id=b>and then as many in another</table>"
      "<table><tr><td id=c>The first of two long headings<td id=d>And here is the second one"
      "<tr><td>1.5<td>200<tr><td>2.5<td>300</table>");
  EXPECT_GE(RectOf("b").y, RectOf("a").Bottom());
  EXPECT_EQ(RectOf("d").y, RectOf("c").y);
  EXPECT_LE(std::max(RectOf("b").Right(), RectOf("d").Right()), 240);
}

// Where columns may go on over several lines, a row whose cells cannot all be squeezed side by side fills a line with
// as many as fit at their narrowest and puts the rest on the next, at their normal widths when there is room. The mode
// that keeps its columns on one line squeezes them all into it instead.
TEST_F(TableTest, ColumnsThatDoNotFitGoOnOnTheNextLineWhereTheModeAllowsIt) {
  std::string cells;
  const std::string ids = "abcdefghijklmnop";
  for (const char id : ids) cells += std::string("<td style='padding: 0' id=") + id + ">AAAAAAAA";
  const std::string markup =
      "<body style='margin: 0; font: 20px monospace'><table id=t style='border-spacing: 0'><tr>" + cells + "</table>";
  OpenNewTab({180, 320});
  GetTab().SetLayoutMode(LayoutMode::Compact);
  LoadHtml(markup);
  const Rect first = RectOf("a"), last = RectOf("p");
  size_t on_first_line = 0;
  int line = 0;
  while (on_first_line < ids.size() && RectOf(ids.substr(on_first_line, 1)).y == first.y)
    line += RectOf(ids.substr(on_first_line++, 1)).width;
  ASSERT_GT(on_first_line, 1u);
  ASSERT_LT(on_first_line, ids.size());
  EXPECT_EQ(line, RectOf("t").width) << "a full line is filled to its end";
  const Rect wrapped = RectOf(ids.substr(on_first_line, 1));
  EXPECT_EQ(wrapped.x, first.x);
  EXPECT_GE(wrapped.y, first.Bottom());
  EXPECT_EQ(last.y, wrapped.y);
  EXPECT_GT(last.width, first.width) << "with room to spare, the last line has its words whole";

  GetTab().SetLayoutMode(LayoutMode::FitToWidth);
  LoadHtml(markup);
  EXPECT_EQ(RectOf("p").y, RectOf("a").y);
}

TEST_F(TableTest, TheNarrowModesKeepTheShareOfTheColumnThatATableAsksFor) {
  // Tables as wide as what holds them stay so, however little each holds, so that a frame drawn by the background of
  // an outer table does not show beside the narrower ones; a width in pixels still gives way.
  OpenNewTab({240, 320});
  for (const LayoutMode mode : {LayoutMode::SmallScreen, LayoutMode::SingleColumn}) {
    SCOPED_TRACE(static_cast<int>(mode));
    GetTab().SetLayoutMode(mode);
    LoadHtml(
        "<div id=column><table id=short width=100%><td>menu</table>"
        "<table id=long width=100%><td>a longer line of words</table><table id=half width=50%><td>x</table>"
        "<table id=fixed width=900><td>y</table></div>");
    EXPECT_EQ(RectOf("short").width, RectOf("column").width);
    EXPECT_EQ(RectOf("long").width, RectOf("column").width);
    EXPECT_EQ(RectOf("half").width, RectOf("column").width / 2);
    EXPECT_LE(RectOf("fixed").width, 240);
  }
}

}  // namespace
}  // namespace torvi
