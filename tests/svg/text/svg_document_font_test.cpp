#include "svg/text/svg_document_font.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "svg/text/svg_glyph_run_cache.h"

namespace torvi {
namespace {

/// A square outline one unit wide, so that a glyph can be told by its outline.
Ref<SvgPathValue> Square(float size) {
  Ref<SvgPathValue> path = MakeRef<SvgPathValue>();
  path->MoveTo(0, 0, false);
  // This is segment 1 of the outline, and its x equals the size. The scaling test reads it back.
  path->LineTo(size, 0, false);
  path->LineTo(size, size, false);
  path->Close();
  return path;
}

/// Glyphs are told apart by their advances.
float AdvanceAt(SvgDocumentFont& font, std::u16string_view text, size_t& index) {
  float advance = 0;
  Ref<SvgPathValue> outline;
  // The index is moved by the call, so repeated calls with the same variable walk through the
  // text.
  EXPECT_EQ(font.NextGlyph(text, index, true, advance, outline), STATUS_OK);
  return advance;
}

TEST(SvgDocumentFontTest, GlyphsMatchInTheOrderTheyWereAdded) {
  SvgDocumentFont singles_first(1000);
  ASSERT_EQ(singles_first.AddGlyph(u"f", u"", nullptr, 100, {}, SvgArabicForm::None), STATUS_OK);
  ASSERT_EQ(singles_first.AddGlyph(u"i", u"", nullptr, 200, {}, SvgArabicForm::None), STATUS_OK);
  ASSERT_EQ(singles_first.AddGlyph(u"fi", u"", nullptr, 300, {}, SvgArabicForm::None), STATUS_OK);
  size_t index = 0;
  // The glyph f was added first and wins, although fi would cover more of the text. Only one
  // character is used up.
  EXPECT_EQ(AdvanceAt(singles_first, u"fi", index), 100);
  EXPECT_EQ(index, 1u);

  SvgDocumentFont ligature_first(1000);
  ASSERT_EQ(ligature_first.AddGlyph(u"fi", u"", nullptr, 300, {}, SvgArabicForm::None), STATUS_OK);
  ASSERT_EQ(ligature_first.AddGlyph(u"f", u"", nullptr, 100, {}, SvgArabicForm::None), STATUS_OK);
  // A glyph of two characters means text is no longer laid out character by character.
  EXPECT_TRUE(ligature_first.NeedsWholeText(u"fi"));
  index = 0;
  // The same text now gives the ligature, because it was added before f, and both characters are
  // used up at once.
  EXPECT_EQ(AdvanceAt(ligature_first, u"fi", index), 300);
  EXPECT_EQ(index, 2u);
}

TEST(SvgDocumentFontTest, AGlyphOfNoCharactersNeverMatches) {
  SvgDocumentFont font(1000);
  ASSERT_EQ(font.AddGlyph(u"", u"empty", nullptr, 50, {}, SvgArabicForm::None), STATUS_OK);
  ASSERT_EQ(font.AddGlyph(u"a", u"", nullptr, 70, {}, SvgArabicForm::None), STATUS_OK);
  size_t index = 0;
  // The glyph of no characters was added first, so it would be tried before a. If it matched, the
  // index would stay at 0 and a loop over the text would not advance.
  const SvgGlyphEntry* glyph = font.FindGlyph(u"a", index);
  ASSERT_TRUE(glyph);
  EXPECT_EQ(glyph->unicode, u"a");
  EXPECT_EQ(index, 1u);
  index = 0;
  EXPECT_EQ(font.FindGlyph(u"", index), nullptr);
  // The missing glyph stands in, and the index moves on.
  index = 0;
  // No glyph was added for b, and the missing glyph of this font has no width.
  EXPECT_EQ(font.TextWidth(u"bb", 0), 0);
  float advance = 0;
  Ref<SvgPathValue> outline;
  EXPECT_EQ(font.NextGlyph(u"b", index, true, advance, outline), STATUS_OK);
  EXPECT_EQ(index, 1u);
  // The index is now 1, past the end of a text of one character, which is an error and not another
  // missing glyph.
  EXPECT_EQ(font.NextGlyph(u"b", index, true, advance, outline), STATUS_BAD_ARGUMENT);
}

TEST(SvgDocumentFontTest, AnArabicLetterTakesTheGlyphOfItsPosition) {
  SvgDocumentFont font(1000);
  // The same letter is added four times, and the advance tells which form was chosen.
  const std::pair<SvgArabicForm, float> forms[] = {{SvgArabicForm::Initial, 1},
                                                   {SvgArabicForm::Medial, 2},
                                                   {SvgArabicForm::Terminal, 3},
                                                   {SvgArabicForm::Isolated, 4}};
  for (const auto& [form, advance] : forms)
    ASSERT_EQ(font.AddGlyph(u"\u0628", u"", nullptr, advance, {}, form), STATUS_OK);
  // Even a single letter needs the whole text, since its form depends on its neighbours.
  EXPECT_TRUE(font.NeedsWholeText(u"\u0628"));
  size_t index = 0;
  EXPECT_EQ(AdvanceAt(font, u"\u0628", index), 4);
  const std::u16string word = u"\u0628\u0628\u0628";
  index = 0;
  // One index runs through the three letters: the first has a neighbour only after it, the second
  // on both sides, and the third only before it, which gives 1, 2 and 3.
  EXPECT_EQ(AdvanceAt(font, word, index), 1);
  EXPECT_EQ(AdvanceAt(font, word, index), 2);
  EXPECT_EQ(AdvanceAt(font, word, index), 3);
}

TEST(SvgDocumentFontTest, MetricsDefaultToTheEmAndScaleWithUnitsPerEm) {
  SvgDocumentFont font(20);
  EXPECT_FLOAT_EQ(font.metric(SvgFontMetric::Ascent), 20);
  // For a size of 20 the default underline lies an eighth of it below the baseline, 2.5, and is a
  // twelfth of it thick, about 1.67.
  EXPECT_FLOAT_EQ(font.metric(SvgFontMetric::UnderlinePosition), -2.5f);
  EXPECT_NEAR(font.metric(SvgFontMetric::UnderlineThickness), 1.67f, 0.01f);
  EXPECT_EQ(font.ExcessHeight(), 0);
  // The units have to be set before the metrics and glyphs that are given in them. An ascent of
  // 1638 then becomes 1638 / 2048 * 20, about 16.
  font.SetUnitsPerEm(2048);
  font.SetMetric(SvgFontMetric::Ascent, 1638);
  EXPECT_FLOAT_EQ(font.metric(SvgFontMetric::Ascent), 1638.0f / 2048 * 20);
  // Outlines and advances are scaled as they are added.
  ASSERT_EQ(font.AddGlyph(u"x", u"", Square(2048).get(), 1024, {}, SvgArabicForm::None), STATUS_OK);
  size_t index = 0;
  float advance = 0;
  Ref<SvgPathValue> outline;
  ASSERT_EQ(font.NextGlyph(u"x", index, true, advance, outline), STATUS_OK);
  // 1024 is half of the 2048 units in an em, so the advance is half of the size of 20. The
  // outline's 2048 units become the full 20.
  EXPECT_FLOAT_EQ(advance, 10);
  ASSERT_TRUE(outline);
  EXPECT_FLOAT_EQ(outline->list().Segment(1).x, 20);
}

TEST(SvgDocumentFontTest, KerningNarrowsTheNextGlyphButNotTheTextWidth) {
  SvgDocumentFont font(1000);
  ASSERT_EQ(font.AddGlyph(u"A", u"", nullptr, 600, {}, SvgArabicForm::None), STATUS_OK);
  ASSERT_EQ(font.AddGlyph(u"V", u"vee", nullptr, 600, {}, SvgArabicForm::None), STATUS_OK);
  ASSERT_EQ(font.AddKernPair(true, {{}, {u"ve"}, {u"A"}, {}, 100}), STATUS_OK);
  size_t index = 0;
  // A is followed by V, so its advance of 600 is narrowed by 100. V ends the text and keeps its
  // 600.
  EXPECT_EQ(AdvanceAt(font, u"AV", index), 500);
  EXPECT_EQ(AdvanceAt(font, u"AV", index), 600);
  index = 0;
  // The pair works in one order only: V followed by A is not narrowed.
  EXPECT_EQ(AdvanceAt(font, u"VA", index), 600);
  // The width is the plain sum of 600 and 600, without the kerning.
  EXPECT_EQ(font.TextWidth(u"AV", 0), 1200);
}

TEST(SvgDocumentFontTest, ArcsInOutlinesBecomeCurvesThroughTheSamePoints) {
  Ref<SvgPathValue> circle = MakeRef<SvgPathValue>();
  circle->MoveTo(0, 0, false);
  // A half circle of radius 50 from (0, 0) to (100, 0). Scaling by 2 puts its end at (200, 0) and
  // its centre at (100, 0).
  circle->ArcTo(50, 50, 0, false, true, 100, 0, false);
  Ref<SvgPathValue> scaled;
  ASSERT_EQ(SvgScaledGlyphPath(*circle, 2, scaled), STATUS_OK);
  const auto& segments = scaled->list().segments();
  // At least three segments means the opening move and two or more curves. The loops below start
  // at 1 to leave out the move.
  ASSERT_GE(segments.size(), 3u);
  for (size_t i = 1; i < segments.size(); ++i) EXPECT_EQ(segments[i].kind, SvgPathSegmentKind::CubicTo);
  EXPECT_NEAR(segments.back().x, 200, 0.01);
  EXPECT_NEAR(segments.back().y, 0, 0.01);
  // Half a circle of radius 100 about (100, 0): every end point lies on it.
  for (size_t i = 1; i < segments.size(); ++i) EXPECT_NEAR(std::hypot(segments[i].x - 100, segments[i].y), 100, 0.01);
}

/// Counts the glyphs it makes; every character gets one, of advance 1, except '#', which it cannot make.
class CountingFont final : public SvgGlyphFont {
 public:
  // The flag is what NeedsWholeText answers, and so decides whether the cache keeps one entry for
  // a whole text or one for each character.
  explicit CountingFont(bool whole_text = false) : whole_text_(whole_text) {}
  Status NextGlyph(WideView text, size_t& index, bool horizontal, float& advance, Ref<SvgPathValue>& outline) override {
    if (index >= text.size()) return STATUS_BAD_ARGUMENT;
    // Noted before the check for '#', so a request that fails is recorded too, while made counts
    // only the glyphs that succeed.
    asked_horizontal.push_back(horizontal);
    if (text[index] == u'#') return STATUS_ERROR;
    ++made;
    advance = 1;
    outline = Square(1);
    ++index;
    return STATUS_OK;
  }
  bool NeedsWholeText(WideView) const override { return whole_text_; }

  int made = 0;
  std::vector<bool> asked_horizontal;

 private:
  bool whole_text_;
};

TEST(SvgGlyphRunCacheTest, RecordsHandedOutOutliveTheEntriesThatAManyCharacterRequestReplaces) {
  SvgGlyphRunCache cache;
  CountingFont font;
  std::u16string text;
  // The 200 characters all differ, so none can share an entry, and they are more than the cache
  // holds.
  for (char16_t c = 0x4E00; c < 0x4E00 + 200; ++c) text += c;
  SvgGlyphRun run;
  ASSERT_EQ(cache.GetRun(font, text, true, {}, run), STATUS_OK);
  EXPECT_EQ(cache.size(), SvgGlyphRunCache::kCapacity);
  ASSERT_EQ(run.size(), 200u);
  // The first records' entries are gone, but the records are still whole.
  for (const Ref<SvgGlyphRecord>& record : run) {
    // The run holds references of its own, so a record lives on after its entry has been replaced.
    ASSERT_TRUE(record->outline);
    EXPECT_EQ(record->outline->list().Count(), Square(1)->list().Count());
    EXPECT_EQ(record->characters, 1);
  }
}

TEST(SvgGlyphRunCacheTest, TheLeastRecentlyUsedEntryGoesFirst) {
  SvgGlyphRunCache cache;
  CountingFont font;
  SvgGlyphRun run;
  std::u16string text;
  // 128 different characters fill the cache exactly. They start at '0', which comes after '#', so
  // the font can make every one of them.
  for (char16_t c = u'0'; c < u'0' + 128; ++c) text += c;
  ASSERT_EQ(cache.GetRun(font, text, true, {}, run), STATUS_OK);
  // Using "0" again makes "1" the oldest; a new character replaces it.
  ASSERT_EQ(cache.GetRun(font, u"0", true, {}, run), STATUS_OK);
  ASSERT_EQ(cache.GetRun(font, u"\u4E00", true, {}, run), STATUS_OK);
  EXPECT_EQ(cache.size(), 128u);
  const int made = font.made;
  // "0" is asked for before "1" because the request for "1" misses and pushes out another entry.
  ASSERT_EQ(cache.GetRun(font, u"0", true, {}, run), STATUS_OK);
  EXPECT_EQ(font.made, made);
  ASSERT_EQ(cache.GetRun(font, u"1", true, {}, run), STATUS_OK);
  // "1" was replaced, so the font has to make it again.
  EXPECT_EQ(font.made, made + 1);
}

TEST(SvgGlyphRunCacheTest, KeysByFontTextAndDirection) {
  SvgGlyphRunCache cache;
  CountingFont per_character, whole(true);
  SvgGlyphRun run;
  ASSERT_EQ(cache.GetRun(per_character, u"AV", true, {}, run), STATUS_OK);
  // This font works character by character, so A and V get an entry each.
  EXPECT_EQ(cache.size(), 2u);
  ASSERT_EQ(cache.GetRun(whole, u"AV", true, {}, run), STATUS_OK);
  // The other font needs the whole text, so "AV" is a single entry, and the characters kept for
  // the first font are not reused.
  EXPECT_EQ(cache.size(), 3u);
  ASSERT_EQ(cache.GetRun(whole, u"AV", false, {}, run), STATUS_OK);
  EXPECT_EQ(cache.size(), 4u);
  // Each of the three requests appended two glyphs to the same run.
  EXPECT_EQ(run.size(), 6u);
  // A character the font cannot make gives nothing, then and later.
  run.clear();
  ASSERT_EQ(cache.GetRun(per_character, u"#", true, {}, run), STATUS_OK);
  ASSERT_EQ(cache.GetRun(per_character, u"#", true, {}, run), STATUS_OK);
  EXPECT_TRUE(run.empty());
  cache.ForgetFont(whole);
  // Two entries for A and V, one for '#' and two for the whole texts make five. Forgetting the
  // second font removes its two. The failed '#' is therefore kept as an entry of its own.
  EXPECT_EQ(cache.size(), 3u);
  ASSERT_EQ(cache.GetRun(per_character, u"", true, {}, run), STATUS_OK);
  EXPECT_TRUE(run.empty());
}

TEST(SvgGlyphRunCacheTest, GlyphOrientationTurnsGlyphsAndChoosesTheDirectionAsked) {
  SvgGlyphRunCache cache;
  CountingFont font;
  SvgGlyphRun run;
  // Vertical text, orientation auto: Latin turns and is asked horizontally, an ideograph stays upright.
  ASSERT_EQ(cache.GetRun(font, u"A\u4E00", false, {}, run), STATUS_OK);
  ASSERT_EQ(run.size(), 2u);
  EXPECT_EQ(run[0]->rotation, 90);
  EXPECT_EQ(run[1]->rotation, 0);
  // The turned Latin letter asked for its horizontal glyph, and the upright ideograph for its
  // vertical one.
  EXPECT_EQ(font.asked_horizontal, (std::vector<bool>{true, false}));
  // Horizontal text turned by 90 degrees asks the vertical glyphs.
  run.clear();
  // B has not been used before, so the cache must ask the font, and the last entry of
  // asked_horizontal belongs to this request.
  ASSERT_EQ(cache.GetRun(font, u"B", true, {.horizontal = 90}, run), STATUS_OK);
  EXPECT_EQ(run[0]->rotation, 90);
  EXPECT_FALSE(font.asked_horizontal.back());
}

}  // namespace
}  // namespace torvi
