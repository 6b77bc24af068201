#pragma once

#include <cstdint>

namespace torvi {

// Time values are milliseconds since 1970 UTC, NaN when invalid (ECMA-262 §15.9.1). Whatever is given a value that is
// not finite returns NaN.

inline constexpr double kMsPerSecond = 1000;
inline constexpr double kMsPerMinute = 60'000;
inline constexpr double kMsPerHour = 3'600'000;
inline constexpr double kMsPerDay = 86'400'000;
inline constexpr double kMaxTimeValue = 8.64e15;

constexpr bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }
constexpr int DaysInYear(int year) { return IsLeapYear(year) ? 366 : 365; }
/// `month` is 0 to 11.
int DaysInMonth(int month, bool leap_year);

double DayFromTime(double time);
double DayFromYear(double year);
/// A day counted from 1970 by the calendar: NaN in each field for a day that is not finite.
struct CalendarDay {
  double year;
  double month;  ///< 0 to 11.
  double date;   ///< 1 to 31.
};
CalendarDay CalendarDayOf(double day);
double YearFromTime(double time);
double DayWithinYear(double time);
/// 0 to 11.
double MonthFromTime(double time);
/// 1 to 31.
double DateFromTime(double time);
/// 0 is Sunday.
double WeekDay(double time);

double MakeTime(double hour, double minute, double second, double millisecond);
double MakeDay(double year, double month, double date);
double MakeDate(double day, double time);
double TimeClip(double time);

/// What local time is ahead of UTC, in milliseconds. The offset now in force, daylight included, serves every date.
double LocalTZA();
double LocalTime(double utc);
double UtcFromLocal(double local);

/// A moment by the calendar, to the second.
struct CalendarTime {
  int second = 0;
  int minute = 0;
  int hour = 0;
  int day = 1;      // 1 to 31
  int month = 0;    // 0 to 11
  int year = 1970;  // in full
  int weekday = 0;  // 0 is Sunday
  int day_of_year = 0;
};

CalendarTime GmTime(int64_t seconds);
CalendarTime LocalTimeFromSeconds(int64_t seconds);
/// Seconds since 1970 of a UTC calendar time.
int64_t SecondsFromGmTime(const CalendarTime& utc);
/// UTC seconds of a local calendar time. Resets fields that are out of range, and fills in weekday and day of year.
uint32_t MakeTimeFromFields(CalendarTime& local);

}  // namespace torvi
