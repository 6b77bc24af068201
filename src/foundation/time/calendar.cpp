/*
 * Converts between time values and calendar fields by arithmetic on day numbers. `DayFromTime`
 * splits off the day and `CalendarDayOf` turns it into year, month and date; `MakeDay`, `MakeTime`
 * and `MakeDate` go the other way, letting fields out of range carry. Local times use the same
 * arithmetic, shifted by the offset that `GetTimezone` reports at the moment of the call.
 */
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
  // NaN and infinities fail this range test and reach fmod, which gives NaN for both; the casts to
  // integers would be undefined for them.
  if (value > -kExactIntegers && value < kExactIntegers && value == std::trunc(value)) {
    const auto whole = static_cast<int64_t>(value), by = static_cast<int64_t>(divisor);
    const int64_t remainder = whole % by;
    return static_cast<double>(remainder < 0 ? remainder + by : remainder);
  }
  const double remainder = std::fmod(value, divisor);
  // Adding 0.0 turns the -0 that fmod gives for a negative multiple into +0.
  return remainder < 0 ? remainder + divisor : remainder + 0.0;
}

double FiniteOrNaN(double value) { return std::isfinite(value) ? value : kNaN; }

/// `month` is 0 to 12.
int DaysBeforeMonth(int month, bool leap_year) {
  // The thirteenth entry lets `DaysInMonth` ask for the month after December.
  constexpr int kDays[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
  return kDays[month] + (leap_year && month >= 2);
}

// Leap years repeat every 400 years, so the remainder answers for the year and fits an int however
// large the year is: 1900 becomes 300, which is no leap year either.
bool IsLeap(double year) { return IsLeapYear(static_cast<int>(Modulo(year, 400))); }

}  // namespace

int DaysInMonth(int month, bool leap_year) {
  month = std::clamp(month, 0, kMonthsPerYear - 1);
  return DaysBeforeMonth(month + 1, leap_year) - DaysBeforeMonth(month, leap_year);
}

double DayFromTime(double time) { return (time - Modulo(time, kMsPerDay)) / kMsPerDay; }

// A leap day counts from the year after it: 1972 gives 730 + 0, and 1973 gives 1095 + 1.
double DayFromYear(double year) {
  return 365 * (year - 1970) + std::floor((year - 1969) / 4) - std::floor((year - 1901) / 100) +
         std::floor((year - 1601) / 400);
}

CalendarDay CalendarDayOf(double day) {
  if (!std::isfinite(day)) return {kNaN, kNaN, kNaN};
  // Counted from the 1st of March of year 0, a leap day ends each year, and whole cycles of 400 years are alike.
  constexpr int64_t kDaysBeforeEpoch = 719'468;  // from 0000-03-01 to 1970-01-01
  constexpr int64_t kDaysPerCycle = 146'097;
  constexpr double kMostDays = 1e12;  // far past any time value, and exact in 64 bits
  if (std::fabs(day) > kMostDays) {
    const double year = std::floor(day / 365.2425) + 1970;  // at most one off
    const double whole = DayFromYear(year) > day ? year - 1 : DayFromYear(year + 1) <= day ? year + 1 : year;
    const bool leap_year = IsLeap(whole);
    const double within_year = day - DayFromYear(whole);
    int month = 0;
    while (month + 1 < kMonthsPerYear && DaysBeforeMonth(month + 1, leap_year) <= within_year) ++month;
    return {whole, static_cast<double>(month), within_year - DaysBeforeMonth(month, leap_year) + 1};
  }
  // Day 0 gives 719468 here, then cycle 4, day 135080 of that cycle, year 369 and day 306 from
  // March. That is the first day of month 10 from March: January 1 of 369 + 1600 + 1 = 1970.
  const int64_t from_march = static_cast<int64_t>(day) + kDaysBeforeEpoch;
  // Integer division truncates toward zero, so a negative count is shifted first to round down: -1
  // falls in cycle -1, as its day 146096.
  const int64_t cycle = (from_march >= 0 ? from_march : from_march - (kDaysPerCycle - 1)) / kDaysPerCycle;
  const int64_t day_of_cycle = from_march - cycle * kDaysPerCycle;  // 0 to 146096
  // Each 4, 100 and 400 years of the cycle lose or gain a day; the last day of the cycle is that of its 400th year.
  const int64_t year_of_cycle =
      (day_of_cycle - day_of_cycle / 1460 + day_of_cycle / 36'524 - day_of_cycle / (kDaysPerCycle - 1)) / 365;
  const int64_t day_of_year = day_of_cycle - (365 * year_of_cycle + year_of_cycle / 4 - year_of_cycle / 100);
  // From March on, months run 31, 30, 31, 30, 31 days, five months to 153 days.
  const int64_t month_from_march = (5 * day_of_year + 2) / 153;  // 0 to 11
  const int64_t date = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  const int64_t month = month_from_march < 10 ? month_from_march + 2 : month_from_march - 10;
  // January and February close a year counted from March, so they belong to the next calendar
  // year.
  const int64_t year = year_of_cycle + cycle * 400 + (month < 2);
  return {static_cast<double>(year), static_cast<double>(month), static_cast<double>(date)};
}

double YearFromTime(double time) { return CalendarDayOf(DayFromTime(time)).year; }

double DayWithinYear(double time) { return DayFromTime(time) - DayFromYear(YearFromTime(time)); }

double MonthFromTime(double time) { return CalendarDayOf(DayFromTime(time)).month; }

double DateFromTime(double time) { return CalendarDayOf(DayFromTime(time)).date; }

// Day 0, January 1, 1970, was a Thursday, hence the 4.
double WeekDay(double time) { return Modulo(DayFromTime(time) + 4, 7); }

double MakeTime(double hour, double minute, double second, double millisecond) {
  return FiniteOrNaN(std::trunc(hour) * kMsPerHour + std::trunc(minute) * kMsPerMinute +
                     std::trunc(second) * kMsPerSecond + std::trunc(millisecond));
}

double MakeDay(double year, double month, double date) {
  month = std::trunc(month);
  // Months past either end carry into the year: month 14 of 2020 is month 2 of 2021, and month -1
  // is December of the year before.
  year = std::trunc(year) + std::floor(month / kMonthsPerYear);
  // Has to precede the cast to int below; an infinite or NaN month has already spread into `year`.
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
  // The clamp keeps the year within an int for any count of seconds; counts past the limit all
  // give the moment at the limit.
  const double time = std::clamp(static_cast<double>(seconds) * kMsPerSecond, -kMaxTimeValue, kMaxTimeValue);
  // One second before 1970 gives second 86399 of day -1, that is 23:59:59 on December 31, 1969.
  const int second_of_day = static_cast<int>(Modulo(time, kMsPerDay) / kMsPerSecond);
  const double day = DayFromTime(time);
  const CalendarDay date = CalendarDayOf(day);
  return {.second = second_of_day % 60,
          .minute = second_of_day / 60 % 60,
          .hour = second_of_day / 3600,
          .day = static_cast<int>(date.date),
          .month = static_cast<int>(date.month),
          .year = static_cast<int>(date.year),
          .weekday = static_cast<int>(Modulo(day + 4, 7)),
          .day_of_year = static_cast<int>(day - DayFromYear(date.year))};
}

CalendarTime LocalTimeFromSeconds(int64_t seconds) { return GmTime(seconds - GetTimezone()); }

int64_t SecondsFromGmTime(const CalendarTime& utc) {
  return static_cast<int64_t>(
      MakeDate(MakeDay(utc.year, utc.month, utc.day), MakeTime(utc.hour, utc.minute, utc.second, 0)) / kMsPerSecond);
}

uint32_t MakeTimeFromFields(CalendarTime& local) {
  // A field out of range goes to its first value, not to the nearest: month 12 becomes 0.
  const auto reset_outside = [](int& field, int first, int last) {
    field = field < first || field > last ? first : field;
  };
  reset_outside(local.second, 0, 60);
  reset_outside(local.minute, 0, 59);
  reset_outside(local.hour, 0, 59);
  reset_outside(local.day, 1, 31);
  reset_outside(local.month, 0, kMonthsPerYear - 1);
  local.year = std::max(local.year, 1900);
  // A day past the end of its month carries: April 31 counts as May 1, whose weekday and day of
  // year are filled in, while `day` keeps 31. Both are taken before the offset is added, so they
  // are those of the local date.
  const int64_t seconds = SecondsFromGmTime(local);
  local.weekday = GmTime(seconds).weekday;
  local.day_of_year = GmTime(seconds).day_of_year;
  return static_cast<uint32_t>(seconds + GetTimezone());
}

}  // namespace torvi
