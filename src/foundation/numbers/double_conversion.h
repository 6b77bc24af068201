#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// The double nearest to the number at the start of `text`, after white space; "inf", "infinity" and "nan" count.
/// `length` gets the units used: 0, with a result of 0, when there is no number.
double DecimalToDouble(std::string_view text, size_t* length = nullptr);
double UniStrToDouble(WideView text, size_t* length = nullptr);

enum class DecimalMode {
  Shortest,           // the fewest digits that read back as the same double
  SignificantDigits,  // rounded to `count` digits
  FractionDigits,     // rounded to `count` places after the point
};

/// A double as 0.`digits` × 10^`point`, without leading or trailing zeros. Zero is "0" with point 1.
struct Decimal {
  static constexpr int kNotFinite = 9999;  // the point of "Infinity" and "NaN"

  NarrowString digits;
  int point = 0;
  bool negative = false;
};
Decimal DoubleToDecimal(double value, DecimalMode mode = DecimalMode::Shortest, int count = 0);

/// The shortest text of a number, with an exponent only when it is very large or small (ECMA-262 §9.8.1).
NarrowString DoubleToExponentText(double value);
/// Room for the longest such text, "-1.2345678901234567e-308".
inline constexpr size_t kExponentTextRoom = 32;
/// The same text in `text`, for a caller that copies it on; its length.
size_t DoubleToExponentText(double value, char (&text)[kExponentTextRoom]);
// The next three round an exact tie away from zero, as script number texts do: (2.5).toFixed(0) is "3".
/// Always with an exponent; negative `fraction_digits` means as many as needed.
NarrowString DoubleToExponentialText(double value, int fraction_digits);
NarrowString DoubleToFixedText(double value, int fraction_digits);
NarrowString DoubleToPrecisionText(double value, int precision);
/// The magnitude by the printf conversion e, E, f, F, g or G.
NarrowString DoubleToPrintfText(double value, char conversion, int precision);

/// The integer part modulo 2^32; 0 for NaN and the infinities (ECMA-262 §9.6).
uint32_t DoubleToUint32(double value);
inline int32_t DoubleToInt32(double value) { return static_cast<int32_t>(DoubleToUint32(value)); }

}  // namespace torvi
