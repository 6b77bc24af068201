// Fonts that documents define, and the layouts of text beyond a straight line: areas, paths, lengths, directions.

#include <string>

#include "support/engine/page_test.h"
#include "svg/render/svg_document_context.h"
#include "svg/text/svg_document_font.h"
#include "svg/text/svg_document_font_registry.h"

namespace torvi {
namespace {

constexpr uint32_t kRed = 0xFF0000;

class SvgTextLayoutTest : public PageTest {
 protected:
  void LoadSvg(const std::string& inside, Size size = {200, 100}) {
    LoadUrl(AddFile("text.svg",
                    "<svg xmlns='http://www.w3.org/2000/svg' "
                    "xmlns:xlink='http://www.w3.org/1999/xlink' width='" +
                        std::to_string(size.width) + "' height='" + std::to_string(size.height) + "'>" + inside +
                        "</svg>"));
    WaitUntilLoaded();
  }
  /// The first and last columns (or rows) of `area` with a pixel of the colour; -1 for none.
  std::pair<int, int> Extent(const Rect& area, uint32_t color, bool rows = false) {
    int first = -1, last = -1;
    const int count = rows ? area.height : area.width;
    for (int i = 0; i < count; ++i) {
      const Rect line = rows ? Rect{area.x, area.y + i, area.width, 1} : Rect{area.x + i, area.y, 1, area.height};
      if (CountPixels(line, color) == 0) continue;
      if (first < 0) first = i + (rows ? area.y : area.x);
      last = i + (rows ? area.y : area.x);
    }
    return {first, last};
  }
  SvgDocumentFontRegistry& Registry(std::string_view id) {
    SvgDocumentContext* document = SvgDocumentContext::Find(ById(id));
    if (!document || !document->GetFontRegistry()) throw std::runtime_error("no registry");
    return *document->GetFontRegistry();
  }
};

/// A font of glyphs that are filled squares as wide as their advance, 1000 units to the em: "a" 500 wide, "b" 300,
/// the pair "ab" one glyph 1000 wide, "V" 400 kerned by 200 after "A" of 400, and a four-form Arabic letter whose
/// forms are 100, 200, 300 and 400 wide.
const std::string kBoxFont =
    "<font horiz-adv-x='1000'><font-face font-family='Boxes' units-per-em='1000' ascent='1000' descent='0'/>"
    "<glyph unicode='ab' horiz-adv-x='1000' d='M0 0H1000V1000H0Z'/>"
    "<glyph unicode='a' horiz-adv-x='500' d='M0 0H500V1000H0Z'/>"
    "<glyph unicode='b' horiz-adv-x='300' d='M0 0H300V1000H0Z'/>"
    "<glyph unicode='A' horiz-adv-x='400' d='M0 0H400V1000H0Z'/>"
    "<glyph unicode='V' horiz-adv-x='400' d='M0 0H400V1000H0Z'/>"
    "<glyph unicode=' ' horiz-adv-x='1000'/>"
    "<glyph unicode='&#x628;' arabic-form='initial' horiz-adv-x='100' d='M0 0H100V1000H0Z'/>"
    "<glyph unicode='&#x628;' arabic-form='medial' horiz-adv-x='200' d='M0 0H200V1000H0Z'/>"
    "<glyph unicode='&#x628;' arabic-form='terminal' horiz-adv-x='300' d='M0 0H300V1000H0Z'/>"
    "<glyph unicode='&#x628;' arabic-form='isolated' horiz-adv-x='400' d='M0 0H400V1000H0Z'/>"
    "<hkern u1='A' u2='V' k='200'/></font>";

TEST_F(SvgTextLayoutTest, ADocumentFontDrawsItsLigaturesKerningAndArabicForms) {
  const std::array<std::pair<std::string, int>, 4> cases{{
      {"ab", 40},                     // one glyph of 1000 units
      {"ba", 32},                     // 300 + 500
      {"AV", 24},                     // 400 - 200 + 400
      {"&#x628;&#x628;&#x628;", 24},  // 100 + 200 + 300
  }};
  for (const auto& [text, width] : cases) {
    LoadSvg(kBoxFont + "<text x='10' y='50' font-family='Boxes' font-size='40' fill='red'>" + text + "</text>");
    const auto [first, last] = Extent({0, 0, 200, 100}, kRed);
    EXPECT_EQ(first, 10) << text;
    EXPECT_NEAR(last - first + 1, width, 1) << text;
  }
  // Right to left, the initial form stands at the right end.
  LoadSvg(kBoxFont + "<text x='10' y='50' font-family='Boxes' font-size='40' fill='red'>&#x628;&#x628;</text>");
  EXPECT_NEAR(Extent({0, 0, 200, 100}, kRed).second, 10 + 12 + 4 - 1, 1);
  EXPECT_EQ(CountPixels({10 + 12 + 1, 20, 2, 20}, kRed), 2 * 20);
}

TEST_F(SvgTextLayoutTest, GlyphOrientationTurnsGlyphsByTheNearestQuarterTurn) {
  // "a" is 20 pixels wide and 40 tall at this size; on its side it is 40 wide and 20 tall.
  const struct {
    const char* angle;
    bool turned;
  } cases[] = {{"0", false},     {"40", false},  {"50", true},   {"90", true},  {"100", true},
               {"1.6rad", true}, {"200", false}, {"234", false}, {"236", true}, {"300", true}};
  for (const auto& c : cases) {
    LoadSvg(kBoxFont + "<text x='60' y='60' font-family='Boxes' font-size='40' fill='red' " +
            "glyph-orientation-horizontal='" + c.angle + "'>a</text>");
    const auto [left, right] = Extent({0, 0, 200, 100}, kRed);
    const auto [top, bottom] = Extent({0, 0, 200, 100}, kRed, true);
    ASSERT_GE(left, 0) << c.angle;
    EXPECT_EQ(right - left > bottom - top, c.turned) << c.angle;
    // Square to the axes, the glyph fills the box it covers.
    const int box = (right - left + 1) * (bottom - top + 1);
    EXPECT_GE(CountPixels({left, top, right - left + 1, bottom - top + 1}, kRed), box * 9 / 10) << c.angle;
  }
}

TEST_F(SvgTextLayoutTest, TheEvenOddRuleCutsNoHolesWhereGlyphsOverlap) {
  // Two squares 20 pixels wide, the second moved back over the first by 10.
  LoadSvg(kBoxFont +
          "<text x='10' y='50' font-family='Boxes' font-size='40' fill='red' fill-rule='evenodd' "
          "letter-spacing='-10'>aa</text>");
  EXPECT_EQ(CountPixels({10, 20, 30, 20}, kRed), 30 * 20);
}

TEST_F(SvgTextLayoutTest, ABidiOverrideLaysLatinTextOutRightToLeft) {
  // "b", a space 40 pixels wide, "a": 72 pixels that end at x = 82, where right-to-left text starts. Left to right
  // the space lies over x = 22 to 62.
  const std::string text = "<text x='82' y='50' font-family='Boxes' font-size='40' fill='red' direction='rtl'";
  LoadSvg(kBoxFont + text + ">b a</text>");
  EXPECT_EQ(CountPixels({25, 20, 1, 20}, kRed), 0);
  // Reversed, the 20 pixels of "a" come first.
  LoadSvg(kBoxFont + text + " unicode-bidi='bidi-override'>b a</text>");
  EXPECT_EQ(CountPixels({25, 20, 1, 20}, kRed), 20);
  EXPECT_EQ(CountPixels({75, 20, 1, 20}, kRed), 20);
}

TEST_F(SvgTextLayoutTest, AFaceWithoutReadableGlyphsLeavesTheTextToTheNextFamily) {
  LoadSvg(
      "<font-face font-family='Elsewhere'><font-face-src><font-face-uri xlink:href='other.svg#f'/></font-face-src>"
      "</font-face><text x='10' y='50' font-family='Elsewhere, sans-serif' font-size='40' fill='red'>HH</text>");
  EXPECT_GT(CountPixels({0, 0, 200, 100}, kRed), 100);
}

TEST_F(SvgTextLayoutTest, TheRegistryChoosesTheFaceByStyleWeightAndSize) {
  // Each face's glyph is as wide as the face's weight, in tenths.
  std::string fonts;
  for (const auto& [weight, style] :
       std::array<std::pair<int, std::string>, 4>{{{400, "normal"}, {600, "normal"}, {700, "normal"}, {300, "italic"}}})
    fonts += "<font><font-face font-family='W' font-weight='" + std::to_string(weight) + "' font-style='" + style +
             "'/><glyph unicode='x' horiz-adv-x='" + std::to_string(weight) + "'/></font>";
  LoadSvg("<g id='g'>" + fonts + "</g>");
  SvgDocumentFontRegistry& registry = Registry("g");
  const auto advance = [&](int weight, bool italic) {
    SvgDocumentFont* font = registry.CreateFont(u"w", 16, weight, false, italic);
    if (!font) return -1;
    size_t index = 0;
    float width = 0;
    Ref<SvgPathValue> outline;
    IgnoreStatus(font->NextGlyph(u"x", index, true, width, outline));
    return static_cast<int>(std::lround(width * 1000));  // the faces keep the default units per em
  };
  EXPECT_EQ(advance(4, false), 400);
  EXPECT_EQ(advance(5, false), 400);  // 500 lies nearer 400 than the bold 600
  EXPECT_EQ(advance(6, false), 600);
  EXPECT_EQ(advance(8, false), 700);
  EXPECT_EQ(advance(9, true), 300);  // an italic face whatever its weight
  EXPECT_EQ(registry.CreateFont(u"Other", 16, 4, false, false), nullptr);

  // Faces alike but for their sizes: the nearest to the size asked for, whatever form the size takes.
  std::string sized;
  for (const auto& [size, width] :
       std::array<std::pair<const char*, int>, 4>{{{"12", 100}, {"30px", 300}, {"x-large", 240}, {"50%", 500}}})
    sized += std::string("<font><font-face font-family='S' font-size='") + size +
             "'/><glyph unicode='x' horiz-adv-x='" + std::to_string(width) + "'/></font>";
  LoadSvg("<g id='s'>" + sized + "</g>");
  SvgDocumentFontRegistry& sizes = Registry("s");
  const auto sized_advance = [&](float size) {
    SvgDocumentFont* font = sizes.CreateFont(u"s", size, 4, false, false);
    size_t index = 0;
    float width = 0;
    Ref<SvgPathValue> outline;
    if (font) IgnoreStatus(font->NextGlyph(u"x", index, true, width, outline));
    return static_cast<int>(std::lround(width * 1000));
  };
  EXPECT_EQ(sized_advance(13), 100);
  EXPECT_EQ(sized_advance(29), 300);
  EXPECT_EQ(sized_advance(22), 240);   // x-large is 24
  EXPECT_EQ(sized_advance(500), 300);  // a size relative to the text's is as far as none
}

TEST_F(SvgTextLayoutTest, FaceInfoKeepsEveryWeightAndFontFaceUrisThatLoopEnd) {
  LoadSvg(
      "<g id='g'><font id='a'><font-face font-family='Loop' font-weight='900'><font-face-src>"
      "<font-face-uri xlink:href='#b'/></font-face-src></font-face><glyph unicode='x' horiz-adv-x='500'/></font>"
      "<font id='b'><font-face font-family='Pool'><font-face-src><font-face-uri xlink:href='#a'/></font-face-src>"
      "</font-face><glyph unicode='y' horiz-adv-x='500'/></font></g>");
  SvgDocumentFontRegistry& registry = Registry("g");
  EXPECT_EQ(registry.family_count(), 2u);
  SvgDocumentFont* font = registry.CreateFont(u"Loop", 16, 9, false, false);
  ASSERT_TRUE(font);
  // Both fonts' glyphs, each read once.
  EXPECT_EQ(font->glyph_count(), 2u);
  FontInfo info;
  bool found = false;
  for (int number = 0; number < 1000 && !found; ++number)
    found = IsOk(registry.GetFaceInfo(number, info)) && info.face == u"Loop";
  ASSERT_TRUE(found);
  EXPECT_TRUE(info.weights[9]);
}

TEST_F(SvgTextLayoutTest, ATextAreaBreaksItsLinesToItsWidthAndCutsThemAtItsHeight) {
  // Monospace 20 pixels: 12 pixels a character, so a width of 100 holds "aaaa bbb" but not a third word.
  LoadSvg(
      "<textArea x='10' y='0' width='100' height='75' font-family='monospace' font-size='20' fill='red'>"
      "aaaa bbb cc dd ee ff gg hh ii jj</textArea>",
      {200, 200});
  const auto [top, bottom] = Extent({0, 0, 200, 200}, kRed, true);
  const auto [left, right] = Extent({0, 0, 200, 200}, kRed);
  EXPECT_GE(left, 10);
  EXPECT_LE(right, 110);
  EXPECT_LT(top, 24);
  // Three lines of 24 fit in 75; the fourth is not drawn.
  EXPECT_GT(bottom, 48);
  EXPECT_LE(bottom, 75);
  LoadSvg(
      "<textArea x='10' y='0' width='100' font-family='monospace' font-size='20' fill='red'>"
      "aa<tbreak/>bb</textArea>");
  // The break starts a second line at the left edge.
  EXPECT_GT(CountPixels({10, 26, 30, 20}, kRed), 10);
  EXPECT_EQ(CountPixels({40, 0, 60, 100}, kRed), 0);
}

TEST_F(SvgTextLayoutTest, ATextAreaPutsItsLinesWhereItsTextAlignSays) {
  // Two boxes 6 wide in an area from 10 to 110.
  const auto columns = [&](std::string_view align) {
    LoadSvg(kBoxFont +
            "<textArea x='10' y='0' width='100' font-family='Boxes' font-size='20' fill='red' "
            "text-align='" +
            std::string(align) + "'>bb</textArea>");
    return Extent({0, 0, 200, 100}, kRed);
  };
  const struct {
    std::string_view align;
    int left, right;
  } cases[] = {{"start", 10, 21}, {"center", 54, 65}, {"end", 98, 109}};
  for (const auto& [align, left, right] : cases) {
    const auto [first, last] = columns(align);
    EXPECT_NEAR(first, left, 1) << align;
    EXPECT_NEAR(last, right, 1) << align;
  }
}

TEST_F(SvgTextLayoutTest, ASoftHyphenInATextAreaShowsOnlyWhereTheLineBreaksAfterIt) {
  // Monospace 20 pixels: 12 pixels a character.
  const auto extent = [&](int width, std::string_view text) {
    LoadSvg("<textArea x='0' y='0' width='" + std::to_string(width) +
                "' font-family='monospace' font-size='20' fill='red'>" + std::string(text) + "</textArea>",
            {200, 100});
    return std::pair{Extent({0, 0, 200, 24}, kRed), Extent({0, 24, 200, 24}, kRed)};
  };
  // Inside a line it takes no room: the line is as wide as without it.
  const auto whole = extent(200, "abcd");
  EXPECT_EQ(extent(200, "ab&#xAD;cd"), whole);
  // Where the line breaks after it, it is drawn at the end of the first line.
  const auto [first, second] = extent(40, "ab&#xAD;cd");
  EXPECT_GT(first.second, 24);
  EXPECT_LT(first.second, 36);
  EXPECT_GE(second.first, 0);
  EXPECT_LT(second.second, 24);
}

TEST_F(SvgTextLayoutTest, ATextAreaBreaksAWordWhereTheLineBreakRulesAllowIt) {
  // Monospace 20 pixels: 12 pixels a character. "aaaa-" fits in 70 and "bbbb" goes to the next line; without the
  // hyphen the word stays whole on one line, wider than the area.
  const auto lines = [&](std::string_view text) {
    LoadSvg("<textArea x='0' y='0' width='70' font-family='monospace' font-size='20' fill='red'>" + std::string(text) +
                "</textArea>",
            {200, 100});
    return std::pair{Extent({0, 0, 200, 24}, kRed).second, CountPixels({0, 24, 200, 24}, kRed)};
  };
  const auto [hyphen_right, hyphen_second] = lines("aaaa-bbbb");
  EXPECT_LT(hyphen_right, 60);
  EXPECT_GT(hyphen_second, 10);
  const auto [whole_right, whole_second] = lines("aaaabbbb");
  EXPECT_GT(whole_right, 84);
  EXPECT_EQ(whole_second, 0);
}

TEST_F(SvgTextLayoutTest, TextLengthSpreadsOrStretchesTheGlyphs) {
  LoadSvg("<text x='10' y='50' font-family='monospace' font-size='20' fill='red' textLength='150'>ll</text>");
  auto [first, last] = Extent({0, 0, 200, 100}, kRed);
  // The second glyph starts 150 minus its own advance from the first.
  EXPECT_GT(last, 140);
  LoadSvg(
      "<text x='10' y='50' font-family='monospace' font-size='20' fill='red' textLength='180' "
      "lengthAdjust='spacingAndGlyphs'>MM</text>");
  std::tie(first, last) = Extent({0, 0, 200, 100}, kRed);
  EXPECT_LT(first, 25);
  EXPECT_GT(last, 170);
  // The first glyph alone reaches far across.
  EXPECT_GT(CountPixels({40, 0, 40, 100}, kRed), 20);
}

TEST_F(SvgTextLayoutTest, GlyphsOnAPathFollowItAndThoseBeyondItsEndAreNotDrawn) {
  LoadSvg(
      "<path id='p' d='M 10 20 L 10 90' fill='none'/><text font-family='monospace' font-size='20' fill='red'>"
      "<textPath xlink:href='#p'>MMMMMMMMMM</textPath></text>");
  // Downwards along the path the glyphs turn: their baseline runs down x = 10, their tops to the right.
  const auto [left, right] = Extent({0, 0, 200, 100}, kRed);
  EXPECT_GE(left, 9);
  EXPECT_LE(right, 30);
  const auto [top, bottom] = Extent({0, 0, 200, 100}, kRed, true);
  EXPECT_GE(top, 19);
  EXPECT_LE(bottom, 91);
  // Vertical text goes along the path too, centred on it: four turned glyphs 12 pixels apart.
  LoadSvg(
      "<path id='p' d='M 20 50 L 190 50' fill='none'/><text font-family='monospace' font-size='20' fill='red' "
      "writing-mode='tb'><textPath xlink:href='#p'>MMMM</textPath></text>");
  const auto [first, last] = Extent({0, 0, 200, 100}, kRed);
  EXPECT_GE(first, 19);
  EXPECT_GT(last - first, 40);
  const auto [upper, lower] = Extent({0, 0, 200, 100}, kRed, true);
  EXPECT_GE(upper, 35);
  EXPECT_LE(lower, 65);
}

TEST_F(SvgTextLayoutTest, TheLastRotateValueGoesOnTurningTheCharactersAfterIt) {
  // Squares 20 wide and 40 high on the baseline at 50; a quarter turn lays one below the baseline, 40 wide. The
  // third square, from x 50, reaches beyond x 70 only when it is turned.
  const auto third_turned = [&](std::string_view rotate) {
    LoadSvg(kBoxFont + "<text x='10' y='50' font-family='Boxes' font-size='40' fill='red' rotate='" +
            std::string(rotate) + "'>aaa</text>");
    return CountPixels({72, 52, 18, 16}, kRed) > 0;
  };
  EXPECT_TRUE(third_turned("0 90"));
  EXPECT_TRUE(third_turned("0 90 90"));
  EXPECT_FALSE(third_turned("0 90 0"));
  EXPECT_FALSE(third_turned("0"));
}

TEST_F(SvgTextLayoutTest, ABaselineShiftMovesTheGlyphsByItsShareOfTheFontSize) {
  // A box 20 high stands on the baseline at 50, so its top row is 30 unless the shift moves it.
  const auto top = [&](std::string_view shift) {
    LoadSvg(kBoxFont + "<text x='10' y='50' font-family='Boxes' font-size='20' fill='red'><tspan baseline-shift='" +
            std::string(shift) + "'>b</tspan></text>");
    return Extent({0, 0, 200, 100}, kRed, true).first;
  };
  const struct {
    std::string_view shift;
    int top;
  } cases[] = {{"baseline", 30}, {"super", 20}, {"sub", 40}, {"100%", 10}, {"-25%", 35}, {"4", 26}, {"0.5em", 20}};
  for (const auto& [shift, expected] : cases) EXPECT_NEAR(top(shift), expected, 1) << shift;
}

TEST_F(SvgTextLayoutTest, SmallCapitalsDrawWhatIsNotUpperCaseAsSmallerCapitals) {
  LoadSvg("<text x='10' y='80' font-size='60' fill='red' font-variant='small-caps'>Hh</text>");
  const auto [left, right] = Extent({0, 0, 200, 100}, kRed);
  // The first columns belong to the first glyph, the last ones to the second.
  const int full = 80 - Extent({left, 0, 8, 100}, kRed, true).first;
  const int small = 80 - Extent({right - 7, 0, 8, 100}, kRed, true).first;
  EXPECT_NEAR(small, full * 0.8, 2);
  // The lower-case h is drawn as a capital: no ascender above the capital height.
  EXPECT_LT(small, full);
}

TEST_F(SvgTextLayoutTest, VerticalTextRunsDownwards) {
  LoadSvg("<text x='100' y='10' font-family='monospace' font-size='20' fill='red' writing-mode='tb'>MMM</text>");
  const auto [left, right] = Extent({0, 0, 200, 100}, kRed);
  const auto [top, bottom] = Extent({0, 0, 200, 100}, kRed, true);
  EXPECT_LT(right - left, 25);
  EXPECT_GT(bottom - top, 30);
  EXPECT_GE(top, 9);
  // A glyph on its side has its baseline a quarter of its ascent (1.5 em) to the left of the line; the descent of
  // 0.5 em moves nothing.
  LoadSvg(
      "<font><font-face font-family='Tall' units-per-em='1000' ascent='1500' descent='-500'/>"
      "<glyph unicode='a' horiz-adv-x='500' d='M0 0H500V1000H0Z'/></font>"
      "<text x='100' y='10' font-family='Tall' font-size='40' fill='red' writing-mode='tb'>a</text>");
  const auto [baseline, top_side] = Extent({0, 0, 200, 100}, kRed);
  EXPECT_NEAR(baseline, 85, 1);
  EXPECT_NEAR(top_side, 124, 1);
  // Latin letters lie on their side, in a row that is kerned as in horizontal text.
  const std::string sideways =
      "<text x='100' y='5' font-family='Liberation Sans' font-size='20' fill='red' writing-mode='tb'";
  LoadSvg(sideways + ">AVAVAV</text>");
  const int kerned = Extent({0, 0, 200, 100}, kRed, true).second;
  LoadSvg(sideways + " kerning='0'>AVAVAV</text>");
  EXPECT_LT(kerned, Extent({0, 0, 200, 100}, kRed, true).second - 3);
}

}  // namespace
}  // namespace torvi
