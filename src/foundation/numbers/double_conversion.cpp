/*
 * Converts between doubles and text in both directions. Reading strips white space and a sign,
 * measures the number by hand and lets `std::from_chars` convert just that stretch. Writing mostly
 * goes through `Decimal`: `std::to_chars` makes the digits, `SplitDigits` trims them, `PlainForm`
 * or `ExponentForm` lays them out, and `Signed` adds the sign. The exponential, fixed and
 * precision texts round an exact expansion in `RoundedAway`, while the printf text keeps the
 * library's rounding. The shortest text of a finite nonzero value is built straight into a buffer,
 * without a `Decimal`.
 */
#include "foundation/numbers/double_conversion.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"

namespace torvi {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
/// The decimal expansion of every double ends within this many places.
constexpr int kMostDigits = 1100;
// These bound the plain notation: 0.000001 is "1" with point -5 and stays plain, while 1e-7 has
// point -6; 1e20 has point 21 and is written out, while 1e21 becomes "1e+21".
constexpr int kSmallestPlainPoint = -5;
constexpr int kLargestPlainPoint = 21;

/// The length of the unsigned decimal number that `text` starts with.
template <class View>
size_t MeasureNumber(View text) {
  const auto skip_digits = [text](size_t index) {
    while (index < text.size() && IsAsciiDigit(text[index])) ++index;
    return index;
  };
  const auto is_at = [text](size_t index, char c) { return index < text.size() && ToLowerAscii(text[index]) == c; };
  size_t end = skip_digits(0);
  // A point needs a digit on one side at least: "5." and ".5" both measure 2, but after a lone "."
  // the scan stops at index 1 and `end` stays 0.
  if (is_at(end, '.') && skip_digits(end + 1) > 1) end = skip_digits(end + 1);
  if (end == 0 || !is_at(end, 'e')) return end;
  const size_t exponent = end + 1 + (is_at(end + 1, '+') || is_at(end + 1, '-'));
  // An exponent counts only if it has a digit, so "12e+" measures 2.
  return skip_digits(exponent) > exponent ? skip_digits(exponent) : end;
}

double ConvertNumber(std::string_view number) {
  double value = 0;
  if (std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc()) return value;
  // Out of range: where the first digit stands says on which side.
  const std::string_view mantissa = number.substr(0, number.find_first_of("eE"));
  const int64_t exponent = mantissa.size() < number.size() ? Atoi(number.substr(mantissa.size() + 1)) : 0;
  const int64_t point = std::min(mantissa.find('.'), mantissa.size());
  // "1e400" compares 400 + 1 with index 0 and gives infinity; "1e-400" compares -399 and gives 0.
  return exponent + point > static_cast<int64_t>(mantissa.find_first_not_of("0.")) ? kInfinity : 0;
}

double ConvertNumber(WideView number) { return ConvertNumber(ToLatin1(number)); }

/// Reads the "(hex digits)" that may follow "nan", white space allowed inside, into the payload bits of a NaN.
/// Leaves `used` as it is when the part is not well-formed or the payload is zero.
template <class View>
double ReadNanPayload(View text, size_t& used) {
  const double quiet = std::numeric_limits<double>::quiet_NaN();
  size_t at = used;
  const auto skip_space = [&] {
    while (at < text.size() && IsAsciiSpace(text[at])) ++at;
  };
  if (at >= text.size() || text[at] != '(') return quiet;
  ++at;
  skip_space();
  constexpr uint64_t kMantissaBits = (uint64_t{1} << 52) - 1;
  uint64_t payload = 0;
  const size_t digits_start = at;
  for (; at < text.size() && IsHexDigit(text[at]); ++at)
    payload = (payload << 4 | static_cast<uint64_t>(HexDigitValue(text[at]))) & kMantissaBits;
  if (at == digits_start) return quiet;
  skip_space();
  if (at >= text.size() || text[at] != ')') return quiet;
  used = at + 1;
  if (payload == 0) return quiet;
  // The exponent bits are all ones, so with a zero payload this pattern would be infinity and not
  // a NaN.
  return std::bit_cast<double>(uint64_t{0x7FF00000} << 32 | payload);
}

template <class View>
double Parse(View text, size_t* length) {
  View rest = StripSpace(text, TextEnds::Leading);
  const bool negative = rest.starts_with('-');
  if (negative || rest.starts_with('+')) rest.remove_prefix(1);
  double value = 0;
  size_t used = MeasureNumber(rest);
  if (used > 0) {
    value = ConvertNumber(rest.substr(0, used));
  } else if (StartsWithIgnoreCase(rest, "inf")) {
    value = kInfinity;
    used = StartsWithIgnoreCase(rest, "infinity") ? 8 : 3;
  } else if (StartsWithIgnoreCase(rest, "nan")) {
    used = 3;
    value = ReadNanPayload(rest, used);
  }
  // White space and sign count too: "  -1.5x" has 7 units, 4 of them still in `rest`, so the
  // length is 7 - 4 + 3 = 6.
  if (length) *length = used > 0 ? text.size() - rest.size() + used : 0;
  // A NaN ignores the sign, and a "-" without a number gives 0, not -0.
  return negative && used > 0 && !std::isnan(value) ? -value : value;
}

/// Reads what `std::to_chars` wrote, in either notation.
Decimal SplitDigits(std::string_view text) {
  // "1.25e+02" starts with point 1, gains 2 and ends as "125" with point 3. "0.00125" also starts
  // with point 1, loses three leading zeros and ends as "125" with point -2.
  const std::string_view mantissa = text.substr(0, text.find('e'));
  Decimal decimal{NarrowString(mantissa), static_cast<int>(std::min(mantissa.find('.'), mantissa.size()))};
  if (mantissa.size() < text.size()) decimal.point += Atoi(text.substr(mantissa.size() + 1));
  std::erase(decimal.digits, '.');
  const size_t leading_zeros = decimal.digits.find_first_not_of('0');
  if (leading_zeros == text.npos) return {"0", 1};
  decimal.digits.erase(decimal.digits.find_last_not_of('0') + 1).erase(0, leading_zeros);
  decimal.point -= static_cast<int>(leading_zeros);
  return decimal;
}

// Fills in zeros on both sides: "125" with point -2 gets three in front and becomes "0.00125", and
// "1" with point 3 becomes "100". Surplus digits are not cut, so callers round first.
NarrowString PlainForm(const Decimal& decimal, int least_fraction_digits) {
  NarrowString text = NarrowString(std::max(1 - decimal.point, 0), '0') + decimal.digits;
  const size_t integer_digits = std::max(decimal.point, 1);
  text.resize(std::max(text.size(), integer_digits + std::max(least_fraction_digits, 0)), '0');
  if (text.size() > integer_digits) text.insert(integer_digits, 1, '.');
  return text;
}

// Laying the digits out with point 1 leaves one digit before the point, and the exponent takes the
// rest of the scale: "125" with point 3 gives "1.25e+2", or "1.25e+02" with `two_digit_exponent`.
NarrowString ExponentForm(const Decimal& decimal, int least_fraction_digits, char letter = 'e',
                          bool two_digit_exponent = false) {
  const int exponent = decimal.point - 1;
  NarrowString text = PlainForm({decimal.digits, 1}, least_fraction_digits) + letter + (exponent < 0 ? '-' : '+');
  if (two_digit_exponent && std::abs(exponent) < 10) text += '0';
  return text + std::to_string(std::abs(exponent));
}

/// `exact` rounded to its first `keep` digits, a tie going away from zero as script number texts want.
Decimal RoundHalfAway(Decimal exact, int keep) {
  if (exact.point == Decimal::kNotFinite || keep >= static_cast<int>(exact.digits.size())) return exact;
  // With a negative `keep` the value is under a tenth of the last place kept, so it cannot round
  // up. With 0 it can, as 0.5 does to "1".
  if (keep < 0) return {"0", 1, exact.negative};
  // One digit decides because nothing was cut from `exact` before: a 5 here means half or more.
  const bool up = exact.digits[keep] >= '5';
  exact.digits.resize(keep);
  if (up) {
    int index = keep - 1;
    for (; index >= 0 && exact.digits[index] == '9'; --index) exact.digits[index] = '0';
    if (index >= 0) {
      ++exact.digits[index];
    } else {
      // Every kept digit was a 9, or none was kept: 9.96 to two digits turns "99" into "00", then
      // "100" with point 2, which is 10.
      exact.digits.insert(0, 1, '1');
      ++exact.point;
    }
  }
  // When only zeros or nothing remain, npos + 1 wraps to 0 and the whole text is erased.
  exact.digits.erase(std::min(exact.digits.find_last_not_of('0') + 1, exact.digits.size()));
  if (exact.digits.empty()) return {"0", 1, exact.negative};
  return exact;
}

/// The places after the point that a finite value's decimal expansion ends within: a double is a whole number times
/// 2^-n, and 2^-n ends at the nth place.
int ExactFractionDigits(double value) {
  if (value == 0 || !std::isfinite(value)) return 0;
  constexpr int kMantissaBits = 53;
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);
  // For 2.5, `frexp` gives 0.625 and exponent 2. The mantissa 0.625 × 2^53 ends in 50 zero bits,
  // so 53 - 2 - 50 leaves 1 place. Large whole numbers come out negative and are clamped to 0.
  const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, kMantissaBits));
  return std::clamp(kMantissaBits - exponent - std::countr_zero(mantissa), 0, kMostDigits);
}

/// Like `DoubleToDecimal`, but an exact tie rounds away from zero instead of to even.
Decimal RoundedAway(double value, DecimalMode mode, int count) {
  if (mode == DecimalMode::Shortest) return DoubleToDecimal(value);
  // The expansion is written to its last place, so it is exact.
  const Decimal exact = DoubleToDecimal(value, DecimalMode::FractionDigits, ExactFractionDigits(value));
  if (exact.digits == "0") return exact;
  // Adding the point turns places into a digit count: 2.5 to 0 places is "25" with point 1, so one
  // digit is kept and the 5 lifts it to "3". 1.005 to 2 places gives "1.00", because the double
  // itself lies just below the tie.
  return RoundHalfAway(exact, mode == DecimalMode::SignificantDigits ? std::max(count, 1) : exact.point + count);
}

// Keeps `form` away from `kNotFinite`, which as a real point would pad the name with thousands of
// zeros.
template <class Form>
NarrowString Signed(const Decimal& decimal, Form form) {
  return (decimal.negative ? "-" : "") + (decimal.point == Decimal::kNotFinite ? decimal.digits : form(decimal));
}

}  // namespace

double DecimalToDouble(std::string_view text, size_t* length) { return Parse(text, length); }

double UniStrToDouble(WideView text, size_t* length) { return Parse(text, length); }

Decimal DoubleToDecimal(double value, DecimalMode mode, int count) {
  if (std::isnan(value)) return {"NaN", Decimal::kNotFinite};
  if (std::isinf(value)) return {"Infinity", Decimal::kNotFinite, value < 0};
  // The longest fixed text has 309 integer digits, a point and `kMostDigits` places, which fits.
  char text[2 * kMostDigits];
  const double magnitude = std::fabs(value);
  std::to_chars_result result;
  if (mode == DecimalMode::Shortest)
    result = std::to_chars(text, std::end(text), magnitude, std::chars_format::scientific);
  else if (mode == DecimalMode::SignificantDigits)
    result = std::to_chars(text, std::end(text), magnitude, std::chars_format::scientific,
                           std::clamp(count, 1, kMostDigits) - 1);
  else
    result =
        std::to_chars(text, std::end(text), magnitude, std::chars_format::fixed, std::clamp(count, 0, kMostDigits));
  Decimal decimal = SplitDigits({text, result.ptr});
  decimal.negative = std::signbit(value);
  return decimal;
}

size_t DoubleToExponentText(double value, char (&text)[kExponentTextRoom]) {
  // Every whole number below 2^53 is exact, so its shortest text is its own digits.
  constexpr double kLargestExactInteger = 0x1p53;
  // Such a number has at most 16 digits, so it is within the plain range and needs no choice of
  // notation.
  if (value != 0 && std::fabs(value) < kLargestExactInteger && std::trunc(value) == value)
    return static_cast<size_t>(std::to_chars(std::begin(text), std::end(text), static_cast<int64_t>(value)).ptr - text);
  if (value == 0 || !std::isfinite(value)) {
    const NarrowString made = Signed(DoubleToDecimal(value), [](const Decimal& decimal) {
      const bool plain = decimal.point >= kSmallestPlainPoint && decimal.point <= kLargestPlainPoint;
      return plain ? PlainForm(decimal, 0) : ExponentForm(decimal, 0);
    });
    return static_cast<size_t>(std::copy_n(made.begin(), std::min(made.size(), kExponentTextRoom), text) - text);
  }
  // The shortest digits in scientific form, "d.ddde-dd", written out again in one buffer, in runs rather than unit by
  // unit: numbers are turned into text as often as pages and scripts join them into strings.
  char scientific[32];
  const char* const scientific_end =
      std::to_chars(std::begin(scientific), std::end(scientific), std::fabs(value), std::chars_format::scientific).ptr;
  const char* const letter = std::find(static_cast<const char*>(scientific), scientific_end, 'e');
  char digits[20];
  digits[0] = scientific[0];
  const size_t fraction_count = letter > scientific + 2 ? static_cast<size_t>(letter - (scientific + 2)) : 0;
  std::memcpy(digits + 1, scientific + 2, fraction_count);
  const size_t digit_count = 1 + fraction_count;
  int exponent = 0;
  // `from_chars` accepts a minus but no plus, so the plus is stepped over.
  std::from_chars(letter + (letter[1] == '+' ? 2 : 1), scientific_end, exponent);
  const int point = exponent + 1;

  // The helpers below do not check for room. The longest plain text is a sign, "0.", five zeros
  // and 17 digits, 25 units in all; the longest with an exponent has 24.
  size_t length = 0;
  const auto put = [&](char c) { text[length++] = c; };
  const auto put_run = [&](const char* run, size_t count) {
    std::memcpy(text + length, run, count);
    length += count;
  };
  const auto put_zeros = [&](size_t count) {
    std::memset(text + length, '0', count);
    length += count;
  };
  if (value < 0) put('-');
  if (point < kSmallestPlainPoint || point > kLargestPlainPoint) {
    put(digits[0]);
    if (digit_count > 1) {
      put('.');
      put_run(digits + 1, digit_count - 1);
    }
    put('e');
    put(exponent < 0 ? '-' : '+');
    // The exponent is written anew because `to_chars` padded it to two digits: "1.5e-07" must
    // become "1.5e-7".
    length = static_cast<size_t>(std::to_chars(text + length, std::end(text), std::abs(exponent)).ptr - text);
  } else if (point <= 0) {
    put_run("0.", 2);
    put_zeros(static_cast<size_t>(-point));
    put_run(digits, digit_count);
  } else if (static_cast<size_t>(point) >= digit_count) {
    put_run(digits, digit_count);
    put_zeros(static_cast<size_t>(point) - digit_count);
  } else {
    put_run(digits, static_cast<size_t>(point));
    put('.');
    put_run(digits + point, digit_count - static_cast<size_t>(point));
  }
  return length;
}

NarrowString DoubleToExponentText(double value) {
  char text[kExponentTextRoom];
  return NarrowString(text, DoubleToExponentText(value, text));
}

NarrowString DoubleToExponentialText(double value, int fraction_digits) {
  const DecimalMode mode = fraction_digits < 0 ? DecimalMode::Shortest : DecimalMode::SignificantDigits;
  return Signed(RoundedAway(value, mode, fraction_digits + 1),
                [&](const Decimal& decimal) { return ExponentForm(decimal, fraction_digits); });
}

NarrowString DoubleToFixedText(double value, int fraction_digits) {
  return Signed(RoundedAway(value, DecimalMode::FractionDigits, fraction_digits),
                [&](const Decimal& decimal) { return PlainForm(decimal, fraction_digits); });
}

NarrowString DoubleToPrecisionText(double value, int precision) {
  return Signed(RoundedAway(value, DecimalMode::SignificantDigits, precision), [&](const Decimal& decimal) {
    // The rounded value decides: 999.6 to 3 digits is "1" with point 4 by now, so it gives
    // "1.00e+3", while 0.5 gives "0.500".
    const bool plain = decimal.point >= kSmallestPlainPoint && decimal.point <= precision;
    return plain ? PlainForm(decimal, precision - decimal.point) : ExponentForm(decimal, precision - 1);
  });
}

NarrowString DoubleToPrintfText(double value, char conversion, int precision) {
  // The exponent is the point less 1, so this is the -4 of C's g conversion: 0.0001 has point -3
  // and stays plain, while 0.00001 becomes "1e-05".
  constexpr int kSmallestGeneralPoint = -3;
  const char kind = ToLowerAscii(conversion);
  if (kind == 'f' || !std::isfinite(value))
    return Signed(DoubleToDecimal(std::fabs(value), DecimalMode::FractionDigits, precision),
                  [&](const Decimal& decimal) { return PlainForm(decimal, precision); });
  const char letter = IsAsciiUpper(conversion) ? 'E' : 'e';
  // The precision counts places after the point for e, but significant digits for g, where 0
  // counts as 1.
  const int digits = kind == 'e' ? precision + 1 : std::max(precision, 1);
  const Decimal decimal = DoubleToDecimal(value, DecimalMode::SignificantDigits, digits);
  if (kind == 'g' && decimal.point >= kSmallestGeneralPoint && decimal.point <= digits) return PlainForm(decimal, 0);
  return ExponentForm(decimal, kind == 'e' || decimal.digits.size() > 1 ? digits - 1 : 0, letter, true);
}

uint32_t DoubleToUint32(double value) {
  // Below 2^63 the first cast is defined and the second wraps, so -1 gives 4294967295. Beyond it,
  // `fmod` is exact and brings the value into range. NaN fails the comparison and ends as 0.
  if (std::fabs(value) < 0x1p63) return static_cast<uint32_t>(static_cast<int64_t>(value));
  return std::isfinite(value) ? static_cast<uint32_t>(static_cast<int64_t>(std::fmod(value, 0x1p32))) : 0;
}

}  // namespace torvi
