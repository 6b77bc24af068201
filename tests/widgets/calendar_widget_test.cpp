/*
 * Drives a calendar field and the month that drops down from it with simulated taps, drags and
 * keys, then checks the field's text and the events it reported. A test puts a field on the
 * screen, opens it, asks the month for a day's cell and taps there; the choice comes back as the
 * field's text. Months count from zero in the values but from one in the texts, so {2009, 1, 20}
 * is 2009-02-20. GetCalendar gives null once the calendar has closed, so its pointer is fetched
 * after an opening.
 */
#include "widgets/dates/calendar_widget.h"

#include "widgets/dates/date_time_widget.h"
#include "widgets/dates/month_calendar.h"
#include "widgets/text/widget_string.h"
#include "widgets/widget_screen.h"

namespace torvi {
namespace {

// The bool goes to the base class and is named Plain or Skinned at the end of the file, so sizes
// and colours expected here must hold for both.
class CalendarTest : public WidgetScreenTest, public testing::WithParamInterface<bool> {
 protected:
  // The clock stands at 2009-02-13 23:31:30 UTC. Tests that tap a February 2009 day in an empty
  // field depend on it.
  CalendarTest() : WidgetScreenTest(GetParam()) { clock_.SetWallMs(1'234'567'890'000); }

  CalendarWidget& Field(CalendarKind kind) {
    CalendarWidget& field = Add<CalendarWidget>({20, 20, 240, 44}, kind);
    field.SetListener(&log_);
    return field;
  }
  void Open(CalendarWidget& field) { Tap(field.ToScreen(field.GetBounds()).Center()); }
  // With week set, the point lies on the number of the week that holds the date, not on the day.
  Point Day(MonthCalendar& calendar, DateValue date, bool week = false) {
    return calendar.ToScreen(calendar.GetCellRect(date, week)).Center();
  }
  Point Button(const Widget& button) { return button.ToScreen(button.GetBounds()).Center(); }

  WidgetLog log_;
};

TEST_P(CalendarTest, ATapOpensTheMonthAndATapOnADayChooses) {
  CalendarWidget& field = Field(CalendarKind::Date);
  Open(field);
  MonthCalendar* calendar = field.GetCalendar();
  ASSERT_NE(calendar, nullptr);
  // Without a value it opens at today's month.
  EXPECT_EQ(calendar->GetShownMonth(), (MonthValue{2009, 1}));
  // The window has the month's own size, with the month inside its frame.
  const Size preferred = calendar->GetPreferredSize();
  EXPECT_EQ(calendar->GetRect().GetSize(), (Size{preferred.width - 2, preferred.height - 2}));
  EXPECT_TRUE(calendar->IsFocused());
  Tap(Day(*calendar, {2009, 1, 20}));
  EXPECT_EQ(field.GetCalendar(), nullptr);
  EXPECT_EQ(field.GetText(), u"2009-02-20");
  // The change is reported before the closing, so a listener that acts on the closing has already
  // heard of the new value.
  EXPECT_EQ(log_.Take(), "open change0 closed ");
  EXPECT_TRUE(field.IsFocused());

  Open(field);
  calendar = field.GetCalendar();
  ASSERT_NE(calendar, nullptr);
  Tap(Button(calendar->NextButton()));
  Tap(Button(calendar->NextButton()));
  EXPECT_EQ(calendar->GetShownMonth(), (MonthValue{2009, 3}));
  Tap(Button(calendar->NoValueButton()));
  EXPECT_EQ(field.GetText(), u"");
}

TEST_P(CalendarTest, KeysMoveThroughTheDaysAndEnterChooses) {
  CalendarWidget& field = Field(CalendarKind::Date);
  ASSERT_EQ(field.SetText(u"2008-02-28"), STATUS_OK);
  field.SetFocus(FocusReason::Keyboard);
  EXPECT_TRUE(Press(Key::Enter));
  ASSERT_NE(field.GetCalendar(), nullptr);
  // 2008 is a leap year: Right goes from 28 to 29 February, Right again to 1 March, and Down adds
  // a week to make the 8th. The shown month follows the focus, while the text waits for Enter.
  EXPECT_TRUE(Press(Key::Right));
  EXPECT_TRUE(Press(Key::Right));
  EXPECT_TRUE(Press(Key::Down));
  EXPECT_EQ(field.GetCalendar()->GetShownMonth(), (MonthValue{2008, 2}));
  EXPECT_TRUE(Press(Key::Enter));
  EXPECT_EQ(field.GetText(), u"2008-03-08");
  EXPECT_EQ(field.GetCalendar(), nullptr);
}

TEST_P(CalendarTest, TheKeysReachTheHeadingAndTheWeekNumbers) {
  using Part = MonthCalendar::HeaderPart;
  CalendarWidget& field = Field(CalendarKind::Week);
  ASSERT_EQ(field.SetText(u"2009-W07"), STATUS_OK);
  field.SetFocus(FocusReason::Keyboard);
  EXPECT_TRUE(Press(Key::Enter));
  MonthCalendar* calendar = field.GetCalendar();
  ASSERT_NE(calendar, nullptr);
  // Monday 9 February is in the third row, as the month begins on a Sunday; the week number is left of it.
  EXPECT_EQ(calendar->GetFocusedDate(), (DateValue{2009, 1, 9}));
  EXPECT_TRUE(Press(Key::Left));
  EXPECT_EQ(calendar->GetWeekFocus(), 2);
  // Rows count from zero, so Down goes from row 2 to row 3, and Right leaves the week numbers for
  // that row's Monday, the 16th.
  EXPECT_TRUE(Press(Key::Down));
  EXPECT_TRUE(Press(Key::Right));
  EXPECT_EQ(calendar->GetWeekFocus(), std::nullopt);
  EXPECT_EQ(calendar->GetFocusedDate(), (DateValue{2009, 1, 16}));
  // Two steps up reach the 9th and the 2nd. The cell above is 26 January, outside the month, so
  // the third step enters the heading instead of turning back to January.
  for (int week = 0; week < 3; ++week) EXPECT_TRUE(Press(Key::Up));
  EXPECT_EQ(calendar->GetShownMonth(), (MonthValue{2009, 1}));
  EXPECT_EQ(calendar->GetHeaderFocus(), Part::NoValue);
  // Year stands twice because one more Right at the last part keeps the focus there.
  for (const Part part : {Part::Previous, Part::MonthName, Part::Next, Part::Year, Part::Year}) {
    EXPECT_TRUE(Press(Key::Right));
    EXPECT_EQ(calendar->GetHeaderFocus(), part);
  }
  EXPECT_TRUE(Press(Key::Left));
  EXPECT_TRUE(Press(Key::Enter));
  EXPECT_EQ(calendar->GetShownMonth(), (MonthValue{2009, 2}));
  EXPECT_EQ(calendar->GetHeaderFocus(), Part::Next);
  // Down goes to the first day that can be chosen; a week's number chooses the week.
  EXPECT_TRUE(Press(Key::Down));
  EXPECT_EQ(calendar->GetFocusedDate(), (DateValue{2009, 2, 1}));
  // 1 March is a Sunday, so Down gives the 8th and Right the 9th, the Monday of row 2. Left from a
  // Monday goes to the week number, here week 11.
  EXPECT_TRUE(Press(Key::Down));
  EXPECT_TRUE(Press(Key::Right));
  EXPECT_TRUE(Press(Key::Left));
  EXPECT_EQ(calendar->GetWeekFocus(), 2);
  EXPECT_TRUE(Press(Key::Space));
  EXPECT_EQ(field.GetText(), u"2009-W11");
}

TEST_P(CalendarTest, PressingTheFieldAndReleasingOverADayChoosesIt) {
  CalendarWidget& field = Field(CalendarKind::Date);
  const Point press = field.ToScreen(field.GetBounds()).Center();
  screen_.RoutePointerMove(press);
  screen_.RoutePointerDown(press, PointerButton::Left, 1);
  // The press alone opens the calendar once the due messages have run; the button is still held
  // down.
  RunDueMessages();
  MonthCalendar* const calendar = field.GetCalendar();
  ASSERT_NE(calendar, nullptr);
  const Point day = Day(*calendar, {2009, 1, 24});
  // Multiplying before dividing makes the fourth step end exactly on the day, where the release
  // must happen.
  for (int step = 1; step <= 4; ++step)
    screen_.RoutePointerMove(press + Point{(day.x - press.x) * step / 4, (day.y - press.y) * step / 4});
  EXPECT_EQ(field.GetText(), u"") << "nothing is chosen before the release";
  screen_.RoutePointerUp(day, PointerButton::Left);
  RunDueMessages();
  EXPECT_EQ(field.GetText(), u"2009-02-24");
  EXPECT_EQ(field.GetCalendar(), nullptr);
  EXPECT_EQ(log_.Take(), "open change0 closed ");

  // A release outside the days chooses nothing, and the calendar stays for taps.
  Drag(press, {press.x, 700});
  EXPECT_NE(field.GetCalendar(), nullptr);
  EXPECT_EQ(field.GetText(), u"2009-02-24");
}

TEST_P(CalendarTest, WeeksAndMonthsShowTheirMonth) {
  CalendarWidget& week = Field(CalendarKind::Week);
  ASSERT_EQ(week.SetText(u"2004-W53"), STATUS_OK);
  Open(week);
  ASSERT_NE(week.GetCalendar(), nullptr);
  EXPECT_EQ(week.GetCalendar()->GetShownMonth(), (MonthValue{2004, 11}));
  // The number beside 8 December 2004 stands for Monday the 6th to Sunday the 12th, which is week
  // 50.
  Tap(Day(*week.GetCalendar(), {2004, 11, 8}, true));
  EXPECT_EQ(week.GetText(), u"2004-W50");
  // The first week of 2009 begins on 29 December 2008, but belongs to January's calendar; a week 53 that its year
  // lacks stays the week that was written.
  for (const auto& [text, month] : {std::pair{u"2009-W01", MonthValue{2009, 0}}, {u"2005-W53", MonthValue{2005, 11}}}) {
    ASSERT_EQ(week.SetText(text), STATUS_OK);
    EXPECT_EQ(week.GetText(), text);
    Open(week);
    ASSERT_NE(week.GetCalendar(), nullptr);
    // 2005 has 52 weeks, so its week 53 covers 2 to 8 January 2006, yet December 2005 is shown:
    // the month stays within the written year.
    EXPECT_EQ(week.GetCalendar()->GetShownMonth(), month) << ToUtf8(text);
    week.ClosePopup();
    RunDueMessages();
  }

  CalendarWidget& month = Add<CalendarWidget>({20, 100, 240, 44}, CalendarKind::Month);
  ASSERT_EQ(month.SetText(u"2004-02"), STATUS_OK);
  EXPECT_EQ(month.SetText(u"2004-13"), STATUS_ERROR);
  Open(month);
  ASSERT_NE(month.GetCalendar(), nullptr);
  Tap(Day(*month.GetCalendar(), {2004, 1, 20}));
  EXPECT_EQ(month.GetText(), u"2004-02");
}

// The month is as wide as nine of the widest day name or week number, as high as ten lines of text, and its grid
// gives the week numbers two columns, a row to the names of the days and one to each week.
TEST_P(CalendarTest, TheMonthIsSizedByItsTexts) {
  CalendarWidget& field = Field(CalendarKind::Week);
  Open(field);
  MonthCalendar* const calendar = field.GetCalendar();
  ASSERT_NE(calendar, nullptr);
  int widest = 0;
  for (const WideView name : {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"})
    widest = std::max(widest, WidgetString(name, 75).GetSize(*calendar).width);
  const int week_number = WidgetString(u"9W", 80).GetSize(*calendar).width;
  const int line = WidgetString(u"0").GetSize(*calendar).height * 4 / 3;
  // The wider need sets the column. A day name of 32 pixels asks for 40 and a week number of 24
  // for 36, so the month would be 9 * 40 + 4 = 364 pixels wide. The divisions drop fractions, so
  // their order counts.
  EXPECT_EQ(calendar->GetPreferredSize(), (Size{9 * std::max(widest * 5 / 4, week_number * 3 / 2) + 4, 10 * line}));

  const Rect monday = calendar->GetCellRect({2009, 1, 2});
  const Rect sunday = calendar->GetCellRect({2009, 1, 8});
  const Rect week = calendar->GetCellRect({2009, 1, 2}, true);
  EXPECT_EQ(sunday.Right() - monday.x, 7 * monday.width);
  EXPECT_EQ(week.y, monday.y);
  // The week's cell starts a quarter of a column in. With columns of 40 pixels its left edge is 80
  // - 2 - 10 = 68 pixels left of Monday's.
  EXPECT_EQ(monday.x - (week.x - monday.width / 4), 2 * monday.width - 2);
}

// A field is as wide as the widest text of its kind, with room for its button beside it.
TEST_P(CalendarTest, AFieldIsAsWideAsASampleTextOfItsKind) {
  for (const auto& [kind, sample] : {std::pair{CalendarKind::Date, u"1944-06-06"},
                                     {CalendarKind::Week, u"1942-W12"},
                                     {CalendarKind::Month, u"2004-52"}}) {
    // The sample is only measured, not set as the field's text, so it need not be a valid value.
    CalendarWidget& field = Field(kind);
    EXPECT_EQ(field.GetPreferredSize().width, WidgetString(sample).GetSize(field).width + 28) << ToUtf8(sample);
  }
}

TEST_P(CalendarTest, TheValueIsMarkedOnEveryDayThatItHolds) {
  struct Case {
    CalendarKind kind;
    WideView value;
    std::vector<DateValue> inside;
    DateValue outside;
  };
  // Week 50 is checked at both ends, the 6th and the 12th, and on the day after. December 2004
  // begins on a Wednesday, which puts 3 January 2005 in the sixth row of weeks.
  const Case cases[] = {
      {CalendarKind::Date, u"2004-12-08", {{2004, 11, 8}}, {2004, 11, 9}},
      {CalendarKind::Week, u"2004-W50", {{2004, 11, 6}, {2004, 11, 12}}, {2004, 11, 13}},
      {CalendarKind::Month, u"2004-12", {{2004, 11, 1}, {2004, 11, 31}}, {2005, 0, 3}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(ToUtf8(each.value));
    CalendarWidget& field = Field(each.kind);
    ASSERT_EQ(field.SetText(each.value), STATUS_OK);
    Open(field);
    MonthCalendar* calendar = field.GetCalendar();
    ASSERT_NE(calendar, nullptr);
    // A corner of the cell, clear of its number.
    const auto shade = [&](DateValue date) {
      return PixelAt(calendar->ToScreen(calendar->GetCellRect(date)).Origin() + Point{2, 2});
    };
    // The first day inside gives the colour to compare with, so the test fits both looks without
    // naming one.
    const Pixel marked = shade(each.inside.front());
    for (const DateValue date : each.inside) EXPECT_EQ(shade(date), marked);
    EXPECT_NE(shade(each.outside), marked);
    // The next turn puts its field on the same spot, so this one goes first.
    field.Delete();
    RunDueMessages();
  }
}

TEST_P(CalendarTest, LimitsAndStepsDecideWhatCanBeChosen) {
  CalendarWidget& field = Field(CalendarKind::Date);
  field.SetLimits({.minimum = DateValue{2008, 2, 10}});
  Open(field);
  MonthCalendar* calendar = field.GetCalendar();
  ASSERT_NE(calendar, nullptr);
  // A month before the minimum is not refused but moved forward: January 2008 becomes March, and
  // Previous has nothing earlier to offer.
  calendar->ShowMonth({2008, 0});
  EXPECT_EQ(calendar->GetShownMonth(), (MonthValue{2008, 2}));
  EXPECT_FALSE(calendar->PreviousButton().IsEnabled());
  EXPECT_FALSE(calendar->IsSelectable({2008, 2, 9}));
  Tap(Day(*calendar, {2008, 2, 9}));
  EXPECT_EQ(field.GetText(), u"");
  ASSERT_NE(field.GetCalendar(), nullptr);
  calendar->YearField().SetNumber(1500);
  calendar->ShowMonth({1500, 5});
  EXPECT_EQ(calendar->GetShownMonth(), (MonthValue{2008, 2}));

  // From Thursday 1 January 1970 a week at a time.
  const CalendarLimits thursdays{.base = 0, .step = 7};
  // Steps count in days from the base. 5 February 2009 is day 14280, or 7 * 2040, so it is
  // allowed; the 6th leaves a remainder of 1 and is not. Weekday gives Monday as 0, so Thursday is
  // 3.
  for (int day = 1; day <= 7; ++day)
    EXPECT_EQ(thursdays.Allows({2009, 1, day}, CalendarKind::Date), Weekday({2009, 1, day}) == 3) << day;
  EXPECT_FALSE((CalendarLimits{.minimum = DateValue{2009, 0, 1}}).Allows({1582, 0, 1}, CalendarKind::Date));
}

TEST_P(CalendarTest, TheYearIsGregorian) {
  CalendarWidget& field = Field(CalendarKind::Date);
  Open(field);
  MonthCalendar* calendar = field.GetCalendar();
  ASSERT_NE(calendar, nullptr);
  // Without a minimum there is still a floor: June 1500 gives way to January 1582.
  calendar->ShowMonth({1500, 5});
  EXPECT_EQ(calendar->GetShownMonth(), (MonthValue{1582, 0}));
}

TEST_P(CalendarTest, ADateTimeGetsNoonAndItsZoneOnlyWhenItSaysSo) {
  DateTimeWidget& local = Add<DateTimeWidget>({20, 200, 440, 44}, false);
  local.SetListener(&log_);
  Open(local.DatePart());
  ASSERT_NE(local.DatePart().GetCalendar(), nullptr);
  Tap(Day(*local.DatePart().GetCalendar(), {2009, 1, 14}));
  EXPECT_EQ(local.GetText(), u"2009-02-14T12:00");
  // The listener sits on the whole field, so the log holds one change and nothing of the date
  // part's opening and closing.
  EXPECT_EQ(log_.Take(), "change0 ");
  EXPECT_EQ(local.SetText(u"2009-02-14T08:30Z"), STATUS_ERROR);
  EXPECT_EQ(local.SetText(u"2009-02-14T08:30"), STATUS_OK);
  EXPECT_EQ(local.GetText(), u"2009-02-14T08:30");

  DateTimeWidget& utc = Add<DateTimeWidget>({20, 300, 440, 44}, true);
  EXPECT_EQ(utc.SetText(u"2009-02-14T08:30"), STATUS_ERROR);
  EXPECT_EQ(utc.SetText(u"2009-02-14T08:30Z"), STATUS_OK);
  EXPECT_EQ(utc.GetText(), u"2009-02-14T08:30Z");
  // The limit is parsed without a Z because the value holds no zone. A maximum of 09:00 leaves the
  // time of 08:30 as it was.
  utc.SetLimits({.maximum = *ParseDateTimeValue(u"2009-02-14T09:00", false)});
  EXPECT_EQ(utc.TimePart().GetText(), u"08:30");
}

INSTANTIATE_TEST_SUITE_P(Skins, CalendarTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "Skinned" : "Plain"; });

}  // namespace
}  // namespace torvi
