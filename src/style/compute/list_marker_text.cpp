/*
 * Turns a list item's number into the text of its marker, choosing the numbering scheme by list
 * style. ListMarkerText is the entry point: none and the bullets give empty text, and the other
 * styles go to a Roman, letter-sequence, additive or decimal routine. The alphabets are plain data
 * in which a letter's index fixes its worth, so their order must not change. Nothing is kept
 * between calls.
 */
#include "style/compute/list_marker_text.h"

#include <algorithm>
#include <string>

#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

constexpr WideView kLowerLatin = u"abcdefghijklmnopqrstuvwxyz";
constexpr WideView kUpperLatin = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr WideView kGreek = u"αβγδεζηθικλμνξοπρστυφχψω";

// The letters for 1 to 9, 10 to 90, 100 to 900, 1000 to 9000, 10000 and 20000.
constexpr WideView kArmenian = u"ԱԲԳԴԵԶԷԸԹԺԻԼԽԾԿՀՁՂՃՄՅՆՇՈՉՊՋՌՍՎՏՐՑՒՓՔՕՖ";
constexpr WideView kGeorgian = u"აბგდევზჱთიკლმნჲოპჟრსტუფქღყშჩცძწჭხჴჯჰჵ?";
/// A marker holds at most this many letters; a larger number loses its smallest parts.
constexpr size_t kMaxAdditiveLetters = 99;

WideString DecimalText(int64_t number) { return FromLatin1(std::to_string(number)); }

// Counts without a zero digit, so z is followed by aa. Each round puts a letter in front, and the
// minus one in the step makes up for the missing zero: 28 over 26 letters starts at 27 and gives
// b, then 0 gives a, then -1 ends the loop with "ab".
WideString BijectiveMarkerText(int number, WideView alphabet) {
  WideString text;
  if (number < 0) return text;
  const int base = static_cast<int>(alphabet.size());
  for (int rest = std::max(number - 1, 0); rest >= 0; rest = rest / base - 1) text.insert(0, 1, alphabet[rest % base]);
  return text;
}

// Nine letters share each power of ten: index 20 has remainder 2 and quotient 2, hence 3 times
// 100.
int AdditiveValue(size_t letter) {
  int value = static_cast<int>(letter % 9) + 1;
  for (size_t power = 0; power < letter / 9; ++power) value *= 10;
  return value;
}

WideString AdditiveMarkerText(int number, WideView letters) {
  if (number < 0) return DecimalText(number);
  WideString text;
  // Runs from the largest value down, so 12 takes the letter for 10 and then the one for 2.
  for (size_t letter = letters.size(); letter-- > 0;) {
    const int value = AdditiveValue(letter);
    for (; number >= value && text.size() < kMaxAdditiveLetters; number -= value) text += letters[letter];
  }
  return text;
}

}  // namespace

WideString RomanNumeralText(int number, bool upper_case) {
  static constexpr std::pair<int, WideView> kNumerals[] = {
      {1000, u"M"}, {900, u"CM"}, {500, u"D"}, {400, u"CD"}, {100, u"C"}, {90, u"XC"}, {50, u"L"},
      {40, u"XL"},  {10, u"X"},   {9, u"IX"},  {5, u"V"},    {4, u"IV"},  {1, u"I"}};
  if (number >= 4000) return u"....";
  WideString text;
  // The subtractive pairs are entries of their own, so plain greedy subtraction turns 1994 into
  // MCMXCIV.
  for (const auto& [value, numeral] : kNumerals) {
    for (; number >= value; number -= value) text += numeral;
  }
  return upper_case ? text : ToLowerAscii(text);
}

WideString ListMarkerText(int number, ListStyleType type) {
  switch (type) {
    case ListStyleType::None:
    case ListStyleType::Disc:
    case ListStyleType::Circle:
    case ListStyleType::Square:
    case ListStyleType::Box: return {};
    case ListStyleType::LowerRoman:
    case ListStyleType::UpperRoman: return RomanNumeralText(number, type == ListStyleType::UpperRoman);
    case ListStyleType::LowerAlpha:
    case ListStyleType::LowerLatin: return BijectiveMarkerText(number, kLowerLatin);
    case ListStyleType::UpperAlpha:
    case ListStyleType::UpperLatin: return BijectiveMarkerText(number, kUpperLatin);
    case ListStyleType::LowerGreek: return BijectiveMarkerText(number, kGreek);
    case ListStyleType::Armenian: return AdditiveMarkerText(number, kArmenian);
    case ListStyleType::Georgian: return AdditiveMarkerText(number, kGeorgian);
    // Every number below ten takes the zero, negative ones too, in front of their sign.
    case ListStyleType::DecimalLeadingZero: return (number < 10 ? u"0" : u"") + DecimalText(number);
    default: return DecimalText(number);
  }
}

}  // namespace torvi
