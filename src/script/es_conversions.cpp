/*
 * Turns values into numbers, strings, property keys and type names, and reads numbers out of text.
 * The text readers share helpers that take what they recognize off the front of a view and leave
 * the rest, so that each caller decides what leftovers mean: EsStringToNumber answers NaN, while
 * EsParseFloat and EsParseInt ignore them. Small whole numbers become atoms that the engine keeps
 * and shares, and a value that is no array index gets its property key by way of EsToString.
 */
#include "script/es_conversions.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "script/es_characters.h"
#include "script/es_engine.h"
#include "script/objects/es_hosted_object.h"

namespace torvi {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void SkipSpace(WideView& text) {
  const auto is_space = [](char16_t c) { return (c >= '\b' && c <= '\r') || c == ' ' || EsIsWideSpace(c); };
  text.remove_prefix(std::ranges::find_if_not(text, is_space) - text.begin());
}

// Takes one sign at most, so "--5" leaves "-5", which the digit readers refuse with NaN. The sign
// is a factor rather than a flag, which lets "-0" come out as minus zero.
double TakeSign(WideView& text) {
  const bool negative = text.starts_with(u'-');
  if (negative || text.starts_with(u'+')) text.remove_prefix(1);
  return negative ? -1 : 1;
}

bool TakeHexPrefix(WideView& text) { return StartsWithIgnoreCase(text, "0x") && (text.remove_prefix(2), true); }

// Letters go from 10 for a to 35 for z in either case. Anything else gets a value that no radix
// exceeds, which ends the number.
int DigitValue(char16_t c) {
  return IsAsciiDigit(c) ? c - '0' : IsAsciiAlpha(c) ? ToLowerAscii(c) - 'a' + 10 : INT32_MAX;
}

// Stops at the first unit that is no digit of the radix: "12px" in radix 10 gives 12 and leaves
// "px", as p counts 25. No digits at all give NaN, not 0.
double TakeDigits(WideView& text, int radix) {
  double value = 0;
  size_t length = 0;
  for (; length < text.size() && DigitValue(text[length]) < radix; ++length)
    value = value * radix + DigitValue(text[length]);
  constexpr size_t kExactDecimalDigits = 15;
  // A double holds 15 decimal digits exactly; beyond that the loop could round at several steps,
  // so the digits are read again with one conversion. Only the digits are passed, which keeps a
  // fraction or exponent after them out of the value.
  if (radix == 10 && length > kExactDecimalDigits) value = UniStrToDouble(text.substr(0, length));
  text.remove_prefix(length);
  return length > 0 ? value : kNaN;
}

double TakeDecimal(WideView& text) {
  if (constexpr WideView kInfinity = u"Infinity"; text.starts_with(kInfinity)) {
    text.remove_prefix(kInfinity.size());
    return std::numeric_limits<double>::infinity();
  }
  // The sign is already gone, so only a digit or a point can begin a number here.
  if (text.empty() || (!IsAsciiDigit(text.front()) && text.front() != '.')) return kNaN;
  size_t length = 0;
  const double value = UniStrToDouble(text, &length);
  text.remove_prefix(length);
  return length > 0 ? value : kNaN;
}

// 0 to 1023 come from the shared table, filled through the reference on first use; negative
// numbers and those from 1024 up get a string each time.
EsString* IntegerToString(int32_t value) {
  if (value < 0 || value >= EsEngine::kSharedIntegerCount) return EsString::FromText(EsIntegerText(value).View());
  EsAtom*& shared = EsEngine::Get().small_integers[static_cast<size_t>(value)];
  if (!shared) shared = EsAtom::FromText(EsIntegerText(value).View());
  return shared;
}

}  // namespace

EsIntegerText::EsIntegerText(int32_t value) {
  // Every number added to a string comes here, so the units are written directly, from the last digits back, two
  // at a time.
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  char16_t* start = std::end(units_);
  // Negated as unsigned, because -2147483648 has no positive int32_t; its magnitude of 2147483648
  // fits here, and its text fills all 11 units.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  // Filled backwards, hence the second digit of a pair first: -1234 writes "34", leaves 12 for the
  // branch below, then takes the sign, and start_ ends at 6.
  while (magnitude >= 100) {
    const char* pair = kPairs + 2 * (magnitude % 100);
    magnitude /= 100;
    *--start = static_cast<char16_t>(pair[1]);
    *--start = static_cast<char16_t>(pair[0]);
  }
  // A single digit is written alone, as its pair would put a zero before it; 0 itself takes that
  // branch and gives "0".
  if (magnitude >= 10) {
    *--start = static_cast<char16_t>(kPairs[2 * magnitude + 1]);
    *--start = static_cast<char16_t>(kPairs[2 * magnitude]);
  } else {
    *--start = static_cast<char16_t>(u'0' + magnitude);
  }
  if (value < 0) *--start = u'-';
  start_ = static_cast<size_t>(start - units_);
}

double EsNonNumberToNumber(EsValue value) {
  if (value.IsString()) return EsStringToNumber(value.AsString()->Text());
  return value.IsBoolean() ? value.IsTrue() : value.IsNull() ? 0 : kNaN;
}

double EsToInteger(EsValue value) {
  if (value.IsInt32()) return value.AsInt32();
  const double number = EsToNumber(value);
  // Cuts toward zero, so -3.7 gives -3; infinities stay infinite.
  return std::isnan(number) ? 0 : std::trunc(number);
}

EsString* EsToString(EsValue value) {
  if (value.IsString()) return value.AsString();
  if (value.IsInt32()) return IntegerToString(value.AsInt32());
  if (value.IsDouble()) {
    // Minus zero compares equal to 0 too, and so loses its sign in text.
    if (value.AsNumber() == 0) return IntegerToString(0);
    // Written straight into the string's units, as numbers are joined into texts all the time.
    char text[kExponentTextRoom];
    char16_t units[kExponentTextRoom];
    const size_t length = DoubleToExponentText(value.AsNumber(), text);
    std::copy_n(text, length, units);
    return EsString::FromText(WideView(units, length));
  }
  if (value.IsObject()) return EsString::FromAscii(value.AsObject()->GetClassName());
  const EsNames& names = EsPredefined();
  if (value.IsBoolean()) return value.IsTrue() ? names.true_text : names.false_text;
  return value.IsNull() ? names.null_text : names.undefined_text;
}

EsKey EsToPropertyKey(EsValue value) {
  if (value.IsNumber()) {
    const double number = value.AsNumber();
    // The range is tested before the cast, which is undefined for a double that does not fit. 3
    // becomes an index, and so does 4294967294, but 4294967295, 1.5, -1 and NaN go by their text.
    if (number >= 0 && number < UINT32_MAX && number == static_cast<uint32_t>(number))
      return EsKey(static_cast<uint32_t>(number));
  }
  return EsKey::FromString(*EsToString(value));
}

EsAtom* EsTypeOf(EsValue value) {
  const EsNames& names = EsPredefined();
  if (value.IsNumber()) return names.number_text;
  if (value.IsString()) return names.string_text;
  if (value.IsBoolean()) return names.boolean_text;
  if (value.IsUndefined()) return names.undefined_text;
  // Null is tested first because it has no object to ask for a class.
  if (value.IsNull() || value.AsObject()->ClassId() != EsClassId::Function) return names.object_text;
  EsHostObject* host = value.AsObject()->ResolveHost().GetHostObject();
  return host && host->TypeofIsObject() ? names.object_text : names.function_text;
}

bool EsStrictEqual(EsValue a, EsValue b) {
  // Numbers are settled before the identity test, so that NaN differs even from itself and 0
  // equals minus zero.
  if (a.IsNumber()) return b.IsNumber() && a.AsNumber() == b.AsNumber();
  if (a.IsSame(b)) return true;
  if (a.IsString()) return b.IsString() && a.AsString()->Equals(*b.AsString());
  // Two different objects are equal when they resolve to the same one, as a proxy and its target
  // do.
  return a.IsObject() && b.IsObject() && &a.AsObject()->ResolveHost() == &b.AsObject()->ResolveHost();
}

// Empty or blank text is 0, but a sign or "0x" alone is NaN. " -0x1F " gives -31, and "12px" gives
// NaN for what is left over.
double EsStringToNumber(WideView text) {
  SkipSpace(text);
  if (text.empty()) return 0;
  const double sign = TakeSign(text);
  const double value = TakeHexPrefix(text) ? TakeDigits(text, 16) : TakeDecimal(text);
  SkipSpace(text);
  return text.empty() ? sign * value : kNaN;
}

double EsParseFloat(WideView text) {
  SkipSpace(text);
  const double sign = TakeSign(text);
  return sign * TakeDecimal(text);
}

double EsParseInt(WideView text, int radix) {
  SkipSpace(text);
  const double sign = TakeSign(text);
  // The length test leaves a bare "0x" its prefix, so that it reads as 0 followed by an x instead
  // of as NaN.
  if ((radix == 10 || radix == 16) && text.size() > 2 && TakeHexPrefix(text)) radix = 16;
  return sign * TakeDigits(text, radix);
}

}  // namespace torvi
