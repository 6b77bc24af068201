/*
 * Steps a number within limits, and converts numbers to and from text. ReadNumberAttributes
 * collects an element's limits, base and step; StepValue adds the steps, wraps or clamps, and lets
 * SnapToStep move the result onto the grid that starts at the base. Fractional results pass
 * through FormatNumber and ParseNumberText, so that the stored double is the one its short text
 * names.
 */
#include "widgets/values/number_stepping.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "document/html_element.h"
#include "foundation/numbers/double_conversion.h"
#include "foundation/strings/string_utilities.h"

namespace torvi {
namespace {

// Measured in steps, not in units of the value.
constexpr double kOnGrid = 1e-4;
constexpr double kSnapTolerance = 1e-6;
constexpr int kMaxExponent = 300;
/// A run this long after the point is the noise of a binary fraction.
constexpr size_t kNoiseRun = 8;
constexpr size_t kShortestNoisyText = 10;
constexpr size_t kNoiseDigitsCut = 4;

double RoundHalfDown(double value) {
  // A half goes down: 2.5 gives 2, and -2.5 gives -3.
  const double up = std::ceil(value);
  return up - value < 0.5 ? up : std::floor(value);
}

/// Adds one to the last digit of a number text, carrying to the left past the point.
void IncrementLastDigit(std::string& text) {
  for (size_t at = text.size(); at-- > 0;) {
    if (text[at] == '.') continue;
    // Every digit was a 9 and is now 0, so the new 1 goes after the sign: -9 becomes -10.
    if (text[at] == '-') {
      text.insert(at + 1, 1, '1');
      return;
    }
    if (text[at] != '9') {
      ++text[at];
      return;
    }
    text[at] = '0';
  }
  text.insert(0, 1, '1');
}

void DropTrailing(std::string& text, char digit) {
  while (!text.empty() && text.back() == digit) text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
}

/// Takes off what the last binary digits of a decimal fraction leave, such as 0.30000000000000004.
std::string WithoutNoise(std::string text) {
  const size_t point = text.find('.');
  if (text.size() < kShortestNoisyText || point == std::string::npos || text.find('e') != std::string::npos)
    return text;
  const std::string fraction = text.substr(point + 1);
  for (const char digit : {'0', '9'}) {
    if (fraction.find(std::string(kNoiseRun, digit)) == std::string::npos) continue;
    // Cutting the end first removes the odd digits after the run. 0.30000000000000004 then loses
    // its zeros and becomes 0.3; 0.7999999999999999 loses its nines, leaving 0.7, and is raised to
    // 0.8.
    text.resize(text.size() - kNoiseDigitsCut);
    DropTrailing(text, digit);
    if (digit == '9') IncrementLastDigit(text);
    break;
  }
  return text;
}

size_t SkipDigits(WideView text, size_t at) {
  while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') ++at;
  return at;
}

}  // namespace

// True for infinities, false for NaN.
bool IsWholeNumber(double value) { return std::ceil(value) == std::floor(value); }

double SnapToStep(double value, double base, double step, int direction) {
  if (step == 0 || !std::isfinite(value)) return value;
  const double steps = (value - base) / step;
  // A value off the grid moves back against the direction of the step: with base 0 and step 10,
  // going up from 3 reaches 13 and snaps to 10.
  if (std::abs(steps - std::round(steps)) > kOnGrid)
    value = (direction < 1 ? std::ceil(steps) : std::floor(steps)) * step + base;
  if (IsWholeNumber(step) && IsWholeNumber(base)) return RoundHalfDown(value);
  // Turns the sum of 0.1 and 0.2 into 0.3. A text that does not read back leaves the value as it
  // is.
  return ParseNumberText(FormatNumber(value)).value_or(value);
}

Status StepValue(double& value, const NumberLimits& limits, int count, StepMode mode) {
  const double delta = count * limits.step;
  const double next = value + delta;
  // Also catches a step too small to change a value of this size.
  if (delta == 0 || next == value) return STATUS_NOT_SUPPORTED;
  if (mode == StepMode::Strict && (next > limits.maximum || next < limits.minimum)) return STATUS_BAD_ARGUMENT;
  double target = next;
  bool wrapped = false;
  if (mode == StepMode::Wrap && next > limits.maximum) {
    // The two limits count as the same point: in 0 to 360, 350 plus 20 becomes 10.
    target = next + limits.minimum - limits.maximum;
    wrapped = true;
  } else if (mode == StepMode::Wrap && next < limits.minimum) {
    target = next + (limits.maximum - limits.minimum);
    wrapped = true;
  }
  target = std::max(std::min(target, limits.maximum), limits.minimum);
  // After a plain step up, snapping down keeps the result under the maximum. A wrap lands near the
  // opposite limit, so the direction turns round.
  const int direction = (delta > 0) != wrapped ? 1 : -1;
  const double result = SnapToStep(target, limits.base, limits.step, direction);
  // Strict mode accepts only a target that was already on the grid.
  if (mode == StepMode::Strict && std::abs(result - target) / std::abs(limits.step) > kSnapTolerance)
    return STATUS_BAD_ARGUMENT;
  // Clamping and snapping can undo a step: with maximum 10 and step 3, 9 goes to 12, 10 and back
  // to 9, which fails. A wrapped value may move the other way. The caller's value changes only on
  // success.
  const bool moved = delta > 0 ? result > value : result < value;
  if ((!wrapped && !moved) || result < limits.minimum || result > limits.maximum) return STATUS_BAD_ARGUMENT;
  value = result;
  return STATUS_OK;
}

std::optional<double> ParseNumberText(WideView text) {
  size_t at = !text.empty() && text[0] == u'-' ? 1 : 0;
  const size_t digits = at;
  at = SkipDigits(text, at);
  // Digits are required before the point, after it and in the exponent, so ".5", "5." and "1e" are
  // refused, as is a leading "+".
  if (at == digits) return std::nullopt;
  if (at < text.size() && text[at] == u'.') {
    const size_t fraction = ++at;
    at = SkipDigits(text, at);
    if (at == fraction) return std::nullopt;
  }
  if (at < text.size() && text[at] == u'e') {
    const bool negative = ++at < text.size() && text[at] == u'-';
    const size_t exponent = at += negative;
    at = SkipDigits(text, at);
    if (at == exponent) return std::nullopt;
    // Capped while reading, so that a long exponent cannot overflow the int.
    int magnitude = 0;
    for (const char16_t digit : text.substr(exponent, at - exponent))
      magnitude = std::min(magnitude * 10 + (digit - u'0'), kMaxExponent + 1);
    if (!negative && magnitude > kMaxExponent) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  // Read in one correctly rounded step, so that a text of few digits reads back as the double it names.
  const double value = UniStrToDouble(text);
  return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

WideString FormatNumber(double value) { return FromLatin1(WithoutNoise(DoubleToExponentText(value))); }

NumberLimits ReadNumberAttributes(const HtmlElement& element) {
  NumberLimits limits;
  double default_value = 0;
  if (element.GetInputType() == InputType::Range) limits = {0, 100, 0, 1};
  const auto read = [&element](HtmlAttr attr) -> std::optional<double> {
    const std::optional<WideString> text = element.GetAttrAsText(attr);
    return text ? ParseNumberText(*text) : std::nullopt;
  };
  // The maximum is read first because it caps the minimum: min 10 with max 5 gives 5 for both. The
  // base is the minimum if given, otherwise the maximum, otherwise 0.
  if (const std::optional<double> maximum = read(HtmlAttr::Max)) default_value = limits.maximum = *maximum;
  if (const std::optional<double> minimum = read(HtmlAttr::Min))
    default_value = limits.minimum = std::min(*minimum, limits.maximum);
  limits.base = default_value;
  const std::optional<WideString> step = element.GetAttrAsText(HtmlAttr::Step);
  if (step && UniStrEqualNoCase(*step, u"any")) {
    // With step 0 SnapToStep returns values unchanged and StepValue reports STATUS_NOT_SUPPORTED.
    // A step that is unreadable or not positive keeps the default instead.
    limits.step = 0;
  } else if (const std::optional<double> parsed = step ? ParseNumberText(*step) : std::nullopt; parsed && *parsed > 0) {
    limits.step = *parsed;
  }
  return limits;
}

}  // namespace torvi
