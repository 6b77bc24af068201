#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browsing/documents/document_pages.h"
#include "browsing/frames_document.h"
#include "prefs/input/input_action.h"
#include "prefs/prefs_manager.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// Pages of a view 200 pixels high, in which the lines of paragraphs are 20 pixels high. The small-screen mode
/// prefers the projection medium, and a page with style for that medium is shown in it.
class PaginationTest : public PageTest {
 protected:
  void LoadPaged(std::string_view body) {
    OpenNewTab({240, 200});
    GetTab().SetLayoutMode(LayoutMode::SmallScreen);
    ASSERT_EQ(PrefsManager::Get().WritePreferenceByName("RM1", "mrm", u"4"), STATUS_OK);
    LoadHtml(std::string(kStyle) + std::string(body));
    ASSERT_TRUE(Doc().GetDisplayMode().GetMode().IsPagedMedia());
    ASSERT_EQ(Doc().GetViewHeight(), 200);
  }
  DocumentPages& Pages() const { return Doc().GetPages(); }
  int PageTop(int number) const {
    const LayoutPage* page = Pages().GetByNumber(number);
    return page ? page->top : -1;
  }

  /// A paragraph of `count` lines, each a span with the id `prefix` and its number from 1.
  static std::string Lines(int count, std::string_view style = "", std::string_view prefix = "l") {
    std::string markup = "<p style='" + std::string(style) + "'>";
    for (int line = 1; line <= count; ++line) {
      markup += "<span id=" + std::string(prefix) + std::to_string(line) + ">line</span>";
      if (line < count) markup += "<br>";
    }
    return markup + "</p>";
  }
  std::vector<int> LineTops(int count, std::string_view prefix = "l") {
    std::vector<int> tops;
    for (int line = 1; line <= count; ++line) tops.push_back(RectOf(std::string(prefix) + std::to_string(line)).y);
    return tops;
  }

  static constexpr std::string_view kStyle =
      "<style>@media projection { body { margin: 0 } p { margin: 0; line-height: 20px }"
      " p span { display: inline-block; vertical-align: top; width: 30px; height: 20px } }</style>";
};

TEST_F(PaginationTest, AForcedBreakStartsTheNextPage) {
  LoadPaged("<div style='height: 30px'></div><div id=b style='page-break-before: always; height: 10px'></div>");
  EXPECT_EQ(Pages().Count(), 2);
  EXPECT_EQ(RectOf("b").y, 200);
  EXPECT_EQ(PageTop(2), 200);

  // Pages are the document's, wherever the root's margin puts its content.
  LoadPaged(
      "<style>html { margin-top: 30px }</style><div style='height: 30px'></div>"
      "<div id=b style='page-break-before: always; height: 10px'></div>" +
      Lines(12));
  EXPECT_EQ(RectOf("b").y, 200);
  EXPECT_EQ(LineTops(10).back(), 400);
}

// The line that would cross the bottom of the page starts the next one, and the rest follow it.
TEST_F(PaginationTest, AParagraphIsSplitBetweenLinesAtThePageBottom) {
  LoadPaged("<div style='height: 150px'></div>" + Lines(5));
  EXPECT_EQ(LineTops(5), (std::vector<int>{150, 170, 200, 220, 240}));
  EXPECT_EQ(Pages().Count(), 2);
  EXPECT_EQ(PageTop(2), 200);
}

TEST_F(PaginationTest, OrphansAndWidowsMoveTheBreakUp) {
  struct Case {
    std::string_view style;
    int above;
    std::vector<int> tops;
  };
  const Case cases[] = {
      // One line would stay behind: the paragraph starts the next page.
      {"", 170, {200, 220, 240, 260, 280}},
      {"orphans: 1", 170, {170, 200, 220, 240, 260}},
      // One line would go on alone: the line before goes with it.
      {"", 110, {110, 130, 150, 200, 220}},
      {"widows: 1", 110, {110, 130, 150, 170, 200}},
      {"widows: 3", 110, {110, 130, 200, 220, 240}},
      // Three lines cannot go on with three before them: the break stays where it was.
      {"orphans: 3; widows: 3", 110, {110, 130, 150, 170, 200}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(std::string(each.style) + " below " + std::to_string(each.above));
    LoadPaged("<div style='height: " + std::to_string(each.above) + "px'></div>" + Lines(5, each.style));
    EXPECT_EQ(LineTops(5), each.tops);
  }
}

TEST_F(PaginationTest, ABlockThatMayNotBreakMovesWhole) {
  LoadPaged("<div style='height: 150px'></div><div id=kept style='page-break-inside: avoid'>" + Lines(3) + "</div>" +
            Lines(2, "", "after"));
  EXPECT_EQ(RectOf("kept").y, 200);
  EXPECT_EQ(LineTops(3), (std::vector<int>{200, 220, 240}));
  EXPECT_EQ(LineTops(2, "after"), (std::vector<int>{260, 280}));

  // Taller than a page, it breaks where it must.
  LoadPaged("<div style='height: 150px'></div><div style='page-break-inside: avoid'>" + Lines(12) + "</div>");
  EXPECT_EQ(LineTops(4), (std::vector<int>{150, 170, 200, 220}));

  // What lays out by itself cannot break at all.
  LoadPaged("<div style='height: 150px'></div><div id=box style='overflow: hidden; height: 100px'></div>" + Lines(1));
  EXPECT_EQ(RectOf("box").y, 200);
  EXPECT_EQ(LineTops(1), (std::vector<int>{300}));
}

TEST_F(PaginationTest, ABreakToALeftOrRightPageMayLeaveAPageEmpty) {
  // The first page is a left page.
  for (const auto& [kind, page] : {std::pair{"left", 3}, std::pair{"right", 2}, std::pair{"always", 2}}) {
    SCOPED_TRACE(kind);
    LoadPaged(std::string("<div style='height: 30px; page-break-after: ") + kind + "'></div><div id=b>x</div>");
    EXPECT_EQ(Pages().Count(), page);
    EXPECT_EQ(RectOf("b").y, PageTop(page));
  }
}

// A page that would end between two blocks that must stay together ends before the first of them.
TEST_F(PaginationTest, BlocksThatAvoidABreakBetweenThemGoOnTogether) {
  for (const auto& [after, before] : {std::pair{"avoid", "auto"}, std::pair{"auto", "avoid"}}) {
    SCOPED_TRACE(std::string(after) + " " + before);
    for (const int height : {70, 60}) {
      SCOPED_TRACE(height);
      LoadPaged("<div style='height: 120px'></div><h1 id=heading style='margin: 0; height: " + std::to_string(height) +
                "px; page-break-after: " + after + "'></h1>" + Lines(2, std::string("page-break-before: ") + before));
      EXPECT_EQ(RectOf("heading").y, 200);
      EXPECT_EQ(LineTops(2)[0], 200 + height);
    }
  }
  // Nothing else to go with, the paragraph breaks as it must.
  LoadPaged("<div style='height: 190px; page-break-after: avoid'></div>" + Lines(2));
  EXPECT_EQ(LineTops(2), (std::vector<int>{200, 220}));
}

TEST_F(PaginationTest, AFloatThatWouldCrossThePageBottomGoesToTheNextPage) {
  LoadPaged("<div style='height: 150px'></div><div id=float style='float: left; width: 50px; height: 100px'></div>" +
            Lines(4));
  EXPECT_EQ(RectOf("float").y, 200);
  EXPECT_EQ(RectOf("l1").x, 0);
  EXPECT_EQ(RectOf("l3").x, 50);
  // Taller than a page, it stays where it is.
  LoadPaged("<div style='height: 150px'></div><div id=float style='float: left; width: 50px; height: 250px'></div>");
  EXPECT_EQ(RectOf("float").y, 150);
}

// A page's step turns to the top of the next page, wherever content made it start.
TEST_F(PaginationTest, AStepOfAPageTurnsToTheNextPage) {
  LoadPaged("<div style='height: 150px'></div>" + Lines(10));
  ASSERT_EQ(Pages().Count(), 2);
  ASSERT_TRUE(Doc().GetViewPosition().ScrollByUnit(Action::PageDown, 1));
  EXPECT_EQ(Doc().GetScrollY(), 200);
  ASSERT_TRUE(Doc().GetViewPosition().ScrollByUnit(Action::PageUp, 1));
  EXPECT_EQ(Doc().GetScrollY(), 0);
}

// Pages are as high as the view is, and follow its height when it changes, the view staying on the page that held
// its top line and showing it from the line below the page's top.
TEST_F(PaginationTest, PagesFollowAChangeOfTheViewHeight) {
  LoadPaged(Lines(30));
  ASSERT_EQ(PageTop(2), 200);
  ASSERT_TRUE(Doc().GetViewPosition().ScrollByUnit(Action::PageDown, 1));
  ASSERT_EQ(Doc().GetScrollY(), 200);

  Tab().Resize({240, 260});
  Settle();
  EXPECT_EQ(Doc().GetViewHeight(), 260);
  EXPECT_EQ(PageTop(2), 260);
  EXPECT_EQ(PageTop(3), 520);
  EXPECT_EQ(LineTops(14).back(), 260);
  EXPECT_EQ(Doc().GetScrollY(), 261);

  Tab().Resize({240, 160});
  Settle();
  EXPECT_EQ(PageTop(2), 160);
  EXPECT_EQ(Doc().GetScrollY(), 161);

  // The top line decides, though the view shows more of the next page.
  Doc().GetViewPosition().SetScrollY(130);
  Tab().Resize({240, 200});
  Settle();
  EXPECT_EQ(PageTop(2), 200);
  EXPECT_EQ(Doc().GetScrollY(), 1);

  // So does the engine's scroll position where the screen shows only a part of what the engine painted.
  struct ShownPart final : PlatformView {
    bool OfferScroll(Point) override { return false; }
    Rect VisibleRect() const override { return {0, 180, 240, 200}; }
    void OnPositionChanged() override {}
  } shown_part;
  Doc().GetViewPosition().SetScrollY(0);
  Tab().View().SetPlatformView(&shown_part);
  Tab().Resize({240, 220});
  Settle();
  Tab().View().SetPlatformView(nullptr);
  EXPECT_EQ(PageTop(2), 220);
  EXPECT_EQ(Doc().GetScrollY(), 1);
}

// A box placed against the view is placed against the page that it stands on; a fixed box stays with the view.
TEST_F(PaginationTest, APositionedBoxIsPlacedOnItsOwnPage) {
  LoadPaged(Lines(15) + "<div id=placed style='position: absolute; top: 30px'>x</div>" +
            "<div style='position: relative'><div id=held style='position: absolute; top: 30px'>x</div></div>" +
            "<div id=fixed style='position: fixed; top: 30px'>x</div>");
  EXPECT_EQ(Pages().Count(), 2);
  EXPECT_EQ(RectOf("placed").y, 230);
  EXPECT_EQ(RectOf("held").y, 330);
  EXPECT_EQ(RectOf("fixed").y, 30);
  EXPECT_EQ(Pages().GetCurrentPageTop(), 200);
}

// An inline frame's document has no pages of its own: it is laid into those of the page around it, where its frame
// lies on them, and laid out anew when they change.
TEST_F(PaginationTest, AnInlineFrameIsLaidIntoThePagesAroundIt) {
  AddFile("inner.html",
          "<style>body { margin: 0 } p { margin: 0; line-height: 20px }"
          " p span { display: inline-block; vertical-align: top; width: 30px; height: 20px }</style>" +
              Lines(15) + "<div id=forced style='page-break-before: always; height: 10px'></div>");
  LoadPaged(
      "<div style='height: 10px'></div>"
      "<iframe src=inner.html style='display: block; border: 0; width: 200px; height: 600px'></iframe>");
  std::vector<int> tops = LineTops(15);
  EXPECT_EQ(tops[8], 160);
  EXPECT_EQ(tops[9], 190);
  EXPECT_EQ(tops[14], 290);
  EXPECT_EQ(RectOf("forced").y, 390);
  EXPECT_EQ(Pages().Count(), 3);

  Tab().Resize({240, 260});
  Settle();
  tops = LineTops(15);
  EXPECT_EQ(tops[9], 180);
  EXPECT_EQ(tops[12], 250);
  EXPECT_EQ(RectOf("forced").y, 510);
}

// Making a point of another page visible shows that page at once, before anything else runs.
TEST_F(PaginationTest, MakingAPointVisibleShowsItsPageAtOnce) {
  LoadPaged(Lines(10) + Lines(10, "background: #f00", "r"));
  ASSERT_EQ(PageTop(2), 200);
  ASSERT_EQ(PixelAt({100, 10}), 0xFFFFFFu);
  Doc().GetViewPosition().ScrollIntoView(0, 250);
  EXPECT_EQ(Doc().GetScrollY(), 200);
  EXPECT_EQ(Tab().Screen().Surface().GetPixel({100, 10}) & 0xFFFFFF, 0xFF0000u);
}

}  // namespace
}  // namespace torvi
