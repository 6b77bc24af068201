// Number and Math.

#include <algorithm>
#include <array>
#include <random>

#include "script/library/es_native.h"

namespace torvi {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// ECMA-262 §15.7.4.5-7.
constexpr int kMaxFractionDigits = 20;
constexpr int kMaxPrecision = 21;
/// From this magnitude on, toFixed gives what toString does.
constexpr double kLargestFixed = 1e21;

EsValue ConstructNumber(EsCall& call) {
  const EsValue number = EsValue::Number(call.arguments.empty() ? 0 : EsToNumber(call[0]));
  return call.PrimitiveOrWrapper(EsStandardClass::Number, number);
}

double This(const EsCall& call) { return call.ThisPrimitive(EsClassId::Number).AsNumber(); }
EsValue DecimalText(double number) { return EsValue(EsToString(EsValue::Number(number))); }

int DigitCount(EsValue value, int min, int max) {
  const double count = EsToInteger(value);
  if (count < min || count > max) EsThrowError(EsErrorKind::RangeError);
  return static_cast<int>(count);
}

/// A whole number in another radix; any other number, or a radix out of range, in decimals.
EsValue RadixText(double number, int32_t radix) {
  const bool is_whole = std::isfinite(number) && number == std::trunc(number);
  const bool other_radix = radix >= kEsMinRadix && radix <= kEsMaxRadix && radix != 10;
  return is_whole && other_radix ? EsValue(EsNumberToRadixString(number, radix)) : DecimalText(number);
}

EsValue ToText(EsCall& call) {
  const double number = This(call);
  if (EsWrapper::Cast(call[0], EsClassId::Number) || EsWrapper::Cast(call[0], EsClassId::String))
    return call.Ask(EsCall::Request::ConvertToNumber, 0);
  return RadixText(number, EsToInt32(call[0]));
}

// The whole text is kept, however long: a fixed text cut to a buffer's length would name another number.
EsValue ToFixed(EsCall& call) {
  const double number = This(call);
  const int digits = DigitCount(call[0], 0, kMaxFractionDigits);
  return std::abs(number) < kLargestFixed ? EsValue(EsString::FromAscii(DoubleToFixedText(number + 0.0, digits)))
                                          : DecimalText(number);
}

// Unlike toFixed, these two answer NaN and the infinities before they look at the digit count.
EsValue ToExponential(EsCall& call) {
  const double number = This(call);
  if (!std::isfinite(number)) return DecimalText(number);
  constexpr int kAsManyAsNeeded = -1;
  const int digits = call[0].IsUndefined() ? kAsManyAsNeeded : DigitCount(call[0], 0, kMaxFractionDigits);
  return EsValue(EsString::FromAscii(DoubleToExponentialText(number + 0.0, digits)));
}

EsValue ToPrecision(EsCall& call) {
  const double number = This(call);
  if (call[0].IsUndefined() || !std::isfinite(number)) return DecimalText(number);
  const int digits = DigitCount(call[0], 1, kMaxPrecision);
  return EsValue(EsString::FromAscii(DoubleToPrecisionText(number + 0.0, digits)));
}

/// The number of a number this, or of a Number object.
std::optional<EsValue> NumberOf(EsValue this_value) {
  if (this_value.IsNumber()) return this_value;
  if (const EsWrapper* const wrapper = EsWrapper::Cast(this_value, EsClassId::Number)) return wrapper->value;
  return std::nullopt;
}

std::optional<EsValue> QuickValueOf(EsValue this_value, std::span<const EsValue>, int) { return NumberOf(this_value); }

/// In decimals, as toString gives without a radix, or in the radix of an integer argument.
std::optional<EsValue> QuickToText(EsValue this_value, std::span<const EsValue> arguments, int) {
  const std::optional<EsValue> number = NumberOf(this_value);
  if (!number || arguments.size() > 1) return std::nullopt;
  if (arguments.empty()) return EsValue(EsToString(*number));
  return arguments[0].IsInt32() ? std::optional(RadixText(number->AsNumber(), arguments[0].AsInt32())) : std::nullopt;
}

/// Number called as a function, with no argument or a primitive.
std::optional<EsValue> QuickNumber(EsValue, std::span<const EsValue> arguments, int) {
  if (arguments.empty()) return EsValue::Int32(0);
  return arguments[0].IsObject() ? std::nullopt : std::optional(EsValue::Number(EsToNumber(arguments[0])));
}

std::optional<EsValue> QuickNewNumber(const EsRuntime& runtime, std::span<const EsValue> arguments) {
  const std::optional<EsValue> number = QuickNumber({}, arguments, 0);
  return number ? std::optional(EsValue(runtime.CreateWrapperObject(EsStandardClass::Number, *number))) : std::nullopt;
}

constexpr EsNative kConstructor{"Number", ConstructNumber, 1, "-n-", 0, QuickNumber, QuickNewNumber};
constexpr EsNative kMethods[] = {
    {"toString", ToText, 1, "", 0, QuickToText},
    {"toLocaleString", ToText, 1, "", 0, QuickToText},
    {"toFixed", ToFixed, 1, "-n-"},
    {"toExponential", ToExponential, 1, "-n-"},
    {"toPrecision", ToPrecision, 1, "-n-"},
    {"valueOf", [](EsCall& call) { return call.ThisPrimitive(EsClassId::Number); }, 0, "", 0, QuickValueOf},
};

double Round(double x) {
  const double below = std::floor(x);
  return std::copysign(x - below >= 0.5 ? below + 1 : below, x);
}

double Power(double base, double exponent) {
  // C has 1 for these.
  if (std::isnan(exponent) || (std::abs(base) == 1 && std::isinf(exponent)))
    return std::numeric_limits<double>::quiet_NaN();
  return std::pow(base, exponent);
}

using Quick = std::optional<EsValue>;

// The quick courses take arguments that are numbers already.

/// Of the functions that keep a whole number as it is, an Int32 argument is its own result.
template <double (*kFunction)(double)>
constexpr bool kKeepsIntegers = false;
template <>
constexpr bool kKeepsIntegers<std::floor> = true;
template <>
constexpr bool kKeepsIntegers<std::ceil> = true;
template <>
constexpr bool kKeepsIntegers<Round> = true;

template <double (*kFunction)(double)>
constexpr EsNative Unary(std::string_view name) {
  const auto quick = [](EsValue, std::span<const EsValue> arguments, int) -> Quick {
    if (arguments.empty() || !arguments[0].IsNumber()) return std::nullopt;
    if (kKeepsIntegers<kFunction> && arguments[0].IsInt32()) return arguments[0];
    return EsValue::Number(kFunction(arguments[0].AsNumber()));
  };
  return {name, [](EsCall& call) { return EsValue::Number(kFunction(EsToNumber(call[0]))); }, 1, "-n-", 0, quick};
}

template <double (*kFunction)(double, double)>
constexpr EsNative Binary(std::string_view name) {
  const auto quick = [](EsValue, std::span<const EsValue> arguments, int) -> Quick {
    if (arguments.size() < 2 || !arguments[0].IsNumber() || !arguments[1].IsNumber()) return std::nullopt;
    return EsValue::Number(kFunction(arguments[0].AsNumber(), arguments[1].AsNumber()));
  };
  return {name, [](EsCall& call) { return EsValue::Number(kFunction(EsToNumber(call[0]), EsToNumber(call[1]))); },
          2,    "-nn-",
          0,    quick};
}

/// The greatest of primitive values for a selector of 1, the least for -1, NaN if any of them is. Of the zeros, +0 is
/// the greater.
EsValue ExtremeOf(std::span<const EsValue> values, int selector) {
  double best = -kInfinity * selector;
  for (size_t index = values.size(); index-- > 0;) {
    const double number = EsToNumber(values[index]);
    if (std::isnan(number)) return EsValue::NaN();
    if (number * selector > best * selector || (number == 0 && best == 0 && std::signbit(number) == (selector < 0)))
      best = number;
  }
  return EsValue::Number(best);
}

/// The selector is 1 for max and -1 for min.
/// The arguments are converted from the last to the first, and the first NaN ends the call: objects before it are
/// never asked for their value.
EsValue Extreme(EsCall& call) {
  for (size_t index = call.arguments.size(); index-- > 0;) {
    if (call[index].IsObject()) return call.Ask(EsCall::Request::ConvertToNumber, index);
    if (std::isnan(EsToNumber(call[index]))) return EsValue::NaN();
  }
  return ExtremeOf(call.arguments, call.selector);
}

Quick QuickExtreme(EsValue, std::span<const EsValue> arguments, int selector) {
  if (!std::ranges::all_of(arguments, &EsValue::IsNumber)) return std::nullopt;
  return ExtremeOf(arguments, selector);
}

/// A xorshift128+ generator, seeded once from the device's entropy: cheap to draw from, and its 53 high bits make a
/// fraction as fine as a double holds.
class RandomSource {
 public:
  RandomSource() {
    std::random_device device;
    // The state must not be all zeros.
    for (uint64_t& word : state_) word = (uint64_t{device()} << 32 | device()) | 1;
  }
  double Next() {
    uint64_t first = state_[0];
    const uint64_t second = state_[1];
    state_[0] = second;
    first ^= first << 23;
    state_[1] = first ^ second ^ (first >> 17) ^ (second >> 26);
    constexpr double kScale = 0x1p-53;  // Exact: 53 bits as a fraction of one.
    return static_cast<double>((state_[1] + second) >> 11) * kScale;
  }

 private:
  uint64_t state_[2];
};

EsValue RandomNumber() {
  static RandomSource source;
  return EsValue::Double(source.Next());
}

EsValue Random(EsCall&) { return RandomNumber(); }
Quick QuickRandom(EsValue, std::span<const EsValue>, int) { return RandomNumber(); }

constexpr EsNative kMathFunctions[] = {
    Unary<std::fabs>("abs"),
    Unary<std::acos>("acos"),
    Unary<std::asin>("asin"),
    Unary<std::atan>("atan"),
    Unary<std::ceil>("ceil"),
    Unary<std::cos>("cos"),
    Unary<std::exp>("exp"),
    Unary<std::floor>("floor"),
    Unary<std::log>("log"),
    Unary<Round>("round"),
    Unary<std::sin>("sin"),
    Unary<std::sqrt>("sqrt"),
    Unary<std::tan>("tan"),
    Binary<std::atan2>("atan2"),
    Binary<Power>("pow"),
    {"max", Extreme, 2, "", 1, QuickExtreme},
    {"min", Extreme, 2, "", -1, QuickExtreme},
    {"random", Random, 2, "", 0, QuickRandom},
};

}  // namespace

EsString* EsNumberToRadixString(double value, int radix) {
  constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
  const double magnitude = std::floor(std::abs(value));
  // Below 2^53 every step is exact in whole numbers, and the digits go straight into place, from the last.
  if (magnitude < 0x1p53) {
    std::array<char16_t, 54> units;
    size_t first = units.size();
    for (auto rest = static_cast<uint64_t>(magnitude); first == units.size() || rest != 0; rest /= radix)
      units[--first] = kDigits[rest % radix];
    if (value < 0) units[--first] = '-';
    return EsString::FromText(WideView(units.data() + first, units.size() - first));
  }
  NarrowString text;
  double rest = magnitude;
  do {
    const double digit = std::fmod(rest, radix);
    text += kDigits[static_cast<int>(digit)];
    rest = std::floor((rest - digit) / radix);
  } while (rest >= 1);
  if (value < 0) text += '-';
  std::ranges::reverse(text);
  return EsString::FromAscii(text);
}

const EsClassNatives kEsNumberNatives{&kConstructor, {}, kMethods};
const EsNativeTable kEsMathFunctions = kMathFunctions;

}  // namespace torvi
