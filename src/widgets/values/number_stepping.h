#pragma once

#include <limits>
#include <optional>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class HtmlElement;

/// The range of a number, and its grid of `base` + n × `step`. A step of 0 is no grid.
struct NumberLimits {
  double minimum = std::numeric_limits<double>::lowest();
  double maximum = std::numeric_limits<double>::max();
  double base = 0;
  double step = 1;

  bool operator==(const NumberLimits&) const = default;
};

/// How StepValue treats a step that leaves the range or the grid.
enum class StepMode { Strict, Lenient, Wrap };

/// Moves `value` by `count` steps. STATUS_NOT_SUPPORTED when that changes nothing, STATUS_BAD_ARGUMENT when there is
/// no valid result; `value` then stays.
Status StepValue(double& value, const NumberLimits& limits, int count, StepMode mode);
/// A value off the grid goes down to it for a positive `direction`, else up.
double SnapToStep(double value, double base, double step, int direction);
bool IsWholeNumber(double value);

/// The whole text must be -?digits(.digits)?(e-?digits)?, with an exponent of at most 300.
std::optional<double> ParseNumberText(WideView text);
/// The shortest text, without the noise that binary fractions leave.
WideString FormatNumber(double value);
/// The min, max and step attributes of a number or range input. The base is also its default value.
NumberLimits ReadNumberAttributes(const HtmlElement& element);

}  // namespace torvi
