/*
 * Checks calendar arithmetic against gmtime_r and at the limits of time values, then the parsing
 * and formatting of date texts. Most parsing cases pair a loosely written date with an ISO text
 * for the same instant and compare the two numbers. A fake clock fixes the time zone and the
 * current day, on which some of the texts depend.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <ctime>

#include "foundation/time/date_text.h"
#include "support/fake_clock.h"

namespace torvi {
namespace {

TEST(Calendar, AgreesWithTheCLibrary) {
  // Covers about 412 years either side of 1970. A step is nine days and 181 seconds, so the time
  // of day shifts from sample to sample.
  for (time_t seconds = -13'000'000'000; seconds < 13'000'000'000; seconds += 777'781) {
    tm expected;
    gmtime_r(&seconds, &expected);
    const CalendarTime time = GmTime(seconds);
    ASSERT_EQ(std::tuple(time.year - 1900, time.month, time.day, time.weekday, time.day_of_year, time.hour),
              std::tuple(expected.tm_year, expected.tm_mon, expected.tm_mday, expected.tm_wday, expected.tm_yday,
                         expected.tm_hour));
    ASSERT_EQ(SecondsFromGmTime(time), seconds);
  }
  // Months count from 0 and may lie outside the year: month -1 of 2008 is December 2007.
  EXPECT_EQ(MakeDay(2008, -1, 1), MakeDay(2007, 11, 1));
  // One millisecond before 1970 belongs to 1969, so the division must round down, not toward zero.
  EXPECT_EQ(YearFromTime(-1), 1969);
  // Out to the first and last days a time value can name, a day's date leads back to the day.
  for (double time = -kMaxTimeValue; time <= kMaxTimeValue; time += kMaxTimeValue / 4099) {
    const double day = DayFromTime(time);
    ASSERT_EQ(MakeDay(YearFromTime(time), MonthFromTime(time), DateFromTime(time)), day) << time;
    ASSERT_EQ(DateFromTime(time), day - MakeDay(YearFromTime(time), MonthFromTime(time), 1) + 1) << time;
  }
  EXPECT_EQ(std::tuple(YearFromTime(kMaxTimeValue), MonthFromTime(kMaxTimeValue), DateFromTime(kMaxTimeValue)),
            std::tuple(275'760, 8, 13));
  EXPECT_EQ(std::tuple(YearFromTime(-kMaxTimeValue), MonthFromTime(-kMaxTimeValue), DateFromTime(-kMaxTimeValue)),
            std::tuple(-271'821, 3, 20));
  for (const double value :
       {TimeClip(kMaxTimeValue + 1), MakeDay(1, INFINITY, 1), DateFromTime(NAN), WeekDay(INFINITY)})
    EXPECT_TRUE(std::isnan(value));
}

TEST(DateText, ParsesManyForms) {
  FakeClock clock;
  // Minus 3600 means one hour ahead of UTC, so texts that name no zone are expected at +01:00.
  clock.SetTimezoneSeconds(-3600);
  const std::pair<WideView, WideView> cases[] = {
      {u"Tue, 15 Nov 1994 08:12:31 GMT", u"1994-11-15T08:12:31Z"},
      {u"november 15, 1994 12:05 am GMT-0530", u"1994-11-15T00:05:00-05:30"},
      {u"1994-11-15", u"1994-11-14T23:00:00Z"},
      {u"11/15/94", u"1994-11-15T00:00:00+01:00"},
      {u"15.11.1994 8:12 PM (noise)", u"1994-11-15T20:12:00+01:00"},
      {u"8:12", u"2009-02-14T08:12:00+01:00"},
      {u"Sunday, 06-Nov-94 08:49:37 GMT", u"1994-11-06T08:49:37Z"},
      {u"Thu, 10-nov-2016 08:12:31 GMT", u"2016-11-10T08:12:31Z"},
      {u"Tue, 15 Nov 94 08:12:31 GMT", u"1994-11-15T08:12:31Z"},
      {u"Nov 15 94 10:00", u"1994-11-15T10:00:00+01:00"},
      {u"2009-02-13T23:31:30.250-00:30", u"2009-02-14T00:01:30.250Z"},
      {u"2009-02-13T23:31:30", u"2009-02-13T23:31:30+01:00"},
      {u"Thu, 01 Jan 1970 00:00:00 GMT+05:30", u"1970-01-01T00:00:00+05:30"},
      {u"1 Jan 1970 00:00 UTC-2", u"1970-01-01T00:00:00-02:00"},
      {u"Nov 15 1994 10:00 +0200", u"1994-11-15T10:00:00+02:00"},
  };
  for (const auto& [text, iso] : cases) EXPECT_EQ(DateTimeParse(text), IsoDateTimeParse(iso)) << ToUtf8(text);
  EXPECT_EQ(IsoDateTimeParse(u"2009-02-13T23:31:30.25Z"), 1234567890250);
  // The minus must reach the minutes although the hour is 00: 23:01:30 at -00:30 is 23:31:30 UTC.
  EXPECT_EQ(IsoDateTimeParse(u"2009-02-13T23:01:30-00:30"), 1234567890000);
  // The last text has no zone, which the ISO parser rejects, while DateTimeParse above takes it as
  // local time.
  for (const double value :
       {DateTimeParse(u"hello"), IsoDateTimeParse(u"2009-13-13T23:31:30Z"), IsoDateTimeParse(u"2009-02-13T23:31:30")})
    EXPECT_TRUE(std::isnan(value));
}

TEST(DateText, Formats) {
  // GmTime takes seconds, not the milliseconds that the parsers return; this value lies five
  // seconds into the leap day of 2000.
  EXPECT_EQ(FormatDateTime(GmTime(951782405), u"§w, §D §n §Y §h:§m:§s GMT"), u"Tue, 29 Feb 2000 00:00:05 GMT");
  EXPECT_EQ(FormatTimeText(u"%Y-%m-%d", GmTime(951782405)), u"2000-02-29");
}

}  // namespace
}  // namespace torvi
