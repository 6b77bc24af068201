/*
 * Renders small pages and judges their pixels, either against a second page that should give the
 * same picture by plainer means or by the colour at chosen places. Check takes the pairs: it
 * paints an empty page once, then needs each page to equal its reference and to differ from the
 * empty one. The two border tests near the end read single pixels instead, because they ask where
 * a line runs, at places worked out from the laid-out boxes.
 */
#include <string>

#include "display/skin/skin_manager.h"
#include "support/engine/test_page.h"

namespace torvi {
namespace {

/// Two pages that must look alike, and unlike an empty one.
struct Pair {
  std::string_view page;
  std::string_view reference;
};

class PaintingTest : public TestPageTest {
 protected:
  // Each picture comes from its own temporary page, with a style sheet that the markup can rely
  // on. Red marks what must stay hidden, and "up" pulls a block back by the height of one square,
  // so that it lies exactly over the square before it.
  static std::vector<uint32_t> Picture(std::string_view markup) {
    return TestPage(
               "<!DOCTYPE html><style>body, p { margin: 0 } .s { width: 50px; height: 50px } .g { background: lime }"
               ".r { background: red } .up { margin-top: -50px } .a { position: absolute; top: 0; left: 0 }</style>" +
               std::string(markup))
        .Paint();
  }

  static void Check(std::initializer_list<Pair> pairs) {
    const std::vector<uint32_t> blank = Picture("<p>");
    for (const auto& [page, reference] : pairs) {
      const std::vector<uint32_t> picture = Picture(page);
      // The comparison stands inside EXPECT_TRUE so that a failure names the markup rather than
      // printing pixel values.
      EXPECT_TRUE(picture == Picture(reference)) << page;
      // Without this, a page and a reference that both fail to draw would pass as equal.
      EXPECT_FALSE(picture == blank) << page;
    }
  }
};

constexpr std::string_view kSquare = "<p class='s g'>";

// The red square lies exactly over the lime one and comes later in the markup, so painting in
// source order would show red. In the fifth pair the red square's z-index of 9 counts only inside
// its parent, whose own 1 is below the lime square's 2.
TEST_F(PaintingTest, FollowsThePaintingOrder) {
  Check({
      {"<p class='s g' style='float: left'></p><p class='s r'>", kSquare},
      {"<p><b class='s g' style='display: inline-block; vertical-align: top'></b></p><p class='s r up'>", kSquare},
      {"<p class='s g' style='position: relative'></p><p class='s r up'>", kSquare},
      {"<p class='s g'></p><p class='s r a' style='z-index: -1'>", kSquare},
      {"<p class='s g a' style='z-index: 2'></p><div class=a style='z-index: 1'><p class='s r a' style='z-index: 9'>",
       kSquare},
      {"<b style='position: relative'><b class='s g' style='float: left'></b></b><p class='s r' style='float: left;"
       "margin-left: -50px'>",
       kSquare},
  });
}

// In the second pair the box that clips is not positioned, so it does not contain the absolutely
// placed square and must not cut it to one pixel. In the last, the background of an empty body
// still fills the whole canvas.
TEST_F(PaintingTest, ClipsWhatTheBoxContains) {
  Check({
      {"<div class=s style='overflow: hidden'><p class=g style='position: relative; width: 99px; height: 99px'>",
       kSquare},
      {"<div style='overflow: hidden; height: 1px'><p class='s g a'>", kSquare},
      {"<p class='g a' style='width: 99px; height: 99px; clip: rect(auto, 50px, 50px, auto)'>", kSquare},
      {"<body class=g>", "<p class=g style='height: 300px'>"},
  });
}

// A soft hyphen shows only where the line breaks at it. A word that runs on into a span is still
// one word, so "t" and "wo" give "Two". In the Hebrew pair, 12 reads from left to right but stands
// to the left of the letters it follows.
TEST_F(PaintingTest, SetsText) {
  Check({
      {"<p> a \n <b> </b> b </p>", "<p>a b"},
      {"<p style='white-space: pre-line'>a  b\nc", "<p>a b<br>c"},
      {"<p style='width: 1px'>ab&shy;cd", "<p>ab-<br>cd"},
      {"<p>ab&shy;cd", "<p>abcd"},
      {"<p style='text-transform: capitalize'>one t<span>wo</span> (it's)", "<p>One Two (It's)"},
      {"<p>a <bdo dir=rtl>bc de</bdo> f", "<p>a ed cb f"},
      {"<p>a &#x5D0; &#x5D1; 12 b", "<p><bdo dir=ltr>a 12 &#x5D1; &#x5D0; b"},
      {"<p style='color: red'><b><span style='font-weight: inherit'>a</b>b</span>", "<p style='color: red'><b>a</b>b"},
      // Shadows are drawn in the order listed, each over those before it.
      {"<p style='text-shadow: 3px 3px lime, 3px 3px red'>a",
       "<p class=a style='left: 3px; top: 3px; color: lime'>a</p><p class=a style='left: 3px; top: 3px; color: red'>a"
       "</p><p class=a>a"},
      // The dots that end a cut line have the shadows of its text.
      {"<p style='width: 60px; padding-bottom: 60px; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; "
       "text-shadow: 0 40px red'>abcdefghijklmnop",
       "<p class=a style='width: 60px; overflow: hidden; text-overflow: ellipsis; white-space: nowrap; top: 40px; "
       "color: red'>abcdefghijklmnop</p><p class=a style='width: 60px; overflow: hidden; text-overflow: ellipsis; "
       "white-space: nowrap'>abcdefghijklmnop"},
  });
}

// The first letter takes the quotation mark before it along. The second counted paragraph has no
// title, so attr adds nothing after its 2. In the bullet pair, 24 pixels give a square of 24 / 3 =
// 8 with its top 24 * 5 / 12 = 10 above the baseline, which leaves the 2 pixels of margin below
// it.
TEST_F(PaintingTest, GeneratesContent) {
  Check({
      {"<style>p::first-letter { color: red }</style><p> <u>\"Ab</u>",
       "<p><u><span style='color: red'>\"A</span>b</u>"},
      {"<style>div::first-line { font-weight: bold }</style><div><p>a <u>b</u><br>c", "<p><b>a <u>b</u></b><br>c"},
      {"<style>p { counter-increment: n } p::before { content: counter(n) attr(title) }</style><p title=x>a<p>b",
       "<p>1xa<p>2b"},
      {"<ol style='list-style-position: inside; margin: 0; padding: 0' start=4><li>a<li value=-1>b<li>c",
       // A number stands 8 pixels before its item's text.
       "<p>4.<span style='padding-left: 8px'>a</span><p>-1.<span style='padding-left: 8px'>b</span>"
       "<p>0.<span style='padding-left: 8px'>c</span>"},
      // A bullet a third of the font size high, its top five twelfths of the font size above the baseline.
      {"<ul style='list-style: square inside; margin: 0; padding: 0; font-size: 24px'><li>a",
       "<p style='font-size: 24px'><span style='display: inline-block; width: 8px; height: 8px; margin-bottom: 2px; "
       "background: black'></span><span style='padding-left: 8px'>a</span>"},
  });
}

TEST_F(PaintingTest, FramesAFieldsetInTheSkinsColourUnlessThePageChoseOne) {
  // Reading the colour from the skin keeps the test independent of its value, as long as that is
  // not the red used below.
  const CssColor skin = SkinManager::Get().GetFieldsetBorderColor();
  const std::string in_skin_colour = "<fieldset style='border-color: rgb(" + std::to_string(skin.red) + "," +
                                     std::to_string(skin.green) + "," + std::to_string(skin.blue) + ")'>a</fieldset>";
  EXPECT_TRUE(Picture("<fieldset>a</fieldset>") == Picture(in_skin_colour));
  EXPECT_FALSE(Picture("<fieldset style='border-color: red'>a</fieldset>") == Picture(in_skin_colour));
}

// A control whose page made its background transparent shows what lies behind it, as any other box does.
TEST_F(PaintingTest, AControlWithATransparentBackgroundShowsWhatIsBehindIt) {
  // The submit button's value is empty so that no label is drawn over the square.
  Check({{"<div class='s g'><input style='background: transparent; border: 0; padding: 0; width: 50px; height: 50px'>"
          "</div>",
          kSquare},
         {"<div class='s g'><input type=submit value='' style='background: transparent; border: 0; padding: 0;"
          " width: 50px; height: 50px'></div>",
          kSquare}});
}

// A control whose page gave it a border draws within it: its widget is as much smaller as the border is wide and
// starts inside it, so that the border shows whole on every side.
TEST_F(PaintingTest, AControlWithAPageBorderHasItsWidgetInsideTheBorder) {
  TestPage page(
      "<body style='margin: 0'><input id=t style='border: 3px solid lime; padding: 0; width: 100px; height: 20px'>");
  const Rect box = page.RectOf("t");
  // A box too low would let the samples near its top and bottom borders run into each other.
  ASSERT_GT(box.height, 10);
  const std::vector<uint32_t> picture = page.Paint();
  const auto is_border = [&](int x, int y) {
    // The picture is stored row by row, as wide as the view; x and y count from the box's corner,
    // and the mask drops the top byte.
    return (picture[(box.y + y) * TestPage::kViewSize.width + box.x + x] & 0xFFFFFF) == 0x00FF00;
  };
  const int right = box.width - 1;
  const int bottom = box.height - 1;
  const int middle_x = box.width / 2;
  const int middle_y = box.height / 2;
  // Pixels 0 and 2 are the outer and inner edges of the 3 pixel border, and 3 is the first one
  // inside. With a height of 26, bottom is 25, so rows 23 and 25 are lime and row 22 is not.
  for (const int x : {0, 2, right - 2, right}) EXPECT_TRUE(is_border(x, middle_y)) << x;
  for (const int x : {3, right - 3}) EXPECT_FALSE(is_border(x, middle_y)) << x;
  for (const int y : {0, 2, bottom - 2, bottom}) EXPECT_TRUE(is_border(middle_x, y)) << y;
  for (const int y : {3, bottom - 3}) EXPECT_FALSE(is_border(middle_x, y)) << y;
}

// The legend of a fieldset stands in a gap of the top border, whose line runs through the legend's middle.
TEST_F(PaintingTest, AFieldsetsLegendInterruptsItsTopBorder) {
  TestPage page(
      "<body style='margin: 0'><fieldset id=f style='margin: 0; padding: 0 20px; border: 4px solid lime; width: 200px'>"
      "<legend id=l style='padding: 0; width: 60px; height: 20px'></legend>x</fieldset>");
  const Rect fieldset = page.RectOf("f");
  const Rect legend = page.RectOf("l");
  // The sample 5 pixels left of the legend must fall beyond the 4 pixels of the left border, which
  // would be lime whether or not the top line were there.
  ASSERT_GT(legend.x, fieldset.x + 10);
  const std::vector<uint32_t> picture = page.Paint();
  const auto is_border = [&](int x, int y) {
    return (picture[y * TestPage::kViewSize.width + x] & 0xFFFFFF) == 0x00FF00;
  };
  const int line = legend.Center().y;
  EXPECT_TRUE(is_border(legend.x - 5, line));
  EXPECT_TRUE(is_border(legend.Right() + 5, line));
  EXPECT_FALSE(is_border(legend.Center().x, line));
  EXPECT_FALSE(is_border(legend.x - 5, fieldset.y));
  // Four pixels below its middle the top line has ended, so lime here comes from the left border.
  EXPECT_TRUE(is_border(fieldset.x + 1, line + 4));
}

}  // namespace
}  // namespace torvi
