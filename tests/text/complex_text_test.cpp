/*
 * Checks bidirectional reordering, Arabic and Indic shaping, and the choice of grapheme and
 * line-break points. Reordered runs a whole calculation: it feeds characters in logical order,
 * flushes what is still pending, then joins the runs in visual order. The other tests call the
 * calculation, the shaper or the boundary functions directly and compare the results with known
 * answers.
 */
#include "text/bidi/bidi_calculation.h"
#include "text/unicode/shaping.h"
#include "text/unicode/text_boundaries.h"

namespace torvi {
namespace {

/// The text from left to right. Capitals stand for Hebrew letters.
WideString Reordered(WideView text, std::optional<BidiDirection> direction) {
  BidiCalculation bidi;
  if (direction) bidi.SetParagraphDirection(*direction);
  for (int i = 0; i < std::ssize(text); ++i)
    bidi.BidiResolve(text[i] >= u'A' && text[i] <= u'Z' ? BidiCategory::R : UnicodeBidiCategory(text[i]), 1, nullptr,
                     i);
  // Characters whose direction still depends on what follows reach a run only here, so Runs() must
  // not be read earlier.
  bidi.FlushPending();

  WideString shown;
  for (const size_t index : VisualOrder(bidi.Runs())) {
    const BidiRun& run = bidi.Runs()[index];
    const WideView part = text.substr(run.start, run.amount);
    shown += run.IsRightToLeft() ? WideString(part.rbegin(), part.rend()) : WideString(part);
  }
  return shown;
}

TEST(Bidi, OrdersMixedText) {
  using enum BidiDirection;
  // In the price case the dollar sign, comma and point belong to the number, so $1,200.50 keeps
  // its order inside right-to-left text. In the case with "1-2" the Arabic letter turns the digits
  // into Arabic numbers, which a hyphen does not join, so they swap places. Where no direction is
  // given, the first strong letter sets it.
  const std::tuple<std::optional<BidiDirection>, WideView, WideView> kCases[] = {
      {LeftToRight, u"car is THE CAR in town.", u"car is RAC EHT in town."},
      {RightToLeft, u"CAR IS the car TODAY.", u".YADOT the car SI RAC"},
      {RightToLeft, u"PAY $1,200.50 OR 5%!", u"!5% RO $1,200.50 YAP"},
      {LeftToRight, u"AB 12, 34 cd", u"34 ,12 BA cd"},
      {RightToLeft, u"ab 12% CD", u"DC ab 12%"},
      {RightToLeft, u"ب 1-2", u"2-1 ب"},
      {std::nullopt, u"  AB cd", u"cd BA  "},
      {LeftToRight, u"a \u202Ebc d\u202C e", u"a d cb e"},
      {LeftToRight, u"a \u202BBC d!\u202C e", u"a !d CB e"},
  };
  for (const auto& [direction, logical, visual] : kCases)
    EXPECT_EQ(ToUtf8(Reordered(logical, direction)), ToUtf8(visual));
}

TEST(Bidi, ReportsNeutralsToRevisitAndBoundsTheDepth) {
  BidiCalculation bidi(BidiDirection::LeftToRight);
  bidi.BidiResolve(BidiCategory::R, 10, nullptr, 0);
  bidi.BidiResolve(BidiCategory::WS, 3, nullptr, 10);
  // The white space that began at 10 was waiting between right-to-left and left-to-right text. The
  // L at 13 settles it, and the result tells from where.
  EXPECT_EQ(bidi.BidiResolve(BidiCategory::L, 10, nullptr, 13), 10);

  for (int i = 0; i < 500; ++i) bidi.PushEmbedding(BidiDirection::RightToLeft, false);
  // Levels go 1, 3, 5 and so on, and reach 61 after 31 pushes. The refused pushes are still
  // counted, so 499 pops leave one embedding and level 1.
  EXPECT_EQ(bidi.CurrentLevel(), 61);
  for (int i = 0; i < 499; ++i) bidi.PopEmbedding();
  EXPECT_EQ(bidi.CurrentLevel(), 1);
}

TEST(Bidi, KeepsNeutralsBeforeANumberInARunOfTheirOwn) {
  // A separator that no longer sits between two numbers is a neutral; it does not grow the letters' run.
  BidiCalculation bidi(BidiDirection::RightToLeft);
  bidi.BidiResolve(BidiCategory::R, 1, nullptr, 0);
  bidi.BidiResolve(BidiCategory::CS, 1, nullptr, 1);
  bidi.BidiResolve(BidiCategory::EN, 1, nullptr, 2);
  bidi.FlushPending();
  std::vector<std::pair<int, int>> runs;  // Start and level.
  for (const BidiRun& run : bidi.Runs()) runs.emplace_back(run.start, run.level);
  // The separator gets the paragraph's level 1, like the letter before it, yet starts a run of its
  // own; the number goes one level deeper, to 2.
  EXPECT_EQ(runs, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {2, 2}}));
}

TEST(Bidi, ClassesAreThoseOfUnicodeFive) {
  using enum BidiCategory;
  // Later Unicode data classes U+0600, U+0603 and U+06DD as AN, so a table made from newer data
  // would fail here.
  const std::pair<char32_t, BidiCategory> kCases[] = {
      {0x0009, S},  {0x000A, B},   {0x000C, WS},  {0x0085, B},   {0x05D0, R},  {0x0600, AL}, {0x0603, AL}, {0x06DD, AL},
      {0x0660, AN}, {0x202A, LRE}, {0x202E, RLO}, {0x202C, PDF}, {0xFB50, AL}, {0xFFE8, ON}, {0xFFFD, ON}, {0xFFFF, ON},
  };
  for (const auto& [character, category] : kCases)
    EXPECT_EQ(UnicodeBidiCategory(character), category) << std::hex << static_cast<uint32_t>(character);
}

TEST(Bidi, Mirrors) {
  EXPECT_EQ(MirrorCharacter(u'('), u')');
  EXPECT_EQ(MirrorCharacter(u'\u2208'), u'\u220B');
  EXPECT_FALSE(HasMirrorCharacter(u'a'));
}

TEST(Shaping, JoinsAndLigates) {
  // Lam and alef merge into one ligature, but a vowel mark between them prevents that while the
  // two still join. A tatweel joins on both sides, a zero-width non-joiner separates, and a
  // zero-width joiner shapes its neighbour; neither zero-width character is kept. The Devanagari
  // vowel sign moves before its consonant.
  const std::pair<WideView, WideView> kCases[] = {
      {u"\u0633\u0644\u0627\u0645", u"\uFEB3\uFEFC\uFEE1"},
      {u"\u0644\u0627", u"\uFEFB"},
      {u"\u0644\u064E\u0627", u"\uFEDF\u064E\uFE8E"},
      {u"\u0628\u0640\u0628", u"\uFE91\u0640\uFE90"},
      {u"\u0628\u200C\u0628", u"\uFE8F\uFE8F"},
      {u"\u200D\u0628\u200D", u"\uFE92"},
      {u"\u0915\u093F", u"\u093F\u0915"},
      {u"\u0D28\u0D4D\u200D", u"\u0D7B"},
  };
  for (const auto& [text, shaped] : kCases) EXPECT_EQ(ShapeComplexText(text), shaped);
}

TEST(TextBoundaries, KeepClustersAndWordsTogether) {
  EXPECT_FALSE(IsGraphemeBoundary(u'e', u'\u0301'));
  EXPECT_FALSE(IsGraphemeBoundary(u'\r', u'\n'));
  EXPECT_FALSE(IsGraphemeBoundary(u'\u1100', u'\u1161'));
  EXPECT_TRUE(IsGraphemeBoundary(u'한', u'글'));

  using enum LineBreakOpportunity;
  EXPECT_EQ(LineBreakBetween(u'a', u'b', false), No);
  EXPECT_EQ(LineBreakBetween(u'a', u'b', true), Yes);
  EXPECT_EQ(LineBreakBetween(u'-', u'b', false), Yes);
  EXPECT_EQ(LineBreakBetween(u'日', u'本', false), Yes);
  // A closing full stop may not begin a line, even where the last argument allows a break between
  // any two letters.
  EXPECT_EQ(LineBreakBetween(u'本', u'。', true), No);
  EXPECT_EQ(LineBreakBetween(u'e', u'\u0301', false), Undecided);
}

}  // namespace
}  // namespace torvi
