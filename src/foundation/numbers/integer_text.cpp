/*
 * Reads integers from the start of narrow or wide text and writes them in a chosen radix. The
 * 32-bit readers share `Scan`, which gathers sign, prefix and digits into a 64-bit value, and
 * differ in how `AsSigned` or `AsUnsigned` narrows it. Bad input is reported in the result, not
 * raised.
 */
#include "foundation/numbers/integer_text.h"

#include <algorithm>
#include <charconv>

#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"

namespace torvi {
namespace {

constexpr int kLargestRadix = 36;

// `kLargestRadix` stands for "no digit", as it is not below any radix that `Scan` accepts.
int DigitValue(char32_t c) {
  if (IsAsciiDigit(c)) return static_cast<int>(c - '0');
  return IsAsciiAlpha(c) ? static_cast<int>(ToLowerAscii(c) - 'a' + 10) : kLargestRadix;
}

/// A number whose magnitude stops growing once it is beyond 32 bits.
struct Scanned {
  int64_t value = 0;
  size_t length = 0;
  size_t end = 0;
};

template <class View>
Scanned Scan(View text, int radix) {
  // Above both 32-bit ranges, so overflow still shows, yet small enough that one more step by 36
  // fits in 64 bits.
  constexpr int64_t kBeyondRange = int64_t{1} << 33;
  if (radix < 0 || radix == 1 || radix > kLargestRadix) return {};
  View rest = StripSpace(text, TextEnds::Leading);
  const bool negative = rest.starts_with('-');
  if (negative || rest.starts_with('+')) rest.remove_prefix(1);
  const bool has_prefix = (radix == 0 || radix == 16) && StartsWithIgnoreCase(rest, "0x");
  Scanned number;
  number.end = text.size() - rest.size() + (has_prefix ? 2 : 0);
  // A "0x" that no hexadecimal digit follows is the number 0.
  if (has_prefix && rest.size() > 2 && IsHexDigit(rest[2])) {
    rest.remove_prefix(2);
    radix = 16;
  }
  if (radix == 0) radix = rest.starts_with('0') ? 8 : 10;

  for (; !rest.empty() && DigitValue(rest.front()) < radix; rest.remove_prefix(1)) {
    number.value = std::min(number.value * radix + DigitValue(rest.front()), kBeyondRange);
    // Counted from the start of `text`: "  -0x1F" uses 7 units.
    number.length = text.size() - rest.size() + 1;
  }
  number.end = std::max(number.end, number.length);
  if (negative) number.value = -number.value;
  return number;
}

ParsedInteger<int32_t> AsSigned(Scanned number) {
  const int64_t value = std::clamp<int64_t>(number.value, INT32_MIN, INT32_MAX);
  return {static_cast<int32_t>(value), number.length, number.end, value != number.value};
}

ParsedInteger<uint32_t> AsUnsigned(Scanned number) {
  // Only the magnitude is tested, and a negative number wraps as in C: "-1" gives 4294967295
  // without overflow.
  const bool overflow = std::abs(number.value) > UINT32_MAX;
  return {overflow ? UINT32_MAX : static_cast<uint32_t>(number.value), number.length, number.end, overflow};
}

template <class Integer>
WideString ToText(Integer value, int radix) {
  // Radix 2 takes one unit for each bit, and a minus sign one more.
  char digits[sizeof(Integer) * 8 + 1];
  return WideString(
      digits, std::to_chars(digits, std::end(digits), value, radix >= 2 && radix <= kLargestRadix ? radix : 10).ptr);
}

}  // namespace

ParsedInteger<int32_t> UniStrToL(WideView text, int radix) { return AsSigned(Scan(text, radix)); }
ParsedInteger<uint32_t> UniStrToUL(WideView text, int radix) { return AsUnsigned(Scan(text, radix)); }
ParsedInteger<int32_t> StrToL(std::string_view text, int radix) { return AsSigned(Scan(text, radix)); }
ParsedInteger<uint32_t> StrToUL(std::string_view text, int radix) { return AsUnsigned(Scan(text, radix)); }

std::optional<int64_t> TextToInt64(std::string_view text) {
  text = TrimAsciiSpace(text);
  int64_t value = 0;
  // `from_chars` takes no plus sign either. Text after the digits is ignored, so "12px" gives 12.
  if (text.starts_with('-') || std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
    return std::nullopt;
  return value;
}

int64_t ReadLeadingDigits(WideView text, int64_t cap) {
  int64_t number = 0;
  for (const char16_t c : text) {
    if (!IsAsciiDigit(c)) break;
    const int64_t digit = c - u'0';
    // With a cap of 255, "256" goes 2, 25, then 250 + min(6, 5) = 255. Testing against cap / 10
    // first keeps the multiplication from overflowing.
    number = number > cap / 10 ? cap : number * 10 + std::min(digit, cap - number * 10);
  }
  return number;
}

WideString IntToUniStr(int64_t value, int radix) { return ToText(value, radix); }
WideString UIntToUniStr(uint64_t value, int radix) { return ToText(value, radix); }

}  // namespace torvi
