/*
 * Joins a calendar field and a time field into one date-time value, which exists only while both
 * parts hold one. The parts report to OnChange, where a value in one can fill in the other and an
 * emptied one can clear the other, before the change is passed on as the whole field's own. Text
 * and limits arrive through SetText and SetLimits and are divided between the parts. The times on
 * offer depend on the chosen day, so all three run UpdateTimeLimits once the date or the limits
 * have changed.
 */
#include "widgets/dates/date_time_widget.h"

#include <algorithm>
#include <cmath>

#include "foundation/time/calendar.h"
#include "widgets/painters/widget_painter.h"

namespace torvi {
namespace {

constexpr int kGap = 2;
constexpr int kLabelPadding = 6;
constexpr TimeValue kNoon{.hour = 12};
constexpr TimeValue kLastMoment{.hour = 23, .minute = 59, .second = 59, .fraction = 999, .fraction_digits = 3};
// Where a date is wanted for a time alone, it comes from within these.
constexpr DateValue kEarliestGuess{1973, 0, 15};
// Months count from 0, so this is 5 May 2020 and the guess below is 2 February 2020.
constexpr DateValue kLatestGuess{2020, 4, 5};
constexpr DateValue kGuess{2020, 1, 2};
constexpr DateValue kStepReferenceDay{2000, 0, 1};

bool IsBefore(const TimeValue& a, const TimeValue& b) {
  // Both times get the same default date, so only the time of day decides.
  return DateTimeToMilliseconds({{}, a}) < DateTimeToMilliseconds({{}, b});
}

}  // namespace

DateTimeWidget::DateTimeWidget(bool utc)
    : utc_(utc), date_(CreateChild<CalendarWidget>(CalendarKind::Date)), time_(CreateChild<TimeWidget>()) {
  date_.SetListener(this);
  time_.SetListener(this);
  label_.Set(u"UTC");
}

std::optional<DateTimeValue> DateTimeWidget::GetDateTime() const {
  const std::optional<DateValue> date = date_.GetDate();
  const std::optional<TimeValue> time = time_.GetTime();
  if (!date || !time) return std::nullopt;
  return DateTimeValue{*date, *time};
}

Status DateTimeWidget::SetText(WideView text) {
  if (text.empty()) {
    date_.SetDate(std::nullopt);
    time_.SetTime(std::nullopt);
    UpdateTimeLimits();
    return STATUS_OK;
  }
  const std::optional<DateTimeValue> value = ParseDateTimeValue(text, utc_);
  // A text that does not parse leaves both parts as they were.
  if (!value) return STATUS_ERROR;
  date_.SetDate(value->date);
  time_.SetTime(value->time);
  UpdateTimeLimits();
  return STATUS_OK;
}

WideString DateTimeWidget::GetText() const {
  const std::optional<DateTimeValue> value = GetDateTime();
  // The zone is written only where the field says that it is UTC, so that the text reads back.
  return value ? FormatDateTimeValue(*value, utc_) : WideString();
}

void DateTimeWidget::SetLimits(const DateTimeLimits& limits) {
  limits_ = limits;
  CalendarLimits dates;
  if (limits.minimum) dates.minimum = limits.minimum->date;
  if (limits.maximum) dates.maximum = limits.maximum->date;
  // Days keep their fraction here: a step of 36 hours becomes 1.5, which from a base of 0 offers
  // days 0, 1 and 3 but not 2. A step of 12 hours becomes 0.5, which CalendarLimits takes as every
  // day.
  dates.base = limits.base_ms / kMsPerDay;
  dates.step = limits.step_ms / kMsPerDay;
  date_.SetLimits(dates);
  UpdateTimeLimits();
}

int DateTimeWidget::LabelWidth() { return utc_ ? label_.GetSize(*this).width + kLabelPadding : 0; }

Size DateTimeWidget::GetPreferredSize(int, int) {
  const Size date = date_.GetPreferredSize();
  const Size time = time_.GetPreferredSize();
  return {date.width + time.width + LabelWidth() + 2 * kGap, std::max(date.height, time.height)};
}

void DateTimeWidget::OnLayout() {
  const Size size = GetRect().GetSize();
  time_.SetSize({time_.GetRect().width, size.height});
  // In a narrow field the time is served first, then the label, and the date takes the rest. At a
  // width of 200, a time that wants 150 gets 120, a label of 30 fits its cap of 48, and the date
  // is left 46.
  const int time = std::min(time_.GetPreferredSize().width, size.width * 3 / 5);
  const int label = std::min(LabelWidth(), (size.width - time) * 3 / 5);
  const int date = std::max(size.width - time - label - 2 * kGap, 0);
  date_.SetRect({0, 0, date, size.height});
  time_.SetRect({date + kGap, 0, time, size.height});
}

void DateTimeWidget::OnPaint(WidgetPainter& painter) {
  if (!utc_) return;
  const Rect label = Rect::FromEdges(time_.GetRect().Right() + kGap, 0, GetRect().width, GetRect().height);
  label_.Draw(*this, label, {painter.TextColor()}, WidgetAlignment::Center);
}

void DateTimeWidget::OnStateChanged() {
  date_.SetReadOnly(IsReadOnly());
  time_.SetReadOnly(IsReadOnly());
}

void DateTimeWidget::OnFocus(bool focused, FocusReason reason) {
  if (focused) date_.SetFocus(reason);
}

void DateTimeWidget::OnChange(Widget& part) {
  if (&part == &date_) {
    if (const std::optional<DateValue> date = date_.GetDate(); date && !time_.HasUserText()) {
      CompleteTime(*date);
    } else if (!date) {
      time_.SetTime(std::nullopt);
    }
  } else if (&part == &time_) {
    if (const std::optional<TimeValue> time = time_.GetTime(); time && !date_.GetDate() && time_.HasUserText()) {
      CompleteDate(*time);
    } else if (!time_.HasUserText() && date_.GetDate()) {
      // SetDate does not notify, so clearing the date here does not come back as another change.
      date_.SetDate(std::nullopt);
    }
  } else {
    return;
  }
  UpdateTimeLimits();
  NotifyChange();
}

void DateTimeWidget::CompleteTime(DateValue date) {
  TimeValue time = kNoon;
  const double moment = DateTimeToMilliseconds({date, time});
  // Both tests look at noon on the chosen day. With a minimum of 15:00 on that day noon is too
  // early and the time becomes 15:00; with a maximum of 09:00 it becomes 09:00.
  if (limits_.minimum && moment < DateTimeToMilliseconds(*limits_.minimum)) time = limits_.minimum->time;
  if (limits_.maximum && moment > DateTimeToMilliseconds(*limits_.maximum)) time = limits_.maximum->time;
  time_.SetTime(time);
}

void DateTimeWidget::CompleteDate(const TimeValue& time) {
  DateValue lower = kEarliestGuess;
  DateValue upper = kLatestGuess;
  // The minimum's own day serves only if the time comes after the minimum's. With a minimum of 10
  // March 2020 at 14:00, a time of 09:00 moves the lower bound to 11 March, and the guess is
  // raised to that day.
  if (limits_.minimum)
    lower = IsBefore(limits_.minimum->time, time) ? limits_.minimum->date : AddDays(limits_.minimum->date, 1);
  if (limits_.maximum)
    upper = IsBefore(time, limits_.maximum->time) ? limits_.maximum->date : AddDays(limits_.maximum->date, -1);
  // No day is left for this time, so the time goes too. The test must come before std::clamp,
  // which needs its bounds in order.
  if (upper < lower) return time_.SetTime(std::nullopt);
  date_.SetDate(std::clamp(kGuess, lower, upper));
}

void DateTimeWidget::UpdateTimeLimits() {
  // The times of one day, with the page's step counted from where it falls on that day.
  const auto step_for = [this](DateValue day, TimeLimits& limits) {
    limits.step_ms = 0;
    if (limits_.step_ms <= 0) return;
    const double day_start = DaysSince1970(day) * kMsPerDay;
    // The first step at or after midnight of the day. With a base of 0 and a step of 5 hours, day
    // 1 starts at hour 24, the next step is hour 25, and the day's times count from 01:00.
    const double first = std::ceil((day_start - limits_.base_ms) / limits_.step_ms) * limits_.step_ms + limits_.base_ms;
    if (first - day_start >= kMsPerDay) return;
    limits.base.SetFromMilliseconds(static_cast<int>(first - day_start));
    limits.step_ms = limits_.step_ms;
  };
  TimeLimits limits{.minimum = TimeValue{}, .maximum = kLastMoment};
  const std::optional<DateValue> date = date_.GetDate();
  // With both limits on one day, that day's times are known before a date is chosen.
  const bool same_day = limits_.minimum && limits_.maximum && limits_.minimum->date == limits_.maximum->date;
  if (date) {
    if (limits_.minimum && limits_.minimum->date == *date) limits.minimum = limits_.minimum->time;
    if (limits_.maximum && limits_.maximum->date == *date) limits.maximum = limits_.maximum->time;
    step_for(*date, limits);
  } else if (same_day) {
    limits.minimum = limits_.minimum->time;
    limits.maximum = limits_.maximum->time;
    step_for(limits_.minimum->date, limits);
  } else if (limits_.step_ms > 0 && std::fmod(kMsPerDay, limits_.step_ms) == 0) {
    // A step that divides the day evenly, such as 6 hours, falls on the same times every day, so
    // any day can stand in for the missing date. A step of 5 hours shifts from day to day and
    // cannot be applied yet.
    step_for(kStepReferenceDay, limits);
  }
  time_.SetLimits(limits);
}

}  // namespace torvi
