#include "display/text/word_scanner.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/engine/engine_test.h"

namespace torvi {
namespace {

/// The scanner asks the fonts which face shows each run.
using WordScannerTest = EngineTest;

std::vector<TextWord> Scan(WideView text, WhiteSpace white_space = WhiteSpace::Normal) {
  WordScanner scanner(text, 0, {.white_space = white_space});
  std::vector<TextWord> words;
  while (const std::optional<TextWord> word = scanner.Next()) words.push_back(*word);
  return words;
}

// A word keeps no category of its own: it is read again from the text, as the scanner cut it.
TEST_F(WordScannerTest, AWordHasTheCategoryOfWhatItStartsWith) {
  struct Case {
    std::u16string_view text;
    WhiteSpace white_space;
    std::vector<BidiCategory> categories;
  };
  const Case cases[] = {
      {u"abc \u05D0\u05D1 12", WhiteSpace::Normal, {BidiCategory::L, BidiCategory::R, BidiCategory::EN}},
      {u"\u0627\u0644 x\u00ADy",
       WhiteSpace::Normal,
       {BidiCategory::AL, BidiCategory::L, BidiCategory::BN, BidiCategory::L}},
      {u"a\tb  c",
       WhiteSpace::Pre,
       {BidiCategory::L, BidiCategory::WS, BidiCategory::L, BidiCategory::WS, BidiCategory::L}},
      {u"  lead", WhiteSpace::Normal, {BidiCategory::WS, BidiCategory::L}},
  };
  for (const Case& test : cases) {
    const std::vector<TextWord> words = Scan(test.text, test.white_space);
    std::vector<BidiCategory> categories;
    for (const TextWord& word : words) categories.push_back(BidiCategoryOf(word, test.text));
    EXPECT_EQ(categories, test.categories) << std::string(test.text.begin(), test.text.end());
  }
}

// Where a line may break inside a long address: after a closing bracket, a number sign, a dollar or percent sign, an at
// sign or a low line, and before an opening bracket; with the rule off, only where the text itself allows it.
TEST_F(WordScannerTest, PunctuationOffersBreaksWhenAsked) {
  const auto cut = [](std::u16string_view text, bool at_punctuation) {
    WordScanner scanner(text, 0, {.break_at_punctuation = at_punctuation});
    std::u16string marked;
    while (const std::optional<TextWord> word = scanner.Next()) {
      if (word->can_break_before) marked += u'|';
      marked += text.substr(word->start, word->length);
    }
    return std::string(marked.begin(), marked.end());
  };
  const struct {
    std::u16string_view text;
    std::string_view with_rule, without_rule;
  } kCases[] = {
      {u"a_b@c#d", "a_|b@|c#|d", "a_b@c#d"},
      {u"(x)y", "(x)|y", "(x)y"},
      {u"x]y", "x]|y", "x]y"},
      {u"50%,", "50%|,", "50%,"},
  };
  for (const auto& [text, with_rule, without_rule] : kCases) {
    const std::string shown(text.begin(), text.end());
    EXPECT_EQ(cut(text, true), with_rule) << shown;
    EXPECT_EQ(cut(text, false), without_rule) << shown;
  }
}

// Offsets, lengths and widths share their bits with the word's marks: the longest text a node holds keeps them apart.
TEST_F(WordScannerTest, WordsOfTheLongestTextKeepTheirPlacesAndMarks) {
  std::u16string text;
  while (text.size() + 3 <= 32766) text += u"ab ";
  text += u"\u00ADz";
  const std::vector<TextWord> words = Scan(text);
  ASSERT_GE(words.size(), 3u);
  const TextWord& before = words[words.size() - 3];
  EXPECT_EQ(before.start, text.size() - 5);
  EXPECT_EQ(before.length, 2);
  EXPECT_TRUE(before.has_trailing_space);
  EXPECT_TRUE(before.follows_space);
  EXPECT_TRUE(words[words.size() - 2].IsSoftHyphen());
  EXPECT_EQ(words.back().start, text.size() - 1);
  EXPECT_FALSE(words.back().IsBlank() || words.back().IsTab() || words.back().ends_line);

  TextWord wide;
  wide.width = 32767;
  EXPECT_EQ(wide.width, 32767);
  EXPECT_FALSE(wide.has_trailing_space);
  EXPECT_EQ(wide.fallback_font, TextWord::kOwnFont);
}

}  // namespace
}  // namespace torvi
