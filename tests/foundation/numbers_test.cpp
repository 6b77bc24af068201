/*
 * Checks the conversions between numbers and text. Random doubles, drawn with fixed seeds so that
 * a failure repeats, are written, read back and compared with the C library's strtod and snprintf.
 * Fixed tables cover what random values seldom hit: ties, the ends of a type's range, malformed
 * text, and how many characters were consumed. The readers take the leading part of a text as the
 * number, so the length they report matters as much as the value.
 */
#include <gmock/gmock.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "foundation/numbers/double_conversion.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/format.h"

namespace torvi {
namespace {

TEST(DoubleConversion, RoundTripsAndAgreesWithTheCLibrary) {
  std::mt19937_64 random(1);
  for (int i = 0; i < 20'000; ++i) {
    // Odd rounds take random bits, which spread over every exponent; even rounds take multiples of
    // 1/1024 below 97,656.25, the everyday kind.
    const double value = i % 2 ? std::bit_cast<double>(random()) : static_cast<double>(random() % 100'000'000) / 1024;
    if (!std::isfinite(value)) continue;
    const NarrowString text = DoubleToExponentText(value);
    ASSERT_EQ(UniStrToDouble(FromLatin1(text)), value) << text;
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    // One digit fewer, correctly rounded, must read back as another double, or the text was not the shortest.
    if (const size_t digits = DoubleToDecimal(value).digits.size(); digits > 1) {
      char fewer[40];
      // This format prints one digit before the point, so a text of five digits is tried with
      // precision 3, which gives four.
      std::snprintf(fewer, sizeof fewer, "%.*e", static_cast<int>(digits) - 2, value);
      ASSERT_NE(std::strtod(fewer, nullptr), value) << text;
    }

    // Exponents from -340 to 339 reach past both ends of what a double holds, so results include
    // zero and infinity.
    const std::string decimal = Format("%u.%ue%d", random() % 1000, random(), static_cast<int>(random() % 680) - 340);
    ASSERT_EQ(DecimalToDouble(decimal), std::strtod(decimal.c_str(), nullptr)) << decimal;

    char expected[800];
    std::snprintf(expected, sizeof expected, "%.*f %+020.*E", i % 20, value, i % 20, value);
    ASSERT_EQ(Format("%.*f %+020.*E", i % 20, value, i % 20, value), expected);
  }
}

/// The exact decimal expansion of the point halfway between `value` and the next double up, as a mantissa without
/// trailing zeros and an exponent. A long double holds that point exactly, and the C library prints it exactly.
std::pair<std::string, std::string> HalfwayAbove(double value) {
  // The cast makes the sum a long double. In double it would be rounded and the halfway point
  // lost.
  const long double halfway = (static_cast<long double>(value) + std::nextafter(value, INFINITY)) / 2;
  char text[1200];
  std::snprintf(text, sizeof text, "%.1100Le", halfway);
  const std::string_view whole = text;
  std::string mantissa(whole.substr(0, whole.find('e')));
  mantissa.erase(mantissa.find_last_not_of('0') + 1);
  return {mantissa, std::string(whole.substr(whole.find('e')))};
}

// A halfway point needs every one of its hundreds of digits, which is where a reader that stops early goes wrong.
TEST(DoubleConversion, ReadsHalfwayPointsAsTheCLibraryDoes) {
  const std::string nudge(25, '0');
  std::mt19937_64 random(2);
  for (int i = 0; i < 2'000; ++i) {
    const double value = std::abs(std::bit_cast<double>(random()));
    const double above = std::nextafter(value, INFINITY);
    if (!std::isfinite(above)) continue;
    const auto [mantissa, exponent] = HalfwayAbove(value);
    std::string below = mantissa;
    // Lowers the last nonzero digit; the nines added below then bring it to just under the halfway
    // point, as 1.5 becomes 1.4999.
    --below[below.find_last_not_of(".0")];
    const bool value_is_even = (std::bit_cast<uint64_t>(value) & 1) == 0;
    // An exact tie goes to the neighbour whose last bit is zero. A 1 after 25 zeros must tip it
    // up, and nines must keep it down.
    const std::pair<std::string, double> cases[] = {{mantissa + exponent, value_is_even ? value : above},
                                                    {mantissa + nudge + "1" + exponent, above},
                                                    {below + std::string(nudge.size(), '9') + exponent, value}};
    for (const auto& [text, expected] : cases) {
      ASSERT_EQ(DecimalToDouble(text), expected) << text;
      ASSERT_EQ(std::strtod(text.c_str(), nullptr), expected) << text;
    }
  }
}

TEST(DoubleConversion, ReportsHowMuchItRead) {
  // The last column is the number of characters consumed. An exponent without digits is left
  // unread, so "1e+" uses 1; "infinite" matches only "inf", so 3.
  const std::tuple<std::string_view, double, size_t> cases[] = {{"  +.5x", 0.5, 5},
                                                                {"-", 0, 0},
                                                                {".", 0, 0},
                                                                {"5.e", 5, 2},
                                                                {"1e+", 1, 1},
                                                                {"0x10", 0, 1},
                                                                {"e5", 0, 0},
                                                                {"infinite", INFINITY, 3},
                                                                {"-Infinity", -INFINITY, 9},
                                                                {"1e99999999999", INFINITY, 13},
                                                                {"1000e-999", 0, 9}};
  for (const auto& [text, value, used] : cases) {
    size_t length = 99;
    EXPECT_EQ(DecimalToDouble(text, &length), value) << text;
    EXPECT_EQ(length, used) << text;
  }
  // A NaN may carry a payload; a malformed or zero one leaves the quiet NaN and is not consumed.
  const std::tuple<std::string_view, uint64_t, size_t> nans[] = {
      {"NaN(123)", 0x7FF0000000000123, 8}, {"nan( 1f )x", 0x7FF000000000001F, 9}, {"nan(0)", 0x7FF8000000000000, 6},
      {"nan(12", 0x7FF8000000000000, 3},   {"nan()", 0x7FF8000000000000, 3},      {"-nan", 0x7FF8000000000000, 4}};
  for (const auto& [text, bits, used] : nans) {
    size_t length = 99;
    // Compared as bits, since a NaN is equal to nothing. The payload is read as hexadecimal, and
    // the sign of "-nan" is consumed yet absent from the result.
    EXPECT_EQ(std::bit_cast<uint64_t>(DecimalToDouble(text, &length)), bits) << text;
    EXPECT_EQ(length, used) << text;
  }
}

TEST(DoubleConversion, WritesEachForm) {
  // The fixed, precision and exponential forms round the exact binary value and take ties away
  // from zero: 2.5 gives 3, while 1.005 lies just below its tie and gives 1.00. Format follows
  // printf and takes ties to the even digit, so 2.5 gives 2. DoubleToExponentText writes the
  // shortest digits, and switches to an exponent from 1e21 up and below 1e-6.
  const std::pair<NarrowString, std::string_view> cases[] = {
      {DoubleToExponentText(1e-6), "0.000001"},
      {DoubleToExponentText(1e-7), "1e-7"},
      {DoubleToExponentText(1e20), "100000000000000000000"},
      {DoubleToExponentText(1e21), "1e+21"},
      {DoubleToExponentText(-0x1p53 + 1), "-9007199254740991"},
      {DoubleToExponentText(0x1p53), "9007199254740992"},
      {DoubleToExponentText(1798675200123), "1798675200123"},
      {DoubleToExponentText(-INFINITY), "-Infinity"},
      {DoubleToExponentText(-0.0000015), "-0.0000015"},
      {DoubleToExponentText(-1.25e-7), "-1.25e-7"},
      {DoubleToExponentText(123.456), "123.456"},
      {DoubleToExponentText(1.5e300), "1.5e+300"},
      {DoubleToExponentText(0x1p60 + 0x1p10), "1152921504606848000"},
      {DoubleToExponentText(5e-324), "5e-324"},
      {DoubleToExponentialText(-1, 2), "-1.00e+0"},
      {DoubleToExponentialText(123456, -1), "1.23456e+5"},
      {DoubleToFixedText(0.000123, 2), "0.00"},
      {DoubleToPrecisionText(0.5, 3), "0.500"},
      {DoubleToPrecisionText(1e10, 3), "1.00e+10"},
      {DoubleToPrecisionText(0, 3), "0.00"},
      {DoubleToPrecisionText(99.96, 3), "100"},
      {DoubleToFixedText(2.5, 0), "3"},
      {DoubleToFixedText(-0.5, 0), "-1"},
      {DoubleToFixedText(1.005, 2), "1.00"},
      {DoubleToFixedText(9.995, 2), "9.99"},
      {DoubleToFixedText(0.125, 2), "0.13"},
      // Ties decided at the last place of a long expansion, and the smallest subnormal.
      {DoubleToFixedText(0x1p-10, 9), "0.000976563"},
      {DoubleToFixedText(-(1 + 0x1p-20), 19), "-1.0000009536743164063"},
      {DoubleToFixedText(6606131.7135, 3), "6606131.713"},
      {DoubleToPrecisionText(0x1p-1074, 3), "4.94e-324"},
      {DoubleToFixedText(0x1p60 + 0x1p8, 1), "1152921504606847232.0"},
      {DoubleToPrecisionText(25, 1), "3e+1"},
      {DoubleToExponentialText(1.25, 1), "1.3e+0"},
      {DoubleToExponentialText(9.5, 0), "1e+1"},
      {Format("%.0f %.2f", 2.5, 0.125), "2 0.12"},
      {Format("%g %g %g", 0.0001, 0.00001, 2.5f), "0.0001 1e-05 2.5"}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);
  // Values out of range wrap modulo 2^32 after the fraction is dropped: 2147483648 becomes
  // INT32_MIN, and 2^64 + 4096 leaves 4096.
  EXPECT_EQ(DoubleToInt32(2147483648.5), INT32_MIN);
  EXPECT_EQ(DoubleToUint32(-1), UINT32_MAX);
  EXPECT_EQ(DoubleToInt32(0x1p64 + 4096), 4096);
  EXPECT_EQ(DoubleToInt32(NAN), 0);
}

TEST(IntegerText, ClampsAndSaysSo) {
  const auto parts = [](auto number) {
    return std::tuple<int64_t, size_t, bool>(number.value, number.length, number.overflow);
  };
  // Radix 0 takes the base from the prefix. The length of 6 counts the leading space and the sign.
  EXPECT_EQ(parts(UniStrToL(u" -0x1Ag", 0)), std::tuple(-26, 6u, false));
  EXPECT_EQ(parts(UniStrToL(u"2147483648")), std::tuple(INT32_MAX, 10u, true));
  EXPECT_EQ(parts(UniStrToL(u"-2147483648")), std::tuple(INT32_MIN, 11u, false));
  EXPECT_EQ(parts(UniStrToL(u" -x")), std::tuple(0, 0u, false));
  // The same value for two reasons: -1 wraps without an overflow, the long text is clamped and
  // flagged.
  EXPECT_EQ(parts(StrToUL("-1")), std::tuple(UINT32_MAX, 2u, false));
  EXPECT_EQ(parts(StrToUL("zzzzzzzzzzzzzzzzzzzz", 36)), std::tuple(UINT32_MAX, 20u, true));
  // The magnitude 2^63 does not fit in int64_t, so it cannot be had by negating the number.
  EXPECT_EQ(IntToUniStr(INT64_MIN, 2), u"-1" + WideString(63, '0'));
  // Without a digit, reading stops after what may come before one.
  for (const auto& [text, radix, end] : {std::tuple(u"  abc", 10, size_t{2}), {u" -x", 10, 2}, {u"+0x", 16, 3}}) {
    EXPECT_EQ(UniStrToL(text, radix).end, end) << ToUtf8(text);
  }
  EXPECT_EQ(UniStrToL(u" 12z").end, 3u);
  EXPECT_EQ(TextToInt64("  5000000000 "), 5'000'000'000);
  EXPECT_EQ(TextToInt64("-5"), std::nullopt);
}

TEST(IntegerText, ReadsLeadingDigitsUpToACap) {
  struct Case {
    WideView text;
    int64_t cap;
    int64_t number;
  };
  // Neither spaces nor a sign are skipped, so those texts give 0. With the cap at INT64_MAX the
  // reader has to stop before a step overflows, as it cannot clamp a larger number afterwards.
  const Case cases[] = {
      {u"", 100, 0},
      {u"12ab3", 100, 12},
      {u" 5", 100, 0},
      {u"-5", 100, 0},
      {u"100", 100, 100},
      {u"101", 100, 100},
      {u"7", 5, 5},
      {u"2147483648", INT32_MAX, INT32_MAX},
      {u"9223372036854775807", INT64_MAX, INT64_MAX},
      {u"99999999999999999999", INT64_MAX, INT64_MAX},
  };
  for (const Case& each : cases) EXPECT_EQ(ReadLeadingDigits(each.text, each.cap), each.number) << ToUtf8(each.text);
}

}  // namespace
}  // namespace torvi
