// The checks of inputs whose values are numbers, dates and times: parsing, range and step.

#include "forms/validation/typed_value_checks.h"

#include <cmath>
#include <limits>

#include "document/html_element.h"
#include "forms/validation/form_validation.h"
#include "foundation/strings/ascii.h"
#include "foundation/time/calendar.h"
#include "widgets/values/date_values.h"
#include "widgets/values/number_stepping.h"

namespace torvi {
namespace {

using enum Validity;

/// Steps smaller than this accept every value.
constexpr double kTinyStep = 0.0009;
// How far a step may be from a whole number and still count as whole: a step of 1.5 is 0.5 away
// and is replaced by the default.
constexpr double kWholeStepTolerance = 0.00001;
// Measured in steps, not in the unit of the value, so it absorbs rounding in the division whatever
// the step's size.
constexpr double kGridTolerance = 0.00000001;
/// Dates, weeks and months step by whole days, weeks and months, one at a time by default.
constexpr StepRules kWholeSteps{.default_step = 1, .whole_steps = true, .positive_step = true};

// A missing attribute and one that is not a number both give nullopt, so callers fall back to
// their defaults in either case.
std::optional<double> NumberAttributeOf(const HtmlElement& element, HtmlAttr attr) {
  const std::optional<WideView> text = element.FindTextAttr(attr);
  return text ? ParseNumberText(*text) : std::nullopt;
}

/// The checks of a type whose values have an order and a grid: dates, weeks, months, times and their combinations.
template <class Value>
struct OrderedType {
  // The number must be in the unit of rules.default_step: days go with 1, seconds of a time with
  // 60, milliseconds with kMsPerMinute. Changing one without the other shifts the grid.
  std::optional<Value> (*parse)(WideView);
  double (*number)(const Value&);
  StepRules rules;
};

double DateNumber(const DateValue& date) { return DaysSince1970(date); }
double WeekNumber(const WeekValue& week) { return WeeksSince1970(week); }
double MonthNumber(const MonthValue& month) { return MonthsSince1970(month); }
double TimeNumber(const TimeValue& time) { return TimeToSeconds(time); }
double DateTimeNumber(const DateTimeValue& value) { return DateTimeToMilliseconds(value); }
// These two bind the flag of ParseDateTimeValue, since the parse pointer takes the text alone.
std::optional<DateTimeValue> ParseUtcDateTime(WideView text) { return ParseDateTimeValue(text, true); }
std::optional<DateTimeValue> ParseLocalDateTime(WideView text) { return ParseDateTimeValue(text, false); }

// Text that does not parse ends with TypeMismatch alone. Otherwise range and step are checked
// independently and can both fail.
template <class Value>
ValidityFlags CheckOrdered(const HtmlElement& element, WideView text, const OrderedType<Value>& type) {
  const std::optional<Value> value = type.parse(text);
  if (!value) return TypeMismatch;
  // Limits go through the same parser as the value, and one that does not parse counts as absent.
  const auto limit = [&](HtmlAttr attr) -> std::optional<double> {
    const std::optional<WideView> written = element.FindTextAttr(attr);
    const std::optional<Value> parsed = written ? type.parse(*written) : std::nullopt;
    return parsed ? std::optional<double>(type.number(*parsed)) : std::nullopt;
  };
  const double number = type.number(*value);
  const std::optional<double> min = limit(HtmlAttr::Min);
  const std::optional<double> max = limit(HtmlAttr::Max);
  ValidityFlags flags;
  if (max && number > *max) flags.Set(RangeOverflow);
  if (min && number < *min) flags.Set(RangeUnderflow);
  // The grid starts at min, else at max, else at zero, which for dates is the first day of 1970.
  // With min on day 10 and step 7, days 17 and 24 fit and day 18 does not.
  const double base = min ? *min : max.value_or(0);
  if (!FormCheckStep(element, number, base, type.rules)) flags.Set(StepMismatch);
  return flags;
}

ValidityFlags FormCheckNumber(const HtmlElement& element, WideView text, bool is_range) {
  const std::optional<double> value = ParseNumberText(text);
  if (!value) return TypeMismatch;
  // A range control runs from 0 to 100 unless told otherwise, while a number has no limits but
  // those of the double type.
  double min = is_range ? 0 : std::numeric_limits<double>::lowest();
  double max = is_range ? 100 : std::numeric_limits<double>::max();
  double base = is_range ? min : 0;
  // The order matters: max sets the base first, and a written min then replaces it, so the grid
  // starts at min when both are given.
  if (const std::optional<double> written = NumberAttributeOf(element, HtmlAttr::Max)) base = max = *written;
  // A min above max is lowered to max. With min 50 and max 20 both limits become 20, leaving 20 as
  // the one value in range.
  if (const std::optional<double> written = NumberAttributeOf(element, HtmlAttr::Min))
    base = min = std::min(*written, max);
  ValidityFlags flags;
  if (*value > max) flags.Set(RangeOverflow);
  if (*value < min) flags.Set(RangeUnderflow);
  // Fractional and negative steps are kept here, unlike for dates; a step of -2 describes the same
  // grid as 2.
  if (!FormCheckStep(element, *value, base, {.default_step = 1})) flags.Set(StepMismatch);
  return flags;
}

}  // namespace

std::optional<double> NumberAttribute(const HtmlElement& element, HtmlAttr attr) {
  return NumberAttributeOf(element, attr);
}

ValidityFlags FormCheckTypedValue(const HtmlElement& element, InputType type, WideView value) {
  using enum InputType;
  switch (type) {
    case Date: return CheckOrdered<DateValue>(element, value, {ParseDateValue, DateNumber, kWholeSteps});
    case Week: return CheckOrdered<WeekValue>(element, value, {ParseWeekValue, WeekNumber, kWholeSteps});
    case Month: return CheckOrdered<MonthValue>(element, value, {ParseMonthValue, MonthNumber, kWholeSteps});
    case Time:
      return CheckOrdered<TimeValue>(element, value,
                                     {ParseTimeValue, TimeNumber, {.default_step = 60, .positive_step = true}});
    case DateTime:
      return CheckOrdered<DateTimeValue>(
          element, value, {ParseUtcDateTime, DateTimeNumber, {.default_step = kMsPerMinute, .positive_step = true}});
    case DateTimeLocal:
      return CheckOrdered<DateTimeValue>(
          element, value, {ParseLocalDateTime, DateTimeNumber, {.default_step = kMsPerMinute, .positive_step = true}});
    case Number: return FormCheckNumber(element, value, false);
    case Range: return FormCheckNumber(element, value, true);
    // Other types have no number to compare and pass.
    default: return {};
  }
}

// The step is settled first, by attribute or default, and then the distance from the base is
// measured in steps.
bool FormCheckStep(const HtmlElement& element, double value, double base, StepRules rules) {
  const double default_step = rules.default_step;
  const std::optional<WideView> written = element.FindTextAttr(HtmlAttr::Step);
  // The word switches the grid off, so it is tested before parsing as a number, which would bring
  // in the default step.
  if (written && EqualsIgnoreCase(*written, "any")) return true;
  std::optional<double> step = written ? ParseNumberText(*written) : std::nullopt;
  // Date and time values with a step in milliseconds count their steps in seconds.
  if (step && default_step == kMsPerMinute) *step *= kMsPerSecond;
  // A step of zero is replaced before it can reach the division below.
  if (!step || *step == 0 || (*step < 0 && rules.positive_step)) step = default_step;
  if (*step == 0 || std::abs(*step) < kTinyStep) return true;
  if (rules.whole_steps && std::abs(*step - std::floor(*step + 0.5)) > kWholeStepTolerance) step = default_step;
  if (*step == 0) return true;
  // For value 18, base 10 and step 7 this is about 1.143, which is 0.143 from a whole number, so
  // it fails. For 0.3 in steps of 0.1 the division gives slightly less than 3, and the tolerance
  // accepts it.
  const double steps = (value - base) / *step;
  return std::abs(steps - std::floor(steps + 0.5)) <= kGridTolerance;
}

}  // namespace torvi
