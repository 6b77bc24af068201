/*
 * Compares strings and formats numbers for display. A comparison makes up to three passes, by base
 * letter, accent and case, each deciding only if those before it tie. Formatting makes plain text
 * with a "." first, and `Localize` then puts in the user's separators.
 */
#include "foundation/services/locale.h"

#include <algorithm>
#include <string>

#include "foundation/numbers/double_conversion.h"
#include "foundation/strings/ascii.h"
#include "foundation/unicode/character_class.h"
#include "platform/services/user_locale.h"

namespace torvi {
namespace {

/// The letter that a character sorts with: Latin-1 letters lose their accents.
char16_t BaseLetter(char16_t c) {
  constexpr WideView kFromE0 = u"aaaaaaaceeeeiiiidnooooo\u00F7ouuuuy\u00FEy";
  const char16_t lower = UnicodeToLower(c);
  return lower >= 0xE0 && lower <= 0xFF ? kFromE0[lower - 0xE0] : lower;
}

template <class Key>
int CompareBy(WideView first, WideView second, Key key) {
  const auto [a, b] = std::ranges::mismatch(first, second, {}, key, key);
  // At least one string ran out: a prefix sorts first, and equal strings give 0.
  if (a == first.end() || b == second.end()) return (a != first.end()) - (b != second.end());
  return key(*a) < key(*b) ? -1 : 1;
}

WideString Localize(NarrowString number, bool grouping) {
  constexpr size_t kGroupSize = 3;
  const platform::UserLocale locale = platform::GetUserLocale();
  size_t end = std::min(number.find('.'), number.size());
  if (end < number.size()) number.replace(end, 1, locale.decimal_point);
  // Works leftwards, so insertions do not move what is still to be read: with commas, "-1234567"
  // becomes "-1234,567", then "-1,234,567". The digit test keeps a separator from following the
  // minus of "-123".
  while (grouping && end > kGroupSize && IsAsciiDigit(number[end - kGroupSize - 1]))
    number.insert(end -= kGroupSize, locale.thousands_separator);
  return FromUtf8(number);
}

}  // namespace

int Locale::CompareStrings(WideView first, WideView second, bool ignore_case) {
  if (const int by_letter = CompareBy(first, second, BaseLetter)) return by_letter;
  if (const int by_accent = CompareBy(first, second, UnicodeToLower)) return by_accent;
  // False sorts before true, so lower case comes first.
  return ignore_case ? 0 : CompareBy(first, second, [](char16_t c) { return UniIsUpper(c); });
}

WideString Locale::FormatInt(int64_t value, bool grouping) { return Localize(std::to_string(value), grouping); }

WideString Locale::FormatUInt64(uint64_t value, bool grouping) { return Localize(std::to_string(value), grouping); }

WideString Locale::FormatDouble(double value, int decimals, bool grouping) {
  return Localize(DoubleToFixedText(value, decimals), grouping);
}

}  // namespace torvi
