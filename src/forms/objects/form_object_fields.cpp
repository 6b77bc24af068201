// The fields of dates, times and numbers: their widgets and the limits and steps that the attributes give them.

#include "document/html_element.h"
#include "forms/objects/form_object_input.h"
#include "forms/values/form_value_date_time.h"
#include "foundation/time/calendar.h"
#include "widgets/dates/calendar_widget.h"
#include "widgets/dates/date_time_widget.h"
#include "widgets/dates/time_widget.h"
#include "widgets/forms/number_widget.h"
#include "widgets/values/number_stepping.h"

namespace torvi {
namespace {

using enum InputType;
using SubKind = FormValueDateTime::SubKind;

constexpr int kSecondsPerMinute = 60;

// Nothing comes back for text that does not parse, and the callers then leave that limit at its
// default.
std::optional<DateTimeValue> ParseAttr(SubKind sub_kind, const HtmlElement& element, HtmlAttr attr) {
  return FormValueDateTime::Parse(sub_kind, element.GetTextAttr(attr));
}

/// A number greater than 0, or nothing.
std::optional<double> PositiveStep(const HtmlElement& element) {
  // A step of 0, a negative one and text that is no number all end as nothing, so callers keep the
  // step their limits start with.
  const std::optional<double> step = ParseNumberText(element.GetTextAttr(HtmlAttr::Step));
  return step && *step > 0 ? step : std::nullopt;
}

}  // namespace

FormObject::OwnedWidget FormObjectInput::MakeTypedFieldWidget(InputType type) {
  using Owned = OwnedWidget;
  // The Configure methods below cast the widget back to the class chosen here, so a type moved to
  // another widget class must also move in FormObjectInput::Configure.
  switch (type) {
    case Date: return Owned(new CalendarWidget(CalendarKind::Date));
    case Week: return Owned(new CalendarWidget(CalendarKind::Week));
    case Month: return Owned(new CalendarWidget(CalendarKind::Month));
    case Time: return Owned(new TimeWidget());
    case DateTime:
    case DateTimeLocal: return Owned(new DateTimeWidget(type == DateTime));
    case Number: return Owned(new NumberWidget());
    default: return nullptr;
  }
}

// Serves date, week and month inputs alike, since all three use a CalendarWidget; only the units
// differ.
void FormObjectInput::ConfigureDateField() {
  const SubKind sub_kind = FormValueDateTime::SubKindOf(type_);
  const HtmlElement& element = GetElement();
  CalendarLimits limits;
  const std::optional<DateTimeValue> minimum = ParseAttr(sub_kind, element, HtmlAttr::Min);
  const std::optional<DateTimeValue> maximum = ParseAttr(sub_kind, element, HtmlAttr::Max);
  if (minimum) limits.minimum = minimum->date;
  // A month field whose maximum is 2024-02 gets 29 February 2024 as its limit, so the whole month
  // stays within it.
  if (maximum) {
    // The last day of the week or month that the maximum names.
    limits.maximum = type_ == Week    ? WeekLastDay(DateToWeek(maximum->date))
                     : type_ == Month ? LastDayOfMonth(MonthOf(maximum->date))
                                      : maximum->date;
  }
  // Steps are counted from the base, in the field's own unit: a month field with a minimum of
  // 1971-03 gets base 14, a date field a number of days. Without a minimum the default base stays.
  if (minimum) {
    limits.base = type_ == Month  ? MonthsSince1970(MonthOf(minimum->date))
                  : type_ == Week ? WeeksSince1970(DateToWeek(minimum->date))
                                  : DaysSince1970(minimum->date);
  }
  // A calendar moves by whole units, so a step of 1.5 is ignored like an invalid one.
  if (const std::optional<double> step = PositiveStep(element); step && IsWholeNumber(*step)) limits.step = *step;
  static_cast<CalendarWidget&>(GetWidget()).SetLimits(limits);
}

void FormObjectInput::ConfigureTimeField() {
  const HtmlElement& element = GetElement();
  auto& field = static_cast<TimeWidget&>(GetWidget());
  TimeLimits limits;
  // The minimum is also the point from which steps are counted.
  if (const auto minimum = ParseAttr(SubKind::Time, element, HtmlAttr::Min))
    limits.minimum = limits.base = minimum->time;
  if (const auto maximum = ParseAttr(SubKind::Time, element, HtmlAttr::Max)) limits.maximum = maximum->time;
  // Without the attribute the widget's precision is left alone; with an unusable one it is set to
  // minutes.
  if (element.HasAttr(HtmlAttr::Step)) {
    TimePrecision precision = TimePrecision::Minutes;
    if (const std::optional<double> step = PositiveStep(element)) {
      limits.step_ms = *step * kMsPerSecond;
      // The precision is the coarsest that can show each step: 0.5 needs milliseconds, 90 leaves
      // 30 over a full minute and needs seconds, 120 gets by with minutes.
      if (*step - std::floor(*step) > 1 / kMsPerSecond)
        precision = TimePrecision::Milliseconds;
      else if (std::llround(*step) % kSecondsPerMinute != 0)
        precision = TimePrecision::Seconds;
    }
    field.SetPrecision(precision);
  }
  field.SetLimits(limits);
}

void FormObjectInput::ConfigureDateTimeField() {
  const SubKind sub_kind = FormValueDateTime::SubKindOf(type_);
  const HtmlElement& element = GetElement();
  DateTimeLimits limits;
  limits.minimum = ParseAttr(sub_kind, element, HtmlAttr::Min);
  limits.maximum = ParseAttr(sub_kind, element, HtmlAttr::Max);
  if (limits.minimum) limits.base_ms = DateTimeToMilliseconds(*limits.minimum);
  // The attribute is in seconds while base and step are in milliseconds; a fraction is accepted
  // here, unlike in a calendar field.
  if (const std::optional<double> step = PositiveStep(element)) limits.step_ms = *step * kMsPerSecond;
  static_cast<DateTimeWidget&>(GetWidget()).SetLimits(limits);
}

// ConfigureRange reads its limits through the same ReadNumberAttributes, so number fields and
// sliders follow one set of rules.
void FormObjectInput::ConfigureNumberField() {
  static_cast<NumberWidget&>(GetWidget()).SetLimits(ReadNumberAttributes(GetElement()));
}

}  // namespace torvi
