/*
 * Reads and writes the texts of dates, months, weeks and times, and does arithmetic on them
 * through counts from 1970. The parsers check fixed positions and return nothing unless the whole
 * text fits, and the formatters pad with zeros to the same layout. DaysSince1970 and DateFromDays
 * are inverse to each other and carry the rest: weekdays, weeks and combined dates and times all
 * go through the day number. Months are counted from 0 in the values but from 1 in the texts.
 */
#include "widgets/values/date_values.h"

#include <cmath>

#include "foundation/strings/ascii.h"
#include "foundation/time/calendar.h"

namespace torvi {
namespace {

constexpr int kMonthsPerYear = 12;
constexpr int kDaysPerWeek = 7;
constexpr int kMaxYear = 9999;
constexpr int kMinWeekOrMonthYear = 1000;
constexpr int kMaxWeek = 53;
// Nine digits are the most that surely fit the int that holds the fraction.
constexpr int kMaxFractionDigits = 9;
/// "YYYY-MM-DD", the date part of a date and time.
constexpr size_t kDateLength = 10;
/// "HH:MM", the time part of a date and time at its shortest.
constexpr size_t kShortestTimeLength = 5;
// The civil calendar repeats every 400 years; counting them from 1 March of year 0 puts each leap day at the end of
// its year.
constexpr int kYearsPerEra = 400;
// 400 years of 365 days and 97 leap days.
constexpr int kDaysPerEra = 146097;
constexpr int kDaysFromEraStartTo1970 = 719468;
/// The Monday that starts 1970-W01.
constexpr DateValue kFirstWeekOf1970{1969, 11, 29};

// Integer division rounds towards zero, which is wrong before 1970: -1 / 7 is 0, but the floor is
// -1, and the matching remainder is 6.
int FloorDivide(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
int FloorModulo(int a, int b) { return a - FloorDivide(a, b) * b; }

/// Reads `count` digits at `at`; none when any is missing.
std::optional<int> ReadDigits(WideView text, size_t at, size_t count) {
  if (at + count > text.size()) return std::nullopt;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (!IsAsciiDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - u'0');
  }
  return value;
}

bool IsAt(WideView text, size_t at, char16_t c) { return at < text.size() && text[at] == c; }

// Pads on the left only; a number with more digits is written in full.
void AppendNumber(WideString& text, int value, int digits) {
  WideString written = ToWideString(value);
  text.append(written.size() < static_cast<size_t>(digits) ? digits - written.size() : 0, u'0');
  text += written;
}

bool IsWritableYear(int year) { return year >= 0 && year <= kMaxYear; }

}  // namespace

int DaysInMonth(MonthValue month) { return DaysInMonth(month.month, IsLeapYear(month.year)); }

// Parsing.

std::optional<DateValue> ParseDateValue(WideView text) {
  const std::optional<int> year = ReadDigits(text, 0, 4);
  const std::optional<int> month = ReadDigits(text, 5, 2);
  const std::optional<int> day = ReadDigits(text, 8, 2);
  if (!year || !month || !day || text.size() != 10 || !IsAt(text, 4, u'-') || !IsAt(text, 7, u'-')) return {};
  // The month is checked first, because the day's limit is looked up by it. So 2024-02-29 gives
  // {2024, 1, 29}, while 2023-02-29 is refused.
  if (*month < 1 || *month > kMonthsPerYear) return {};
  const DateValue date{*year, *month - 1, *day};
  if (*day < 1 || *day > DaysInMonth(MonthOf(date))) return {};
  return date;
}

std::optional<MonthValue> ParseMonthValue(WideView text) {
  const std::optional<int> year = ReadDigits(text, 0, 4);
  const std::optional<int> month = ReadDigits(text, 5, 2);
  if (!year || !month || text.size() != 7 || !IsAt(text, 4, u'-')) return {};
  if (*year < kMinWeekOrMonthYear || *month < 1 || *month > kMonthsPerYear) return {};
  return MonthValue{*year, *month - 1};
}

std::optional<WeekValue> ParseWeekValue(WideView text) {
  const std::optional<int> year = ReadDigits(text, 0, 4);
  const std::optional<int> week = ReadDigits(text, 6, 2);
  if (!year || !week || text.size() != 8 || !IsAt(text, 4, u'-') || !IsAt(text, 5, u'W')) return {};
  if (*year < kMinWeekOrMonthYear || *week < 1 || *week > kMaxWeek) return {};
  return WeekValue{*year, *week};
}

std::optional<TimeValue> ParseTimeValue(WideView text) {
  const std::optional<int> hour = ReadDigits(text, 0, 2);
  const std::optional<int> minute = ReadDigits(text, 3, 2);
  if (!hour || !minute || !IsAt(text, 2, u':')) return {};
  TimeValue time{.hour = *hour, .minute = *minute};
  // Seconds are optional, but once anything follows the minutes it must be a colon and two digits.
  if (text.size() > 5) {
    const std::optional<int> second = ReadDigits(text, 6, 2);
    if (!IsAt(text, 5, u':') || !second) return {};
    time.second = *second;
  }
  if (text.size() > 8) {
    // A point must have at least one digit after it.
    if (!IsAt(text, 8, u'.') || text.size() == 9) return {};
    for (size_t at = 9; at < text.size(); ++at) {
      if (!IsAsciiDigit(text[at])) return {};
      // Digits beyond what is kept are allowed, and dropped.
      if (time.fraction_digits == kMaxFractionDigits) continue;
      // The digit count keeps leading zeros apart: .05 becomes fraction 5 with 2 digits, .5
      // becomes 5 with 1.
      time.fraction = time.fraction * 10 + (text[at] - u'0');
      ++time.fraction_digits;
    }
  }
  if (time.hour >= 24 || time.minute >= 60 || time.second.value_or(0) >= 60) return {};
  return time;
}

std::optional<DateTimeValue> ParseDateTimeValue(WideView text, bool utc) {
  const size_t time_start = kDateLength + 1;
  const size_t zone_length = utc ? 1 : 0;
  // The length is checked first, so that the separator and the last character can be read. Without
  // utc a final "Z" stays in the time part, and ParseTimeValue refuses it.
  if (text.size() < time_start + kShortestTimeLength + zone_length || text[kDateLength] != u'T' ||
      (utc && text.back() != u'Z'))
    return {};
  const std::optional<DateValue> date = ParseDateValue(text.substr(0, kDateLength));
  const std::optional<TimeValue> time =
      date ? ParseTimeValue(text.substr(time_start, text.size() - time_start - zone_length)) : std::nullopt;
  // Also covers a bad date, for which the time was never parsed.
  if (!time) return {};
  return DateTimeValue{*date, *time};
}

// Formatting.

WideString FormatDateValue(DateValue date) {
  if (!IsWritableYear(date.year)) return {};
  WideString text;
  AppendNumber(text, date.year, 4);
  text += u'-';
  AppendNumber(text, date.month + 1, 2);
  text += u'-';
  AppendNumber(text, date.day, 2);
  return text;
}

WideString FormatMonthValue(MonthValue month) {
  if (!IsWritableYear(month.year)) return {};
  WideString text;
  AppendNumber(text, month.year, 4);
  text += u'-';
  AppendNumber(text, month.month + 1, 2);
  return text;
}

WideString FormatWeekValue(WeekValue week) {
  if (!IsWritableYear(week.year)) return {};
  WideString text;
  AppendNumber(text, week.year, 4);
  text += u"-W";
  AppendNumber(text, week.week, 2);
  return text;
}

WideString FormatTimeValue(const TimeValue& time) {
  WideString text;
  AppendNumber(text, time.hour, 2);
  text += u':';
  AppendNumber(text, time.minute, 2);
  if (!time.second) return text;
  text += u':';
  AppendNumber(text, *time.second, 2);
  if (time.fraction_digits == 0) return text;
  text += u'.';
  // Always two digits, so .5 is written .50 and .456 is cut to .45.
  AppendNumber(text, time.GetHundredths(), 2);
  return text;
}

WideString FormatDateTimeValue(const DateTimeValue& value, bool utc) {
  const WideString date = FormatDateValue(value.date);
  if (date.empty()) return {};
  return Concat(date, u'T', FormatTimeValue(value.time), utc ? u"Z" : u"");
}

// Arithmetic.

int TimeValue::GetHundredths() const {
  // Scales the fraction to two digits without rounding: 5 with 1 digit gives 50, 456 with 3 digits
  // gives 45.
  if (!second || fraction_digits == 0) return 0;
  int hundredths = fraction;
  for (int digits = fraction_digits; digits < 2; ++digits) hundredths *= 10;
  for (int digits = fraction_digits; digits > 2; --digits) hundredths /= 10;
  return hundredths;
}

// Expects a count within one day, as the hour is not wrapped. For example, 45296500 gives 12:34:56
// with fraction 5 and 1 digit.
void TimeValue::SetFromMilliseconds(int since_midnight) {
  int rest = since_midnight;
  hour = rest / kHourMs;
  rest -= hour * kHourMs;
  minute = rest / kMinuteMs;
  rest -= minute * kMinuteMs;
  // Here the rest holds seconds and milliseconds together, so a time without seconds gains them
  // only if either is needed.
  if (!second && rest <= 0) {
    fraction = fraction_digits = 0;
    return;
  }
  second = rest / kSecondMs;
  int ms = rest - *second * kSecondMs;
  if (ms == 0) {
    fraction = fraction_digits = 0;
    return;
  }
  // Trailing zeros are not kept: 500 ms is written .5.
  fraction_digits = 3;
  // Ends because ms is not 0 here; a zero would divide by ten forever.
  while (ms % 10 == 0) {
    ms /= 10;
    --fraction_digits;
  }
  fraction = ms;
}

int DaysSince1970(DateValue date) {
  // January and February count as the end of the year before, so a leap day is the last day of its
  // counted year.
  const int year = date.year - (date.month < 2);
  const int era = FloorDivide(year, kYearsPerEra);
  const int year_of_era = year - era * kYearsPerEra;
  const int month_from_march = (date.month + 10) % kMonthsPerYear;
  // The fraction gives the days before each month counted from March: 0, 31, 61, 92 and so on,
  // following the pattern of 31 and 30 days.
  const int day_of_year = (153 * month_from_march + 2) / 5 + date.day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // For 1 March 2000 the era is 5 and the day of the era 0, so the result is 5 * 146097 - 719468 =
  // 11017.
  return era * kDaysPerEra + day_of_era - kDaysFromEraStartTo1970;
}

DateValue DateFromDays(int days_since_1970) {
  const int days = days_since_1970 + kDaysFromEraStartTo1970;
  const int era = FloorDivide(days, kDaysPerEra);
  const int day_of_era = days - era * kDaysPerEra;
  // Takes out the leap days so that dividing by 365 gives the year. The last term matters only on
  // an era's final day: 146096 - 100 + 4 - 1 is 145999, which gives year 399, where 146000 would
  // give 400.
  const int year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int month_from_march = (5 * day_of_year + 2) / 153;
  const int day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
  // Turns the month from March back into one from January; the first two belong to the next
  // calendar year, which the return adds.
  const int month = (month_from_march + 2) % kMonthsPerYear;
  return {year_of_era + era * kYearsPerEra + (month < 2), month, day};
}

int Weekday(DateValue date) {
  // 1 January 1970 was a Thursday.
  return FloorModulo(DaysSince1970(date) + 3, kDaysPerWeek);
}

MonthValue MonthFromCount(int months_since_1970) {
  // Floors keep the month in 0 to 11 before 1970 too: -1 gives December 1969.
  return {1970 + FloorDivide(months_since_1970, kMonthsPerYear), FloorModulo(months_since_1970, kMonthsPerYear)};
}

DateValue LastDayOfMonth(MonthValue month) { return {month.year, month.month, DaysInMonth(month)}; }

WeekValue DateToWeek(DateValue date) {
  // A week belongs to the year that holds its Thursday.
  const DateValue thursday = AddDays(date, 3 - Weekday(date));
  // Counted from 0. 1 January 2021 is a Friday, so its Thursday is 31 December 2020, day 365, and
  // the week is 365 / 7 + 1 = 53 of 2020.
  const int day_of_year = DaysSince1970(thursday) - DaysSince1970({thursday.year, 0, 1});
  return {thursday.year, day_of_year / kDaysPerWeek + 1};
}

DateValue WeekFirstDay(WeekValue week) {
  // 4 January is always in week 1, as the first Thursday falls on 7 January at the latest. Going
  // back by its weekday reaches that week's Monday.
  const DateValue january_4{week.year, 0, 4};
  return AddDays(january_4, (week.week - 1) * kDaysPerWeek - Weekday(january_4));
}

int WeeksSince1970(WeekValue week) {
  // Both days are Mondays, so the division leaves no remainder.
  return FloorDivide(DaysSince1970(WeekFirstDay(week)) - DaysSince1970(kFirstWeekOf1970), kDaysPerWeek);
}

WeekValue WeekFromCount(int weeks_since_1970) {
  return DateToWeek(AddDays(kFirstWeekOf1970, weeks_since_1970 * kDaysPerWeek));
}

int TimeToMilliseconds(const TimeValue& time) {
  return time.hour * kHourMs + time.minute * kMinuteMs + time.second.value_or(0) * kSecondMs +
         time.GetHundredths() * 10;
}

double DateTimeToMilliseconds(const DateTimeValue& value) {
  return DaysSince1970(value.date) * kMsPerDay + TimeToMilliseconds(value.time);
}

DateTimeValue DateTimeFromMilliseconds(double since_1970) {
  // Rounding down keeps the time of day from being negative: -1 is the last millisecond of 31
  // December 1969.
  const double days = std::floor(since_1970 / kMsPerDay);
  DateTimeValue value{DateFromDays(static_cast<int>(days)), {}};
  // The new time has no seconds yet, so a whole minute comes out without them.
  value.time.SetFromMilliseconds(static_cast<int>(since_1970 - days * kMsPerDay));
  return value;
}

}  // namespace torvi
