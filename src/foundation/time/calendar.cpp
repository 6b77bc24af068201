#include "foundation/time/calendar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/time/clock.h"

namespace torvi {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kMonthsPerYear = 12;

/// Never negative. The divisor is a whole number.
double Modulo(double value, double divisor) {
  // Times are whole milliseconds, whose remainder integers give at a fraction of the cost of fmod.
  constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
  if (value > -kExactIntegers && value < kExactIntegers && value == std::trunc(value)) {
    const auto whole = static_cast<int64_t>(value), by = static_cast<int64_t>(divisor);
    const int64_t remainder = whole % by;
    return static_cast<double>(remainder < 0 ? remainder + by : remainder);
  }
  const double remainder = std::fmod(value, divisor);
  return remainder < 0 ? remainder + divisor : remainder + 0.0;
}

double FiniteOrNaN(double value) { return std::isfinite(value) ? value : kNaN; }

/// `month` is 0 to 12.
int DaysBeforeMonth(int month, bool leap_year) {
  constexpr int kDays[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  return kDays[month] + (leap_year && month >= 2);
}

bool IsLeap(double year) { return IsLeapYear(static_cast<int>(Modulo(year, 400))); }

}  // namespace

int DaysInMonth(int month, bool leap_year) {
  month = std::clamp(month, 0, kMonthsPerYear - 1);
  return DaysBeforeMonth(month + 1, leap_year) - DaysBeforeMonth(month, leap_year);
}

double DayFromTime(double time) { return (time - Modulo(time, kMsPerDay)) / kMsPerDay; }

double DayFromYear(double year) {
  return 365 * (year - 1970) + std::floor((year - 1969) / 4) - std::floor((year - 1901) / 100) +
         std::floor((year - 1601) / 400);
}

double YearFromTime(double time) {
  const double day = DayFromTime(time);
  const double year = std::floor(day / 365.2425) + 1970;  // at most one off
  return DayFromYear(year) > day ? year - 1 : DayFromYear(year + 1) <= day ? year + 1 : year;
}

double DayWithinYear(double time) { return DayFromTime(time) - DayFromYear(YearFromTime(time)); }

double MonthFromTime(double time) {
  if (!std::isfinite(time)) return kNaN;
  const double day = DayWithinYear(time);
  const bool leap_year = IsLeap(YearFromTime(time));
  int month = 0;
  while (month + 1 < kMonthsPerYear && DaysBeforeMonth(month + 1, leap_year) <= day) ++month;
  return month;
}

double DateFromTime(double time) { return DayFromTime(time) - MakeDay(YearFromTime(time), MonthFromTime(time), 0); }

double WeekDay(double time) { return Modulo(DayFromTime(time) + 4, 7); }

double MakeTime(double hour, double minute, double second, double millisecond) {
  return FiniteOrNaN(std::trunc(hour) * kMsPerHour + std::trunc(minute) * kMsPerMinute +
                     std::trunc(second) * kMsPerSecond + std::trunc(millisecond));
}

double MakeDay(double year, double month, double date) {
  month = std::trunc(month);
  year = std::trunc(year) + std::floor(month / kMonthsPerYear);
  if (!std::isfinite(year)) return kNaN;
  const int days_before = DaysBeforeMonth(static_cast<int>(Modulo(month, kMonthsPerYear)), IsLeap(year));
  return FiniteOrNaN(DayFromYear(year) + days_before + std::trunc(date) - 1);
}

double MakeDate(double day, double time) { return FiniteOrNaN(day * kMsPerDay + time); }

double TimeClip(double time) { return std::fabs(time) <= kMaxTimeValue ? std::trunc(time) : kNaN; }

double LocalTZA() { return -GetTimezone() * kMsPerSecond; }

double LocalTime(double utc) { return std::fabs(utc) <= kMaxTimeValue ? utc + LocalTZA() : kNaN; }

double UtcFromLocal(double local) { return FiniteOrNaN(local - LocalTZA()); }

CalendarTime GmTime(int64_t seconds) {
  const double time = std::clamp(static_cast<double>(seconds) * kMsPerSecond, -kMaxTimeValue, kMaxTimeValue);
  const int second_of_day = static_cast<int>(Modulo(time, kMsPerDay) / kMsPerSecond);
  return {.second = second_of_day % 60,
          .minute = second_of_day / 60 % 60,
          .hour = second_of_day / 3600,
          .day = static_cast<int>(DateFromTime(time)),
          .month = static_cast<int>(MonthFromTime(time)),
          .year = static_cast<int>(YearFromTime(time)),
          .weekday = static_cast<int>(WeekDay(time)),
          .day_of_year = static_cast<int>(DayWithinYear(time))};
}

CalendarTime LocalTimeFromSeconds(int64_t seconds) { return GmTime(seconds - GetTimezone()); }

int64_t SecondsFromGmTime(const CalendarTime& utc) {
  return static_cast<int64_t>(
      MakeDate(MakeDay(utc.year, utc.month, utc.day), MakeTime(utc.hour, utc.minute, utc.second, 0)) / kMsPerSecond);
}

uint32_t MakeTimeFromFields(CalendarTime& local) {
  const auto reset_outside = [](int& field, int first, int last) {
    field = field < first || field > last ? first : field;
  };
  reset_outside(local.second, 0, 60);
  reset_outside(local.minute, 0, 59);
  reset_outside(local.hour, 0, 59);
  reset_outside(local.day, 1, 31);
  reset_outside(local.month, 0, kMonthsPerYear - 1);
  local.year = std::max(local.year, 1900);
  const int64_t seconds = SecondsFromGmTime(local);
  local.weekday = GmTime(seconds).weekday;
  local.day_of_year = GmTime(seconds).day_of_year;
  return static_cast<uint32_t>(seconds + GetTimezone());
}

}  // namespace torvi
