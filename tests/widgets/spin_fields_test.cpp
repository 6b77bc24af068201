/*
 * Steps number and time fields through their two stacked buttons and the arrow keys, then compares
 * the text that each field gives back. UpButton and DownButton aim close to the right edge, a
 * quarter of the height from the top or the bottom, so that a tap hits the wanted button well away
 * from the seam. For times, the caret is placed before a tap because it can pick the part to step.
 */
#include "widgets/dates/time_widget.h"
#include "widgets/forms/number_widget.h"
#include "widgets/widget_screen.h"

namespace torvi {
namespace {

class SpinFieldTest : public WidgetScreenTest {
 protected:
  // The buttons lie one over the other at the right.
  Point UpButton(const Widget& field) {
    const Rect rect = field.ToScreen(field.GetBounds());
    return {rect.Right() - 3, rect.y + rect.height / 4};
  }
  Point DownButton(const Widget& field) {
    const Rect rect = field.ToScreen(field.GetBounds());
    return {rect.Right() - 3, rect.Bottom() - rect.height / 4};
  }

  WidgetLog log_;
};

TEST_F(SpinFieldTest, NumbersStepOnTheGridWithoutNoise) {
  NumberWidget& number = Add<NumberWidget>({20, 20, 300, 44});
  number.SetListener(&log_);
  number.SetLimits({0, 1, 0, 0.1});
  ASSERT_EQ(number.SetText(u"0.2"), STATUS_OK);
  Tap(UpButton(number));
  EXPECT_EQ(number.GetText(), u"0.3");
  EXPECT_EQ(number.GetNumber(), 0.3);
  EXPECT_EQ(log_.Take(), "left ");
  // Seven taps lead from 0.3 to 1; the two left over show that the button stops at the maximum.
  for (int i = 0; i < 9; ++i) Tap(UpButton(number));
  EXPECT_EQ(number.GetText(), u"1");
  number.SetFocus(FocusReason::Keyboard);
  EXPECT_TRUE(Press(Key::Down));
  EXPECT_EQ(number.GetText(), u"0.9");
  EXPECT_EQ(number.SetText(u"1e301"), STATUS_ERROR);
  EXPECT_EQ(number.SetText(u"+5"), STATUS_ERROR);
  EXPECT_EQ(number.GetText(), u"0.9");
}

// Up lies over down at the full height, down taking the odd pixel; the pair is narrower than the field is high.
TEST_F(SpinFieldTest, TheButtonsAreStackedAtTheRight) {
  NumberWidget& number = Add<NumberWidget>({20, 20, 200, 25});
  number.SetLimits({0, 100, 0, 1});
  (void)number.SetText(u"50");
  number.SetListener(&log_);
  const Rect rect = number.ToScreen(number.GetBounds());
  const int spinner = number.GetSpinnerWidth(rect.height);
  EXPECT_GT(spinner, 0);
  EXPECT_LT(spinner, rect.height);
  // Of the 25 rows, the upper button has 0 to 11 and the lower one 12 to 24. The taps hit both
  // sides of that seam, and the first and last columns of the pair.
  Tap({rect.Right() - spinner, rect.y + 11});
  EXPECT_EQ(number.GetText(), u"51");
  Tap({rect.Right() - 1, rect.y + 12});
  EXPECT_EQ(number.GetText(), u"50");
  Tap({rect.Right() - spinner - 3, rect.y + 5});
  EXPECT_EQ(number.GetText(), u"50") << "left of the buttons lies the edit";
}

TEST_F(SpinFieldTest, AnEmptyNumberStartsFromTheRange) {
  NumberWidget& number = Add<NumberWidget>({20, 20, 300, 44});
  number.SetLimits({5, 10, 0, 1});
  // An empty field has no number to step from, so up gives the minimum and down the maximum.
  Tap(UpButton(number));
  EXPECT_EQ(number.GetText(), u"5");
  ASSERT_EQ(number.SetText(u""), STATUS_OK);
  Tap(DownButton(number));
  EXPECT_EQ(number.GetText(), u"10");
  // At the end of the range the button does nothing.
  Tap(UpButton(number));
  EXPECT_EQ(number.GetText(), u"10");
  number.SetWrap(true);
  Tap(UpButton(number));
  EXPECT_EQ(number.GetText(), u"6");
}

TEST_F(SpinFieldTest, TimesStepByThePartAtTheCaret) {
  TimeWidget& time = Add<TimeWidget>({20, 20, 300, 44});
  time.SetListener(&log_);
  ASSERT_EQ(time.SetText(u"23:59"), STATUS_OK);
  // Offset 4 lies in the minutes, offset 1 in the hours. A minute more carries into the hour, so
  // 23:59 becomes 00:00 and not 23:00.
  time.Edit().SetCaretOffset(4);
  Tap(UpButton(time));
  EXPECT_EQ(time.GetText(), u"00:00");
  EXPECT_EQ(log_.Take(), "change0 ");
  time.Edit().SetCaretOffset(1);
  Tap(DownButton(time));
  EXPECT_EQ(time.GetText(), u"23:00");

  // A step of 500 ms leaves the part at the caret in charge, and the tap adds a minute. With 30
  // seconds the step itself counts: even with the caret in the hours, 23:01 becomes 23:01:30.
  time.SetLimits({.step_ms = 500});
  time.Edit().SetCaretOffset(4);
  Tap(UpButton(time));
  EXPECT_EQ(time.GetText(), u"23:01");
  time.SetLimits({.step_ms = 30'000});
  time.Edit().SetCaretOffset(1);
  Tap(UpButton(time));
  EXPECT_EQ(time.GetText(), u"23:01:30");

  // A maximum stops the wrap over midnight, so 23:59 stays where it went on to 00:00 before.
  time.SetLimits({.maximum = *ParseTimeValue(u"23:59")});
  ASSERT_EQ(time.SetText(u"23:59"), STATUS_OK);
  time.Edit().SetCaretOffset(4);
  Tap(UpButton(time));
  EXPECT_EQ(time.GetText(), u"23:59");
}

TEST_F(SpinFieldTest, ATimeKeepsWhatItsPrecisionHides) {
  TimeWidget& time = Add<TimeWidget>({20, 20, 300, 44});
  ASSERT_EQ(time.SetText(u"10:15:30"), STATUS_OK);
  // The edit can show less than the field holds, so the full time must be read from the field's
  // own GetText.
  EXPECT_EQ(time.Edit().GetText(), u"10:15");
  EXPECT_EQ(time.GetText(), u"10:15:30");
  time.SetPrecision(TimePrecision::Milliseconds);
  EXPECT_EQ(time.Edit().GetText(), u"10:15:30.000");
  ASSERT_EQ(time.SetText(u"10:15:30.5"), STATUS_OK);
  EXPECT_EQ(time.Edit().GetText(), u"10:15:30.500");
  EXPECT_EQ(time.SetText(u"24:00"), STATUS_ERROR);
  EXPECT_EQ(time.SetText(u""), STATUS_OK);
  EXPECT_FALSE(time.GetTime());
  EXPECT_FALSE(time.HasUserText());
  // From nothing, a step starts at midnight.
  Tap(UpButton(time));
  EXPECT_EQ(time.GetText(), u"00:00:00.00");
}

TEST_F(SpinFieldTest, ReadOnlyFieldsDoNotStep) {
  NumberWidget& number = Add<NumberWidget>({20, 20, 300, 44});
  ASSERT_EQ(number.SetText(u"3"), STATUS_OK);
  number.SetReadOnly(true);
  Tap(UpButton(number));
  number.SetFocus(FocusReason::Keyboard);
  // The key counts as handled even though the number stays.
  EXPECT_TRUE(Press(Key::Up));
  EXPECT_EQ(number.GetText(), u"3");
}

}  // namespace
}  // namespace torvi
