/*
 * Turns the text of a date or time input into a DateTimeValue and back, and steps it along a
 * numeric scale chosen by the sub-kind. Text goes through Parse into value_, ToNumber and
 * FromNumber move between that value and its scale, and Print gives the text again. While a form
 * object is bound, its widget holds the current text: GetValueText and SetValueText go to it, and
 * value_ catches up in ReadFromWidget or at the start of StepUpDown. Without one, value_ is the
 * value itself, and empty means that there is none.
 */
#include "forms/values/form_value_date_time.h"

#include <cmath>

#include "document/html_element.h"
#include "foundation/time/calendar.h"
#include "widgets/values/number_stepping.h"

namespace torvi {
namespace {

using enum FormValueDateTime::SubKind;

constexpr double kMsPerWeek = 7 * kMsPerDay;
constexpr double kLastMsOfDay = kMsPerDay - 1;

/// The default step, and what one unit of the step attribute is, on the sub-kind's scale.
struct StepUnits {
  double default_step;
  double attribute_unit;
};

// A step attribute of 2 means two days for Date, two weeks for Week and two months for Month. For
// the kinds with a time it means two seconds, although their default step is a whole minute.
StepUnits UnitsOf(FormValueDateTime::SubKind sub_kind) {
  switch (sub_kind) {
    case Date: return {kMsPerDay, kMsPerDay};
    case Week: return {kMsPerWeek, kMsPerWeek};
    case Month: return {1, 1};
    case Time:
    case DateTime:
    case DateTimeLocal: return {kMsPerMinute, kMsPerSecond};
  }
  return {1, 1};
}

/// A time with every fraction digit that it keeps, so that a value stepped by a millisecond reads back as it is.
WideString PrintTime(const TimeValue& time) {
  // The whole seconds are formatted without a fraction, and the digits are added by hand below.
  TimeValue whole = time;
  whole.fraction = whole.fraction_digits = 0;
  WideString text = FormatTimeValue(whole);
  if (!time.second || time.fraction_digits <= 0) return text;
  const WideString digits = ToWideString(time.fraction);
  text += u'.';
  // The fraction is an integer, so its leading zeros are lost and must be put back: fraction 5
  // with 3 digits prints as ".005", not ".5".
  text.append(digits.size() < static_cast<size_t>(time.fraction_digits) ? time.fraction_digits - digits.size() : 0,
              u'0');
  return text + digits;
}

/// The time of day to the millisecond; digits beyond the third are dropped.
double TimeOfDayMs(const TimeValue& time) {
  // The fraction is scaled to three digits: 5 with one digit becomes 500, and 123456 with six
  // digits becomes 123.
  int milliseconds = time.fraction;
  for (int digits = time.fraction_digits; digits < 3; ++digits) milliseconds *= 10;
  for (int digits = time.fraction_digits; digits > 3; --digits) milliseconds /= 10;
  if (!time.second || time.fraction_digits <= 0) milliseconds = 0;
  return time.hour * kMsPerHour + time.minute * kMsPerMinute + time.second.value_or(0) * kMsPerSecond + milliseconds;
}

/// The limits and the step grid that the min, max and step attributes give.
NumberLimits LimitsAndStep(FormValueDateTime::SubKind sub_kind, const HtmlElement& element) {
  NumberLimits limits;
  // A time starts with the bounds of one day, 0 to 86399999, which min and max may then replace.
  // The other sub-kinds start with the defaults of NumberLimits.
  if (sub_kind == Time) limits = {.minimum = 0, .maximum = kLastMsOfDay};
  // An absent or malformed attribute gives nullopt, so it leaves the limit as it was instead of
  // setting it to 0.
  const auto bound = [&](HtmlAttr attr) -> std::optional<double> {
    const std::optional<DateTimeValue> parsed = FormValueDateTime::Parse(sub_kind, element.GetTextAttr(attr));
    return parsed ? std::optional(FormValueDateTime::ToNumber(sub_kind, *parsed)) : std::nullopt;
  };
  const std::optional<double> minimum = bound(HtmlAttr::Min);
  const std::optional<double> maximum = bound(HtmlAttr::Max);
  if (minimum) limits.minimum = *minimum;
  if (maximum) limits.maximum = *maximum;
  // A week is kept as its Monday, so weeks that no limit anchors step from the Monday that starts 1970-W01.
  const double unanchored = sub_kind == Week ? DaysSince1970(WeekFirstDay({.year = 1970, .week = 1})) * kMsPerDay : 0;
  // Steps are counted from min, else from max, else from the unanchored origin. For a week that
  // origin is 1969-12-29, three days before 1970 or -259200000; from 0, a Thursday, the grid would
  // miss the Mondays.
  limits.base = minimum ? *minimum : maximum.value_or(unanchored);

  const StepUnits units = UnitsOf(sub_kind);
  limits.step = units.default_step;
  const WideView step_text = element.GetTextAttr(HtmlAttr::Step);
  const std::optional<double> step = ParseNumberText(step_text);
  // A step of 0 stands for no step grid. A negative or unreadable step, or a fractional one for
  // Date such as 1.5, keeps the default step set above.
  if (step_text == u"any") {
    limits.step = 0;
  } else if (step && *step >= 0 && (sub_kind != Date || IsWholeNumber(*step))) {
    limits.step = *step * units.attribute_unit;
  }
  return limits;
}

/// Division that rounds towards minus infinity, so that times before 1970 land on their own day and month.
double FloorDivide(double number, double divisor) { return std::floor(number / divisor); }

}  // namespace

FormValueDateTime::SubKind FormValueDateTime::SubKindOf(InputType type) {
  switch (type) {
    case InputType::Date: return Date;
    case InputType::Week: return Week;
    case InputType::Time: return Time;
    case InputType::Month: return Month;
    case InputType::DateTime: return DateTime;
    default: return DateTimeLocal;
  }
}

std::unique_ptr<FormValueDateTime> FormValueDateTime::Create(const HtmlElement& element, InputType type) {
  auto value = std::make_unique<FormValueDateTime>(SubKindOf(type));
  // A malformed value attribute is no failure here: the new object simply starts without a value.
  IgnoreStatus(value->SetFromText(element.GetTextAttr(HtmlAttr::Value)));
  return value;
}

// Only the part that the sub-kind uses is filled in. A week is reduced to its first day and a
// month to day one, which lets Print and ToNumber work from the date alone.
std::optional<DateTimeValue> FormValueDateTime::Parse(SubKind sub_kind, WideView text) {
  switch (sub_kind) {
    case Date:
      if (const auto date = ParseDateValue(text)) return DateTimeValue{.date = *date};
      return std::nullopt;
    case Week:
      if (const auto week = ParseWeekValue(text)) return DateTimeValue{.date = WeekFirstDay(*week)};
      return std::nullopt;
    case Month:
      if (const auto month = ParseMonthValue(text)) return DateTimeValue{.date = FirstDayOfMonth(*month)};
      return std::nullopt;
    case Time:
      if (const auto time = ParseTimeValue(text)) return DateTimeValue{.time = *time};
      return std::nullopt;
    case DateTime: return ParseDateTimeValue(text, true);
    case DateTimeLocal: return ParseDateTimeValue(text, false);
  }
  return std::nullopt;
}

WideString FormValueDateTime::Print(SubKind sub_kind, const DateTimeValue& value) {
  switch (sub_kind) {
    case Date: return FormatDateValue(value.date);
    case Week: return FormatWeekValue(DateToWeek(value.date));
    case Month: return FormatMonthValue(MonthOf(value.date));
    case Time: return PrintTime(value.time);
    case DateTime:
    case DateTimeLocal: {
      const WideString date = FormatDateValue(value.date);
      // Without a printable date the whole text is empty, so that no lone "T" and time come out.
      if (date.empty()) return {};
      return Concat(date, u'T', PrintTime(value.time), sub_kind == DateTime ? u"Z" : u"");
    }
  }
  return {};
}

double FormValueDateTime::ToNumber(SubKind sub_kind, const DateTimeValue& value) {
  switch (sub_kind) {
    case Date:
    case Week: return DaysSince1970(value.date) * kMsPerDay;
    case Month: return MonthsSince1970(MonthOf(value.date));
    case Time: return TimeOfDayMs(value.time);
    case DateTime:
    case DateTimeLocal: return DaysSince1970(value.date) * kMsPerDay + TimeOfDayMs(value.time);
  }
  return 0;
}

// The inverse of ToNumber, also for numbers below zero, which stand for moments before 1970.
DateTimeValue FormValueDateTime::FromNumber(SubKind sub_kind, double number) {
  DateTimeValue value;
  switch (sub_kind) {
    case Date:
    case Week: value.date = DateFromDays(static_cast<int>(FloorDivide(number, kMsPerDay))); break;
    case Month: {
      // Flooring keeps the month index within 0 to 11: -1 gives years -1 and index 11, the last
      // month of 1969, while 14 gives 1971 and index 2.
      const double years = FloorDivide(number, 12);
      value.date = FirstDayOfMonth({1970 + static_cast<int>(years), static_cast<int>(number - years * 12)});
      break;
    }
    case Time:
      // Wraps the number into a single day, so -60000 becomes 86340000, which is 23:59. The result
      // is below 86400000 and therefore fits an int.
      value.time.SetFromMilliseconds(static_cast<int>(number - FloorDivide(number, kMsPerDay) * kMsPerDay));
      break;
    case DateTime:
    case DateTimeLocal: value = DateTimeFromMilliseconds(number); break;
  }
  return value;
}

Status FormValueDateTime::SetFromText(WideView text) {
  if (text.empty()) {
    value_.reset();
    return STATUS_OK;
  }
  // The text is parsed before value_ is touched, so a failure keeps the previous value.
  const std::optional<DateTimeValue> parsed = Parse(sub_kind_, text);
  if (!parsed) return STATUS_ERROR;
  value_ = parsed;
  return STATUS_OK;
}

WideString FormValueDateTime::GetValueText(const HtmlElement&) const {
  if (const FormObject* object = bound_object()) return object->GetFormWidgetValue();
  return value_ ? Print(sub_kind_, *value_) : WideString();
}

Status FormValueDateTime::SetValueText(HtmlElement&, WideView text) {
  // With a widget bound, the text goes there and value_ is left alone until the widget is next
  // read.
  if (FormObject* object = bound_object()) {
    object->SetFormWidgetValue(text);
    return STATUS_OK;
  }
  return SetFromText(text);
}

void FormValueDateTime::RestoreDefault(HtmlElement& element) {
  const WideView text = element.GetTextAttr(HtmlAttr::Value);
  // The attribute is parsed first because the bound path of SetValueText passes text on without
  // parsing it. A malformed default becomes an empty text, which clears the value.
  IgnoreStatus(SetValueText(element, Parse(sub_kind_, text) ? text : WideView()));
}

Status FormValueDateTime::StepUpDown(HtmlElement& element, int steps) {
  // The widget may hold newer text than value_, so it is read first. Empty text clears value_ and
  // ends at the next check.
  if (const FormObject* object = bound_object())
    if (IsError(SetFromText(object->GetFormWidgetValue()))) return STATUS_NOT_SUPPORTED;
  if (!value_) return STATUS_NOT_SUPPORTED;
  double number = ToNumber(sub_kind_, *value_);
  // An error from StepValue returns before anything is written, so the shown text stays as it was.
  RETURN_IF_ERROR(StepValue(number, LimitsAndStep(sub_kind_, element), steps, StepMode::Strict));
  return SetValueText(element, Print(sub_kind_, FromNumber(sub_kind_, number)));
}

void FormValueDateTime::WriteToWidget(FormObject& object) {
  if (value_) object.SetFormWidgetValue(Print(sub_kind_, *value_));
}

void FormValueDateTime::ReadFromWidget(const FormObject& object) {
  // Cleared first because SetFromText keeps the old value when it fails; otherwise text that does
  // not parse would leave an outdated value behind.
  value_.reset();
  IgnoreStatus(SetFromText(object.GetFormWidgetValue()));
}

}  // namespace torvi
