/*
 * Checks how date, month, week and time values are parsed, written and counted, without any
 * widget. Texts go through the parsers to values and back through the formatters, and counts from
 * 1970 are turned into values and back. Months count from zero, weeks from one and weekdays from
 * Monday as 0. A parser answers a bad text with an empty optional, a formatter a year it cannot
 * write with an empty text.
 */
#include "widgets/values/date_values.h"

#include <gtest/gtest.h>

#include "foundation/strings/wide_string.h"

namespace torvi {
namespace {

std::string Narrow(WideView text) { return ToUtf8(text); }

TEST(DateValuesTest, TextsOfEachKind) {
  struct Case {
    const char16_t* text;
    bool date, month, week, time;
  };
  // Each text goes to all four parsers, so a row also shows which kinds refuse it. Year 0000
  // passes in a date, but 0999 fails in a month or a week. Week 53 is taken for 2005, which has
  // only 52, so the week is not held against the year's length.
  const Case cases[] = {
      {u"2000-02-29", true, false, false, false},  {u"0000-01-01", true, false, false, false},
      {u"1900-02-29", false, false, false, false}, {u"2004-13-01", false, false, false, false},
      {u"2004-1-01", false, false, false, false},  {u"2004-01-01x", false, false, false, false},
      {u"2004-12", false, true, false, false},     {u"0999-01", false, false, false, false},
      {u"2004-13", false, false, false, false},    {u"2004-00", false, false, false, false},
      {u"2005-W53", false, false, true, false},    {u"0999-W01", false, false, false, false},
      {u"2004-W00", false, false, false, false},   {u"2004-W54", false, false, false, false},
      {u"2004-w10", false, false, false, false},   {u"23:59", false, false, false, true},
      {u"24:00", false, false, false, false},      {u"12:60", false, false, false, false},
      {u"12:30:", false, false, false, false},     {u"12:30:1", false, false, false, false},
      {u"12:30:15.", false, false, false, false},  {u"12:30:15.5", false, false, false, true},
      {u"12:30:60", false, false, false, false},   {u"12:30:15.5x", false, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDateValue(c.text).has_value(), c.date) << Narrow(c.text);
    EXPECT_EQ(ParseMonthValue(c.text).has_value(), c.month) << Narrow(c.text);
    EXPECT_EQ(ParseWeekValue(c.text).has_value(), c.week) << Narrow(c.text);
    EXPECT_EQ(ParseTimeValue(c.text).has_value(), c.time) << Narrow(c.text);
  }
}

TEST(DateValuesTest, TimesKeepHowTheyWereWritten) {
  const TimeValue long_fraction = *ParseTimeValue(u"12:30:15.1234567890123");
  // Nine of the thirteen digits are kept. The count of digits tells .5 from .05, which both hold
  // the number 5.
  EXPECT_EQ(long_fraction.fraction, 123456789);
  EXPECT_EQ(long_fraction.fraction_digits, 9);
  // A fraction is written with two digits: .5 is filled to .50, and .999 is cut rather than
  // rounded, which would carry into the seconds.
  for (const auto& [in, out] : {std::pair{u"12:30:15.5", u"12:30:15.50"},
                                {u"12:30:15.999", u"12:30:15.99"},
                                {u"12:30", u"12:30"},
                                {u"07:05:09", u"07:05:09"}})
    EXPECT_EQ(Narrow(FormatTimeValue(*ParseTimeValue(in))), Narrow(out));

  TimeValue time;
  time.SetFromMilliseconds(12 * 3'600'000 + 30 * 60'000);
  EXPECT_EQ(Narrow(FormatTimeValue(time)), "12:30");
  time.SetFromMilliseconds(12 * 3'600'000 + 30 * 60'000 + 500);
  EXPECT_EQ(time.second, 0);
  EXPECT_EQ(time.fraction, 5);
  EXPECT_EQ(time.fraction_digits, 1);
  time.SetFromMilliseconds(86'399'999);
  EXPECT_EQ(Narrow(FormatTimeValue(time)), "23:59:59.99");
  EXPECT_EQ(time.fraction, 999);
}

TEST(DateValuesTest, DateTimesAndTheirZone) {
  EXPECT_TRUE(ParseDateTimeValue(u"2009-02-13T23:31:30Z", true));
  EXPECT_FALSE(ParseDateTimeValue(u"2009-02-13T23:31:30", true));
  EXPECT_FALSE(ParseDateTimeValue(u"2009-02-13T23:31:30Z", false));
  EXPECT_FALSE(ParseDateTimeValue(u"2009-02-13 23:31", false));
  EXPECT_FALSE(ParseDateTimeValue(u"2009-02-13T23:3", false));
  const DateTimeValue value = *ParseDateTimeValue(u"2009-02-13T23:31", false);
  EXPECT_EQ(Narrow(FormatDateTimeValue(value, false)), "2009-02-13T23:31");
  // The same value is written with and without the Z, so the caller must know whether it is UTC.
  EXPECT_EQ(Narrow(FormatDateTimeValue(value, true)), "2009-02-13T23:31Z");
  EXPECT_EQ(DateTimeToMilliseconds(*ParseDateTimeValue(u"2009-02-13T23:31:30Z", true)), 1'234'567'890'000.0);
  EXPECT_EQ(DateTimeFromMilliseconds(1'234'567'890'000.0), *ParseDateTimeValue(u"2009-02-13T23:31:30", false));
}

TEST(DateValuesTest, YearsBeyondFourDigitsAreNotWritten) {
  EXPECT_EQ(Narrow(FormatDateValue({999, 0, 5})), "0999-01-05");
  EXPECT_EQ(Narrow(FormatWeekValue({12, 3})), "0012-W03");
  // Adding a day gives a valid value in year 10000; only writing it fails.
  EXPECT_EQ(Narrow(FormatDateValue(AddDays({9999, 11, 31}, 1))), "");
  EXPECT_EQ(Narrow(FormatMonthValue({10000, 0})), "");
}

TEST(DateValuesTest, CalendarArithmetic) {
  const DateValue d_day = *ParseDateValue(u"1944-06-06");
  EXPECT_EQ(d_day, (DateValue{1944, 5, 6}));
  EXPECT_EQ(Weekday(d_day), 1);
  EXPECT_EQ(Weekday({1600, 0, 1}), 5);
  EXPECT_EQ(Weekday({2400, 1, 29}), 1);

  // A week belongs to the year of its Thursday. For Saturday 1 January 2005 that is 30 December
  // 2004, hence week 53 of 2004.
  EXPECT_EQ(DateToWeek({2005, 0, 1}), (WeekValue{2004, 53}));
  EXPECT_EQ(DateToWeek({2007, 11, 31}), (WeekValue{2008, 1}));
  EXPECT_EQ(WeekLastDay({2004, 53}), (DateValue{2005, 0, 2}));
  EXPECT_EQ(WeekLastDay({2005, 53}), (DateValue{2006, 0, 8}));
  EXPECT_EQ(WeekFirstDay({2009, 1}), (DateValue{2008, 11, 29}));

  EXPECT_EQ(AddDays({2007, 0, 31}, 1), (DateValue{2007, 1, 1}));
  EXPECT_EQ(AddDays({2007, 11, 31}, 1), (DateValue{2008, 0, 1}));
  EXPECT_EQ(AddDays({2008, 2, 1}, -1), (DateValue{2008, 1, 29}));
  EXPECT_EQ(AddDays({2008, 0, 1}, -1), (DateValue{2007, 11, 31}));
  EXPECT_EQ(LastDayOfMonth({1900, 1}), (DateValue{1900, 1, 28}));

  EXPECT_EQ(MonthsSince1970({1969, 11}), -1);
  // Counts before 1970 need a division that rounds down: -1 must give the year before and month
  // 11, where plain integer division gives 0 and -1.
  EXPECT_EQ(MonthFromCount(-1), (MonthValue{1969, 11}));
  EXPECT_EQ(DaysSince1970({1969, 11, 31}), -1);
  // 30 * 365 + 7 leap days make 10957 for 1 January 2000, and 31 + 29 more reach 1 March.
  EXPECT_EQ(DaysSince1970({2000, 2, 1}), 11017);
  EXPECT_EQ(WeeksSince1970({1970, 1}), 0);
  EXPECT_EQ(WeeksSince1970({1969, 52}), -1);
  EXPECT_EQ(WeekFromCount(WeeksSince1970({2020, 53})), (WeekValue{2020, 53}));
  // The range runs from before year 0 to past year 9999, wider than what can be written as text.
  for (int days = -800'000; days < 3'000'000; days += 997) EXPECT_EQ(DaysSince1970(DateFromDays(days)), days);
}

}  // namespace
}  // namespace torvi
