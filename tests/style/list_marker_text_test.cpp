/*
 * Checks the text that ListMarkerText makes for an item's number in a list style, from one table
 * of number, style and expected text. The rows sit mostly at the edges of a style's range, where
 * the text gets longer, falls back or is empty.
 */
#include "style/compute/list_marker_text.h"

#include <gtest/gtest.h>

namespace torvi {
namespace {

TEST(ListMarkerText, NumbersInEveryStyle) {
  using enum ListStyleType;
  // Letter styles have no zero digit: after Z (26) comes AA, so 702 = 26 * 26 + 26 is ZZ and 703
  // is aaa. Armenian repeats its letter for 20000, so 700000 takes 35 of them, and 99 is the most
  // it writes.
  const std::tuple<int, ListStyleType, WideString> kCases[] = {
      {3999, UpperRoman, u"MMMCMXCIX"},
      {4000, LowerRoman, u"...."},
      {14, LowerRoman, u"xiv"},
      {-5, UpperRoman, u""},
      {26, LowerAlpha, u"z"},
      {702, UpperLatin, u"ZZ"},
      {703, LowerAlpha, u"aaa"},
      {0, LowerAlpha, u"a"},
      {-1, LowerAlpha, u""},
      {24, LowerGreek, u"\u03C9"},
      {25, LowerGreek, u"\u03B1\u03B1"},
      {1999, Armenian, u"\u054C\u054B\u0542\u0539"},
      {30000, Armenian, u"\u0556\u0555"},
      {17468, Georgian, u"\u10F5\u10F4\u10E3\u10F2\u10F1"},
      {20000, Georgian, u"?"},
      {700000, Armenian, WideString(35, u'\u0556')},
      {0x1FFFFFFF, Armenian, WideString(99, u'\u0556')},
      {5, DecimalLeadingZero, u"05"},
      {-5, DecimalLeadingZero, u"0-5"},
      {-15, DecimalLeadingZero, u"0-15"},
      {12, DecimalLeadingZero, u"12"},
      {-3, Hebrew, u"-3"},
      // A number keeps all its digits: a shortened one would name another item.
      {1234567890, Decimal, u"1234567890"},
      {-123456789, Katakana, u"-123456789"},
      {7, Disc, u""},
  };
  // Both sides are compared as UTF-8, and a failure names the row by its number.
  for (const auto& [number, type, text] : kCases) {
    EXPECT_EQ(ToUtf8(ListMarkerText(number, type)), ToUtf8(text)) << number;
  }
}

}  // namespace
}  // namespace torvi
