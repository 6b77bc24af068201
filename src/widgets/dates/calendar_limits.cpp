#include "widgets/dates/calendar_limits.h"

#include <cmath>

namespace torvi {
namespace {

bool IsWhole(double value) { return std::floor(value) == value; }

}  // namespace

bool CalendarLimits::Allows(DateValue date, CalendarKind kind) const {
  if (kind == CalendarKind::Week) {
    const WeekValue week = DateToWeek(date);
    if ((maximum && WeekFirstDay(week) > *maximum) || (minimum && WeekLastDay(week) < *minimum)) return false;
    return step <= 1 || IsWhole((WeeksSince1970(week) - base) / step);
  }
  if ((maximum && date > *maximum) || (minimum && date < *minimum)) return false;
  if (step <= 1) return true;
  if (kind == CalendarKind::Month) return IsWhole((MonthsSince1970(MonthOf(date)) - base) / step);
  const double days = DaysSince1970(date);
  const double steps = (days - base) / step;
  // A step of a fraction of a day lands on the day that holds it.
  return IsWhole(steps) || (std::floor(steps) + 1) * step + base < days + 1;
}

}  // namespace torvi
