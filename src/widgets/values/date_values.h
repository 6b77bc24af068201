// The values of date and time inputs: their texts and their arithmetic.

#pragma once

#include <optional>

#include "foundation/strings/wide_string.h"

namespace torvi {

// Whole milliseconds, for times of day.
inline constexpr int kSecondMs = 1000;
inline constexpr int kMinuteMs = 60 * kSecondMs;
inline constexpr int kHourMs = 60 * kMinuteMs;

/// A day of the Gregorian calendar.
struct DateValue {
  int year = 1970;
  int month = 0;  ///< 0 is January.
  int day = 1;

  auto operator<=>(const DateValue&) const = default;
};

/// A month of a year.
struct MonthValue {
  int year = 1970;
  int month = 0;

  auto operator<=>(const MonthValue&) const = default;
};

/// An ISO 8601 week.
struct WeekValue {
  int year = 1970;
  int week = 1;

  auto operator<=>(const WeekValue&) const = default;
};

/// A time of day, which remembers how exactly it was written.
struct TimeValue {
  int hour = 0;
  int minute = 0;
  std::optional<int> second;
  int fraction = 0;  ///< The digits after the point, as an integer.
  int fraction_digits = 0;

  int GetHundredths() const;
  /// A time without seconds stays so when they are not needed.
  void SetFromMilliseconds(int since_midnight);
  bool operator==(const TimeValue&) const = default;
};

/// A day with a time.
struct DateTimeValue {
  DateValue date;
  TimeValue time;

  bool operator==(const DateTimeValue&) const = default;
};

std::optional<DateValue> ParseDateValue(WideView text);
std::optional<MonthValue> ParseMonthValue(WideView text);
std::optional<WeekValue> ParseWeekValue(WideView text);
std::optional<TimeValue> ParseTimeValue(WideView text);
/// With `utc` the text must end in "Z", without it must not.
std::optional<DateTimeValue> ParseDateTimeValue(WideView text, bool utc);

// A year outside 0 to 9999 gives an empty text. Fractions are written as hundredths.
WideString FormatDateValue(DateValue date);
WideString FormatMonthValue(MonthValue month);
WideString FormatWeekValue(WeekValue week);
WideString FormatTimeValue(const TimeValue& time);
WideString FormatDateTimeValue(const DateTimeValue& value, bool utc);

int DaysInMonth(MonthValue month);
int DaysSince1970(DateValue date);
DateValue DateFromDays(int days_since_1970);
inline DateValue AddDays(DateValue date, int days) { return DateFromDays(DaysSince1970(date) + days); }
/// 0 is Monday.
int Weekday(DateValue date);

inline int MonthsSince1970(MonthValue month) { return (month.year - 1970) * 12 + month.month; }
MonthValue MonthFromCount(int months_since_1970);
inline MonthValue MonthOf(DateValue date) { return {date.year, date.month}; }
inline DateValue FirstDayOfMonth(MonthValue month) { return {month.year, month.month, 1}; }
DateValue LastDayOfMonth(MonthValue month);

WeekValue DateToWeek(DateValue date);
DateValue WeekFirstDay(WeekValue week);
inline DateValue WeekLastDay(WeekValue week) { return AddDays(WeekFirstDay(week), 6); }
int WeeksSince1970(WeekValue week);
WeekValue WeekFromCount(int weeks_since_1970);

// These count whole hundredths.
int TimeToMilliseconds(const TimeValue& time);
inline double TimeToSeconds(const TimeValue& time) { return TimeToMilliseconds(time) / double{kSecondMs}; }
double DateTimeToMilliseconds(const DateTimeValue& value);
DateTimeValue DateTimeFromMilliseconds(double since_1970);

}  // namespace torvi
