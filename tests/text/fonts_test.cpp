/*
 * Exercises font lookup, the choice of faces for mixed text, measuring and drawing, the font cache
 * and the index of face names. The Fonts fixture goes from a face name through FontManager to a
 * number and from there through FontCache to a shared font; its helpers turn the glyph masks that
 * DrawString passes to its painter into rectangles or a sum of coverage that can be compared.
 * Manager, cache and preferences are reached through Get() and are shared state, so what a test
 * sets there matters to the lookups that follow it. The expectations name concrete faces, the
 * Liberation and DejaVu families, which have to be installed where the tests run.
 */
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/font_color_prefs.h"
#include "support/prefs_test.h"
#include "text/fonts/font_name_index.h"
#include "text/unicode/shaping.h"

namespace torvi {
namespace {

// Reaches from -5000 to 5000 on both axes, so that glyphs at the sizes used here, at most 300, are
// not cut even where they stand left of or above the origin.
constexpr Rect kEverywhere{-5000, -5000, 10000, 10000};

class Fonts : public PrefsTest {
 protected:
  // Goes by way of the font number, so a face that is not installed yields a null reference, which
  // the cache test relies on.
  static Ref<Font> Open(WideView face, int size, int weight = FontAttributes::kNormalWeight) {
    return FontCache::Get().GetFont(
        {.font_number = FontManager::Get().GetFontNumber(face), .size = size, .weight = weight});
  }

  // Gives one rectangle for each mask in the order of drawing, so back() is the last glyph of the
  // text. The rectangles are already cut to the clip, and a glyph wholly outside it leaves none.
  static std::vector<Rect> GlyphBounds(Font& font, WideView text, Point origin = {}, const Rect& clip = kEverywhere) {
    std::vector<Rect> bounds;
    font.DrawString(text, origin, 0, clip, [&](const platform::GlyphMask& mask) { bounds.push_back(mask.bounds); });
    return bounds;
  }

  // Sums the coverage of all pixels, which is enough to tell two shapes or two weights apart. Rows
  // lie pitch bytes apart, which need not equal the width, hence the index by pitch.
  static int Ink(Font& font, WideView text) {
    int ink = 0;
    font.DrawString(text, {}, 0, kEverywhere, [&](const platform::GlyphMask& mask) {
      for (int y = 0; y < mask.bounds.height; ++y)
        for (int x = 0; x < mask.bounds.width; ++x) ink += mask.coverage[y * mask.pitch + x];
    });
    return ink;
  }

  FontManager& manager_ = FontManager::Get();
};

TEST_F(Fonts, NamesResolveAndFollowThePreferences) {
  EXPECT_EQ(manager_.GetFontFaceName(manager_.GetFontNumber(u"times new roman")), u"Liberation Serif");
  EXPECT_TRUE(manager_.GetFontByIndex(manager_.GetFontNumber(u"MONOSPACE"))->fixed_pitch);
  EXPECT_EQ(manager_.GetFontNumber(u"No Such Face"), FontManager::kNoFont);
  EXPECT_FALSE(manager_.IsValidFontNumber(manager_.GetFontNumberForText(u"No Such Face")));

  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayStringPref::GenericSerif, u"DejaVu Serif"), STATUS_OK);
  EXPECT_EQ(manager_.GetFontFaceName(manager_.GetGenericFont(GenericFamily::Serif)), u"DejaVu Serif");
  // The write succeeds although the face is not installed; the lookup is what falls back, and it
  // goes to the default face, not to the DejaVu Serif that was set before.
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayStringPref::GenericSerif, u"No Such Face"), STATUS_OK);
  EXPECT_EQ(manager_.GetFontFaceName(manager_.GetGenericFont(GenericFamily::Serif)), u"Liberation Serif");
}

TEST_F(Fonts, MixedTextIsSplitAmongFacesThatCoverIt) {
  const int serif = manager_.GetGenericFont(GenericFamily::Serif);
  std::vector<WideString> runs;
  // Each round cuts off the run stored last, so NextFontRun has to return a length of at least 1,
  // or the loop would not end.
  for (WideView text = u"Hi שלום سلام 日本語の"; !text.empty(); text.remove_prefix(runs.back().size())) {
    const FontRun run = manager_.NextFontRun(text, serif, FontScript::None);
    EXPECT_TRUE(manager_.GetFontByIndex(run.font_number)->CoversBlock(manager_.GetUnicodeBlock(text[0]).number));
    runs.emplace_back(text.substr(0, run.length));
  }
  // Four scripts give at least three runs, not exactly four, since one face may cover two
  // neighbouring scripts.
  EXPECT_GE(runs.size(), 3u);
  EXPECT_EQ(runs.back(), u"日本語の");

  const int arabic = manager_.GetUnicodeBlock(u'س').number;
  // The preference is set for the block of the Arabic letter. The text below begins with a Latin
  // letter and a space, so the answer must come from looking past them.
  manager_.SetPreferredFont(arabic, false, u"DejaVu Sans Mono");
  EXPECT_EQ(manager_.GetFontFaceName(manager_.FontNumberForText(u"a س", serif, FontScript::None)), u"DejaVu Sans Mono");
}

TEST_F(Fonts, MeasureWhatTheyDraw) {
  for (const int size : {16, 300}) {
    const Ref<Font> font = Open(u"serif", size);
    const WideString text = u"Hi שלום 日本 " + ShapeComplexText(u"سلام");
    // A bar drawn after the text must land where a bar drawn alone at x = StringWidth(text) lands;
    // a width that is off by one pixel shifts one of the rectangles.
    EXPECT_EQ(GlyphBounds(*font, text + u"|").back(), GlyphBounds(*font, u"|", {font->StringWidth(text), 0}).back());
    // The extra space counts once for each UTF-16 unit, so an extra of 2 widens a text of n units
    // by 2n.
    EXPECT_EQ(font->StringWidth(text, 2), font->StringWidth(text) + 2 * std::ssize(text));
    // The ideograph is as wide as the font size and the zero-width space adds nothing: 16 at size
    // 16, 300 at size 300.
    EXPECT_EQ(font->StringWidth(u"日\u200B"), size);
    EXPECT_NE(Ink(*font, u"日"), Ink(*font, u"本"));  // Borrowed glyphs, not two boxes.
    // At size 16 this is the rectangle {4, 8, 3, 2}. It lies within the first H, whose mask is cut
    // to exactly the clip, while the second H paints nothing and must not be reported at all.
    const Rect clip{size / 4, size / 2, 3, 2};
    EXPECT_THAT(GlyphBounds(*font, u"HH", {}, clip), testing::ElementsAre(clip));
  }
  // Weight 6 must lay down more ink than weight 5, for a text that holds both a letter of the face
  // and a borrowed glyph.
  EXPECT_GT(Ink(*Open(u"serif", 16, 6), u"a日"), Ink(*Open(u"serif", 16, 5), u"a日"));
}

/// A font that counts how often it measures, and whose "x" has the width it is given.
class CountingFont final : public Font {
 public:
  explicit CountingFont(int x_width) : x_width_(x_width) {}
  int Ascent() const override { return 10; }
  int Descent() const override { return 2; }
  int InternalLeading() const override { return 0; }
  int XHeight() override { return 5; }
  // Follows the rule of real fonts that the extra goes to each unit: with a width of 7, "x"
  // measures 7. Every call counts, so measured shows whether an answer came from a new
  // measurement.
  int StringWidth(WideView text, int extra) override {
    ++measured;
    return (x_width_ + extra) * static_cast<int>(text.size());
  }
  void DrawString(WideView, Point, int, const Rect&, const platform::GlyphPainter&) override {}

  int measured = 0;

 private:
  int x_width_;
};

TEST(FontMetrics, TheWidthOfXIsMeasuredOnceUnlessItIsZero) {
  CountingFont font(7);
  EXPECT_EQ(font.XWidth(), 7);
  EXPECT_EQ(font.XWidth(), 7);
  EXPECT_EQ(font.measured, 1);

  // A width of 0 is not remembered, so two calls measure twice, where the font above measured once
  // for two.
  CountingFont without_x(0);
  without_x.XWidth();
  without_x.XWidth();
  EXPECT_EQ(without_x.measured, 2);
}

TEST_F(Fonts, TheCacheSharesFontsAndKeepsThoseInUse) {
  const Ref<Font> held = Open(u"serif", 12);
  // Opens 47 sizes and drops each at once. With the held font that makes 48, of which the cache
  // keeps 32. The held one is the oldest and must still be the same object afterwards.
  for (int size = 13; size < 60; ++size) Open(u"serif", size);
  EXPECT_EQ(FontCache::Get().Size(), 32u);
  EXPECT_EQ(Open(u"serif", 12), held);
  FontCache::Get().ReleaseUnused();
  EXPECT_EQ(FontCache::Get().Size(), 1u);
  EXPECT_FALSE(Open(u"No Such Face", 12));

  // Beyond what it keeps, the cache holds only fonts in use: one given up then goes at once, and at 32 it stays.
  std::vector<Ref<Font>> in_use;
  // Sizes 13 to 45 are 33 fonts, and the held one makes 34, all in use. After three are given up,
  // 31 are in use but 32 stay cached.
  for (int size = 13; size < 46; ++size) in_use.push_back(Open(u"serif", size));
  ASSERT_EQ(FontCache::Get().Size(), 34u);
  in_use.pop_back();
  EXPECT_EQ(FontCache::Get().Size(), 33u);
  in_use.pop_back();
  EXPECT_EQ(FontCache::Get().Size(), 32u);
  in_use.pop_back();
  EXPECT_EQ(FontCache::Get().Size(), 32u);
}

// Of the fonts that have all that a character asks for, the first is the fallback, even before the default font.
TEST_F(Fonts, TheFirstFontThatHasEverythingIsTheFallback) {
  // Supplies descriptions only. The test asks which font is chosen and does not open it, so
  // CreateFont may return null.
  struct WebFonts : FontProvider {
    std::span<const FontInfo> Fonts() const override { return fonts; }
    Ref<Font> CreateFont(const FontAttributes&, int) override { return nullptr; }
    std::array<FontInfo, 3> fonts;
  } web;
  const int block = manager_.GetUnicodeBlock(u'\u65E5').number;
  ASSERT_TRUE(FontManager::IsScriptDependentBlock(block));
  const auto korean = static_cast<size_t>(FontScript::Korean);
  for (size_t i = 0; i < web.fonts.size(); ++i) {
    FontInfo& font = web.fonts[i];
    font.face = std::array{u"Near", u"First", u"Default"}[i];
    font.font_number = manager_.FirstWebFontNumber() + static_cast<int>(i);
    font.kind = FontKind::Serif;
    font.fixed_pitch = true;
    font.coverage.set(static_cast<size_t>(block));
    font.supported_scripts.set(korean);
    // "Near" supports Korean but not natively; "First" and "Default" match in everything, and only
    // their order in the list separates them.
    font.native_scripts.set(korean, i > 0);  // The first falls one short of everything.
  }
  FontInfo current;
  current.kind = FontKind::Serif;
  current.fixed_pitch = true;
  FontColorPrefs& prefs = FontColorPrefs::Get();
  const FontAttributes normal = prefs.GetFont(FontPref::Normal);
  FontAttributes later_default = normal;
  // Makes the last web font the default one, so that a search that favoured the default would
  // answer "Default" and fail below.
  later_default.font_number = web.fonts[2].font_number;
  ASSERT_EQ(prefs.WriteFont(FontPref::Normal, later_default), STATUS_OK);
  manager_.SetWebFonts(&web);
  const FontInfo* fallback = manager_.FindFallbackFont(current, block, FontScript::Korean, false);
  // The provider is a local of this test, so the manager has to give up its pointer before the
  // function ends. This and the preference are put back ahead of the check of the result, which
  // may leave the test early.
  manager_.SetWebFonts(nullptr);
  ASSERT_EQ(prefs.WriteFont(FontPref::Normal, normal), STATUS_OK);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->face, u"First");
}

TEST_F(Fonts, HtmlSizesAndSteps) {
  EXPECT_EQ(manager_.FontSizeForHtmlSize(3, 12), 12);
  // HTML sizes end at 7; a number far beyond still gives a size, 48 with the default base.
  EXPECT_EQ(manager_.FontSizeForHtmlSize(99), 48);
  EXPECT_EQ(manager_.StepFontSize(16, false), 18);
  EXPECT_EQ(manager_.StepFontSize(16, true), 13);
  // Stepping down can return a larger size: 8 lies below the smallest step, so the result is 10.
  EXPECT_EQ(manager_.StepFontSize(8, true), 10);
}

// The embedder's faces hold only with a default face that is installed, which then stands in for a missing serif one.
class FontDefaults : public FoundationTest {
  // Is built before the test body creates its managers and destroyed after them.
  CharsetModule charsets_;
};

TEST_F(FontDefaults, TheDefaultFaceDecidesWhetherTheEmbeddersFacesHold) {
  // Only the sans-serif face is installed. With the default DejaVu Sans it holds and the missing
  // serif becomes DejaVu Sans; with an empty or missing default even the installed one is dropped
  // for Liberation Sans. The missing monospace face becomes Liberation Mono in each case.
  const GenericFamilyFaces faces{u"No Such Serif", u"DejaVu Serif", u"", u"", u"No Such Mono"};
  const std::tuple<WideView, WideView, WideView> kCases[] = {
      {u"DejaVu Sans", u"DejaVu Sans", u"DejaVu Serif"},
      {u"", u"Liberation Serif", u"Liberation Sans"},
      {u"No Such Default", u"Liberation Serif", u"Liberation Sans"},
  };
  for (const auto& [default_face, serif, sans_serif] : kCases) {
    const FontManager manager(faces, default_face);
    EXPECT_EQ(manager.GetDefaultFace(GenericFamily::Serif), serif) << ToUtf8(default_face);
    EXPECT_EQ(manager.GetDefaultFace(GenericFamily::SansSerif), sans_serif) << ToUtf8(default_face);
    EXPECT_EQ(manager.GetDefaultFace(GenericFamily::Monospace), u"Liberation Mono") << ToUtf8(default_face);
  }
}

TEST(FontNameIndex, LongListsAreIndexedAndBothWaysFindTheFirstFace) {
  std::vector<FontInfo> fonts;
  const auto add = [&fonts](WideView face) {
    // The number is the position in the list, so a result tells which of two equal faces was
    // found: 7 for the first "Face 7", 50 for the second.
    fonts.push_back({.face = WideString(face), .font_number = static_cast<int>(fonts.size())});
  };
  for (int number = 0; number < 50; ++number) add(Concat(u"Face ", ToWideString(number)));
  add(u"Face 7");  // a second font of one face
  FontNameIndex index;
  for (const size_t length : {size_t{50}, size_t{51}}) {
    // Taken only after the faces are added, since a push_back may move the vector's storage from
    // under the span.
    const std::span<const FontInfo> list(fonts.data(), length);
    EXPECT_EQ(index.Find(list, u"FACE 42"), 42) << length;
    EXPECT_EQ(index.Find(list, u"face 7"), 7) << length;
    // "Face 4" is also the start of "Face 42", so the whole name has to match.
    EXPECT_EQ(index.Find(list, u"Face 4"), 4) << length;
    // A font with the number 50 exists in the longer list, but its face is "Face 7"; names are
    // looked up, not numbers.
    EXPECT_EQ(index.Find(list, u"Face 50"), std::nullopt) << length;
    EXPECT_EQ(index.Find(list, u""), std::nullopt) << length;
    EXPECT_EQ(index.IsIndexed(), length > FontNameIndex::kLongestSearchedList) << length;
  }
  add(u"Face 99");  // the list grew: the table follows
  EXPECT_EQ(index.Find(fonts, u"face 99"), 51);
}

}  // namespace
}  // namespace torvi
