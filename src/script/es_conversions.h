// The conversions of ECMA-262 §9. Turning an object into a primitive takes script, and is the interpreter's business:
// given an object, these treat it as NaN or as its class name.
#pragma once

#include <limits>

#include "foundation/numbers/double_conversion.h"
#include "script/heap/es_string.h"

namespace torvi {

inline bool EsToBoolean(EsValue value) {
  if (value.IsBoolean()) return value.IsTrue();
  if (value.IsInt32()) return value.AsInt32() != 0;
  if (value.IsNumber()) return value.AsNumber() < 0 || value.AsNumber() > 0;
  return value.IsString() ? value.AsString()->Length() > 0 : value.IsObject();
}

double EsNonNumberToNumber(EsValue value);
inline double EsToNumber(EsValue value) { return value.IsNumber() ? value.AsNumber() : EsNonNumberToNumber(value); }
inline int32_t EsToInt32(EsValue value) { return value.IsInt32() ? value.AsInt32() : DoubleToInt32(EsToNumber(value)); }
inline uint32_t EsToUint32(EsValue value) { return static_cast<uint32_t>(EsToInt32(value)); }
double EsToInteger(EsValue value);

EsString* EsToString(EsValue value);

/// The decimal text of an integer, held in place, for joining it to a string without a string of its own.
class EsIntegerText {
 public:
  explicit EsIntegerText(int32_t value);
  WideView View() const { return {units_ + start_, kLongest - start_}; }

 private:
  static constexpr size_t kLongest = std::numeric_limits<int32_t>::digits10 + 2;  // With the sign.
  char16_t units_[kLongest];
  size_t start_;  ///< The text fills the end of the units.
};
EsKey EsToPropertyKey(EsValue value);
EsAtom* EsTypeOf(EsValue value);

bool EsStrictEqual(EsValue a, EsValue b);

double EsStringToNumber(WideView text);
double EsParseFloat(WideView text);

/// The radixes of parseInt and Number's toString, whose digits are 0-9 and then the letters.
inline constexpr int kEsMinRadix = 2;
inline constexpr int kEsMaxRadix = 36;
/// With 10 or 16, "0x" starts a hexadecimal number.
double EsParseInt(WideView text, int radix);

}  // namespace torvi
