#include "support/engine/page_test.h"

namespace torvi {
namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF;

/// Drawings of 200 by 100 with text in them.
class SvgTextTest : public PageTest {
 protected:
  void LoadSvg(std::string_view inside) {
    LoadUrl(AddFile("text.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'>" +
                                    std::string(inside) + "</svg>"));
    WaitUntilLoaded();
  }
  /// The first and the last column that has a pixel of the colour, or -1.
  std::pair<int, int> Columns(uint32_t color) {
    int first = -1, last = -1;
    for (int x = 0; x < 200; ++x) {
      if (CountPixels({x, 0, 1, 100}, color) == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    return {first, last};
  }
};

TEST_F(SvgTextTest, DrawsGlyphsWithTheirPaintFromTheStartingPoint) {
  LoadSvg("<text x='20' y='60' font-size='40' fill='red'>HH</text>");
  const auto [first, last] = Columns(kRed);
  EXPECT_GE(first, 20);
  EXPECT_LE(first, 26);
  EXPECT_GT(last, first + 40);
  EXPECT_EQ(CountPixels({0, 61, 200, 39}, kRed), 0);
  EXPECT_GT(CountPixels({0, 30, 200, 30}, kRed), 200);
}

TEST_F(SvgTextTest, AnchorsPlaceEachChunk) {
  LoadSvg("<text x='100' y='60' font-size='40' fill='red' text-anchor='end'>HH</text>");
  EXPECT_LE(Columns(kRed).second, 100);
  EXPECT_GT(Columns(kRed).first, 40);
  LoadSvg("<text x='100' y='60' font-size='40' fill='red' text-anchor='middle'>HH</text>");
  const auto [first, last] = Columns(kRed);
  EXPECT_LT(first, 90);
  EXPECT_GT(last, 110);
  EXPECT_LE(std::abs((100 - first) - (last - 100)), 6);
  // Right-to-left text starts at its right edge.
  LoadSvg("<text x='100' y='60' font-size='40' fill='red' direction='rtl'>HH</text>");
  EXPECT_LE(Columns(kRed).second, 100);
  EXPECT_GT(Columns(kRed).first, 40);
  LoadSvg("<text x='100' y='60' font-size='40' fill='red' direction='rtl' text-anchor='end'>HH</text>");
  EXPECT_GE(Columns(kRed).first, 100);
}

TEST_F(SvgTextTest, ATspanHasItsOwnPaintAndPositions) {
  LoadSvg(
      "<text x='10' y='60' font-size='40' fill='red'>H<tspan fill='blue'>H</tspan>"
      "<tspan x='150' display='none'>H</tspan><tspan x='150' fill='blue' visibility='hidden'>H</tspan></text>");
  const auto [red_first, red_last] = Columns(kRed);
  const auto [blue_first, blue_last] = Columns(kBlue);
  EXPECT_GE(red_first, 10);
  EXPECT_GT(blue_first, red_last);
  EXPECT_LT(blue_last, 140);
  LoadSvg("<text x='10 120' y='60' font-size='40' fill='red'>HH</text>");
  EXPECT_EQ(CountPixels({50, 0, 65, 100}, kRed), 0);
  EXPECT_GT(CountPixels({120, 0, 40, 100}, kRed), 100);
}

TEST_F(SvgTextTest, TheFontKernsUnlessTheStyleSetsTheSpacing) {
  LoadSvg("<text x='10' y='60' font-family='Liberation Sans' font-size='40' fill='red'>AVAVAV</text>");
  const auto kerned = Columns(kRed);
  LoadSvg("<text x='10' y='60' font-family='Liberation Sans' font-size='40' fill='red' kerning='0'>AVAVAV</text>");
  const auto spaced = Columns(kRed);
  EXPECT_EQ(kerned.first, spaced.first);
  EXPECT_LT(kerned.second, spaced.second - 5);
  // Glyphs placed one by one are not kerned.
  LoadSvg("<text x='10' y='60 60 60 60 60 60' font-family='Liberation Sans' font-size='40' fill='red'>AVAVAV</text>");
  EXPECT_EQ(Columns(kRed), spaced);
}

TEST_F(SvgTextTest, ADecorationHasThePaintOfTheElementThatAsksForIt) {
  LoadSvg(
      "<text x='10' y='60' font-family='Liberation Sans' font-size='40' fill='blue'><tspan fill='red' "
      "text-decoration='underline'><tspan fill='blue'>HH</tspan></tspan></text>");
  EXPECT_EQ(CountPixels({0, 0, 200, 59}, kRed), 0);
  EXPECT_GT(CountPixels({10, 59, 60, 10}, kRed), 100);
  EXPECT_GT(CountPixels({0, 0, 200, 59}, kBlue), 200);
  // The line is as thick as the face says, 2.9 pixels here, not a twelfth of the size: two rows are wholly red.
  int rows = 0;
  for (int y = 55; y < 75; ++y) rows += CountPixels({20, y, 1, 1}, kRed);
  EXPECT_EQ(rows, 2);
}

TEST_F(SvgTextTest, TheDominantBaselineMovesTheGlyphs) {
  LoadSvg(
      "<text x='10' y='50' font-size='40' fill='red' dominant-baseline='text-before-edge'>H"
      "<tspan fill='blue'>H</tspan></text>");
  EXPECT_EQ(CountPixels({0, 0, 200, 50}, kRed), 0);
  EXPECT_GT(CountPixels({0, 50, 200, 50}, kRed), 100);
  EXPECT_EQ(CountPixels({0, 0, 200, 50}, kBlue), 0);
  LoadSvg("<text x='10' y='50' font-size='40' fill='red' dominant-baseline='middle'>H</text>");
  EXPECT_GT(CountPixels({0, 30, 200, 20}, kRed), 50);
  EXPECT_GT(CountPixels({0, 50, 200, 20}, kRed), 50);
}

TEST_F(SvgTextTest, ASmallFontScaledUpKeepsTheFacesProportions) {
  // 40 pixels of Liberation Sans hung from y = 20: the ascent is 36.2 pixels and the capitals 28.6 high.
  LoadSvg(
      "<g transform='scale(100)'><text x='0.1' y='0.2' font-family='Liberation Sans' font-size='0.4' fill='red' "
      "dominant-baseline='text-before-edge'>H</text></g>");
  int top = -1;
  for (int y = 0; y < 100 && top < 0; ++y)
    if (CountPixels({0, y, 200, 1}, kRed) > 0) top = y;
  EXPECT_NEAR(top, 28, 1);
}

TEST_F(SvgTextTest, CollapsesWhiteSpace) {
  LoadSvg("<text x='10' y='60' font-size='40' fill='red'>H H</text>");
  const auto plain = Columns(kRed);
  LoadSvg("<text x='10' y='60' font-size='40' fill='red'>\n   H  \t\n  <tspan>  H</tspan>  </text>");
  EXPECT_EQ(Columns(kRed), plain);
}

TEST_F(SvgTextTest, AnElementThatTheTextDoesNotTakeEndsItsParentsCharacters) {
  // A rect is no child of a text or a tspan: the characters after it in its parent are not laid out, those after
  // the parent are. Elements of names SVG does not have, and those of other vocabularies, are passed over.
  const auto load = [&](std::string_view inside) {
    LoadSvg("<text x='10' y='60' font-size='40' fill='red'>H" + std::string(inside) + "</text>");
  };
  for (const std::string_view inside : {"<rect width='5' height='5'/><tspan fill='blue'>H</tspan>",
                                        "<tspan><circle r='2'/><tspan fill='blue'>H</tspan></tspan>"}) {
    load(inside);
    EXPECT_GT(CountPixels({0, 0, 200, 100}, kRed), 100) << inside;
    EXPECT_EQ(CountPixels({0, 0, 200, 100}, kBlue), 0) << inside;
  }
  for (const std::string_view inside :
       {"<tspan><circle r='2'/>H</tspan><tspan fill='blue'>H</tspan>",
        "<unknown>q</unknown><tspan fill='blue'>H</tspan>",
        "<x:q xmlns:x='urn:other'>q</x:q><tspan fill='blue'>H</tspan>", "<desc>q</desc><tspan fill='blue'>H</tspan>"}) {
    load(inside);
    EXPECT_GT(CountPixels({0, 0, 200, 100}, kBlue), 100) << inside;
  }
}

}  // namespace
}  // namespace torvi
