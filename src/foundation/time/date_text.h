#pragma once

#include <array>
#include <string_view>

#include "foundation/strings/wide_string.h"
#include "foundation/time/calendar.h"

namespace torvi {

inline constexpr std::array<std::string_view, 12> kMonthNames = {"January",   "February", "March",    "April",
                                                                 "May",       "June",     "July",     "August",
                                                                 "September", "October",  "November", "December"};
inline constexpr std::array<std::string_view, 7> kWeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                                  "Thursday", "Friday", "Saturday"};

/// The time value of a date in almost any English or numeric form; NaN when the text holds no date or time.
double DateTimeParse(WideView text);
/// The time value of "2009-02-13T23:31:30[.5](Z|+01:00)"; NaN for anything else.
double IsoDateTimeParse(WideView text);

/// Formats in English, whatever the locale. The escapes are §w and §n for three letters of the weekday and the month,
/// §Y for the year, and §y, §M, §D, §h, §m, §s for two digits of year, month, day, hour, minute and second.
WideString FormatDateTime(const CalendarTime& time, WideView pattern);
/// Formats by a `strftime` pattern in the user's locale.
WideString FormatTimeText(WideView pattern, const CalendarTime& time);

}  // namespace torvi
