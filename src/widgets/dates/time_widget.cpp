/*
 * Shows a time of day as masked text and steps it up or down, the caret choosing which part moves.
 * The text is the working state: SetTime writes it, and GetTime parses it back and adds from
 * last_value_ the seconds or fraction that the precision hides. Stepping runs in whole
 * milliseconds of the day, so value, limits and base go through ExactMs before Stepped hands them
 * to StepValue. The result returns through SetTime, and NotifyChange comes last.
 */
#include "widgets/dates/time_widget.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "widgets/text/widget_string.h"

namespace torvi {
namespace {

constexpr int kDayMs = 24 * kHourMs;
constexpr int kLastMs = kDayMs - 1;
/// Room above and below the digits, and beside them before the buttons.
constexpr int kVerticalRoom = 8;
constexpr int kHorizontalRoom = 10;
constexpr int kEditGap = 2;

enum class Unit { Hours, Minutes, Seconds, Fraction };

struct PrecisionForm {
  WideView mask;
  int fraction_digits;
};
// Indexed by TimePrecision, so the rows must keep the order of that enum, and the digits must
// equal the blanks after the point in the mask.
constexpr std::array<PrecisionForm, 5> kForms = {
    {{u"  :  ", 0}, {u"  :  :  ", 0}, {u"  :  :  .   ", 3}, {u"  :  :  .      ", 6}, {u"  :  :  .         ", 9}}};

/// The fraction of a second in whole milliseconds, whatever number of digits it was written with.
int FractionMs(const TimeValue& time) {
  if (!time.second) return 0;
  double ms = time.fraction;
  // Scales to three digits: 5 written with one digit becomes 500, and 123456 written with six
  // becomes 123 once the cast drops the rest.
  for (int digits = time.fraction_digits; digits < 3; ++digits) ms *= 10;
  for (int digits = time.fraction_digits; digits > 3; --digits) ms /= 10;
  return static_cast<int>(ms);
}

int ExactMs(const TimeValue& time) {
  return time.hour * kHourMs + time.minute * kMinuteMs + time.second.value_or(0) * kSecondMs + FractionMs(time);
}

void AppendTwoDigits(WideString& text, int value) {
  text += static_cast<char16_t>(u'0' + value / 10 % 10);
  text += static_cast<char16_t>(u'0' + value % 10);
}

}  // namespace

int TimeWidget::StepMs() const {
  // A step finer than the field can count goes by its smallest part.
  return limits_.step_ms > 0 ? std::max(static_cast<int>(std::lround(limits_.step_ms)), 1) : 0;
}

TimeWidget::TimeWidget() : SpinFieldWidget(kEditGap) {
  Edit().SetMask(Mask());
  Edit().SetAllowedCharacters(u"0123456789");
}

WideView TimeWidget::Mask() const { return kForms[static_cast<size_t>(precision_)].mask; }

void TimeWidget::SetPrecision(TimePrecision precision) {
  if (precision == precision_) return;
  // Read before the precision changes, because GetTime parses the text of the old mask and decides
  // by precision_ what to restore.
  const std::optional<TimeValue> shown = GetTime();
  precision_ = precision;
  Edit().SetMask(Mask());
  SetTime(shown);
}

void TimeWidget::SetLimits(const TimeLimits& limits) {
  limits_ = limits;
  UpdateButtons();
}

void TimeWidget::SetTime(std::optional<TimeValue> time) {
  if (!time) {
    // An empty field shows its mask.
    (void)Edit().SetText(Mask());
    return UpdateButtons();
  }
  last_value_ = *time;
  WideString text;
  AppendTwoDigits(text, time->hour);
  text += u':';
  AppendTwoDigits(text, time->minute);
  if (precision_ != TimePrecision::Minutes) {
    text += u':';
    AppendTwoDigits(text, time->second.value_or(0));
  }
  if (const int digits = kForms[static_cast<size_t>(precision_)].fraction_digits; digits > 0) {
    // The fraction as it was written, cut or filled with zeros to the digits that the field shows.
    WideString fraction = time->fraction_digits > 0 && time->second ? ToWideString(time->fraction) : WideString();
    // Leading zeros that the number lost come back first, then the end is cut or filled: 45 with
    // three digits is 045, and a field of six digits shows 045000.
    fraction.insert(0, std::max(time->fraction_digits - static_cast<int>(fraction.size()), 0), u'0');
    fraction.resize(digits, u'0');
    text += u'.';
    text += fraction;
  }
  (void)Edit().SetText(text);
  UpdateButtons();
}

std::optional<TimeValue> TimeWidget::GetTime() const {
  std::optional<TimeValue> time = ParseTimeValue(Edit().GetText());
  if (!time) return std::nullopt;
  // What the field does not show comes back from the value that was set.
  if (precision_ == TimePrecision::Minutes && last_value_.second && !time->second) time->second = last_value_.second;
  // Runs after the seconds are restored, so in a field of minutes the text 10:20 over a stored
  // 10:20:30.5 reads back as 10:20:30.5.
  if (precision_ <= TimePrecision::Seconds && last_value_.second && last_value_.fraction_digits > 0 &&
      time->fraction_digits == 0) {
    time->fraction = last_value_.fraction;
    time->fraction_digits = last_value_.fraction_digits;
  }
  return time;
}

bool TimeWidget::HasUserText() const {
  const WideString& text = Edit().GetText();
  return !text.empty() && text != Mask();
}

Status TimeWidget::SetText(WideView text) {
  if (text.empty()) {
    SetTime(std::nullopt);
    return STATUS_OK;
  }
  const std::optional<TimeValue> time = ParseTimeValue(text);
  if (!time) return STATUS_ERROR;
  SetTime(time);
  return STATUS_OK;
}

WideString TimeWidget::GetText() const {
  const std::optional<TimeValue> time = GetTime();
  return time ? FormatTimeValue(*time) : WideString();
}

Size TimeWidget::GetPreferredSize(int, int) {
  WideString sample(Mask());
  // Blanks are measured as zeros, so that the width fits a field filled with digits.
  for (char16_t& c : sample) c = c == u' ' ? u'0' : c;
  const Size text = WidgetString(sample).GetSize(*this);
  const int height = text.height + kVerticalRoom;
  return {text.width + 2 * GetFrameWidth() + GetPadding().Horizontal() + kHorizontalRoom + GetSpinnerWidth(height),
          height};
}

void TimeWidget::OnFocusLost(InputContext* new_context, InputContext* old_context, FocusReason reason) {
  SpinFieldWidget::OnFocusLost(new_context, old_context, reason);
  // A text that is no time is not kept when the user goes elsewhere.
  if (old_context == &Edit() && !IsParentOf(new_context) && HasUserText() && !GetTime()) (void)Edit().SetText(Mask());
}

void TimeWidget::OnChangeWhenLostFocus(Widget& widget) {
  if (&widget != &Edit()) return;
  // The edited text now stands alone: GetTime must not add hidden seconds or a fraction of the
  // earlier value to it.
  last_value_ = TimeValue{};
  UpdateButtons();
  NotifyChange();
}

// In 12:34:56.789 the offsets 0 to 2 are hours, 3 to 5 minutes, 6 to 8 seconds and the rest the
// fraction, so a caret just after a part's last digit still belongs to that part.
int TimeWidget::UnitAtCaret(const TimeValue&) const {
  const int caret = Edit().GetCaretOffset();
  const Unit unit = caret < 3 ? Unit::Hours : caret < 6 ? Unit::Minutes : caret < 9 ? Unit::Seconds : Unit::Fraction;
  return static_cast<int>(unit);
}

std::optional<TimeValue> TimeWidget::Stepped(TimeValue time, int step_ms, int count) const {
  const Unit unit = static_cast<Unit>(UnitAtCaret(time));
  const bool has_step = limits_.step_ms > 0;
  constexpr std::array<int, 4> kUnitMs = {kHourMs, kMinuteMs, kSecondMs, 0};
  // The caret's part of the time decides how far a step goes, unless the page's step is coarser than it.
  const bool by_unit = !has_step || (step_ms < kSecondMs && unit != Unit::Fraction) ||
                       (step_ms == kMinuteMs && unit <= Unit::Minutes) || (step_ms == kHourMs && unit == Unit::Hours);
  if (by_unit && unit == Unit::Fraction) {
    // Reached only without a page step: a time with a fraction moves by 10 ms, one without by a
    // whole second.
    step_ms = time.fraction_digits > 0 && time.second ? 10 : kSecondMs;
  } else if (by_unit && !has_step) {
    step_ms = kUnitMs[static_cast<size_t>(unit)];
  } else if (by_unit && step_ms > 0 && kUnitMs[static_cast<size_t>(unit)] / step_ms != 0) {
    // The page's step is kept and repeated: with a step of 500 ms and the caret on the minutes,
    // one press counts 120 steps, which make a minute.
    count *= kUnitMs[static_cast<size_t>(unit)] / step_ms;
  }
  // With neither limit the day is a circle. Its top is then a full day instead of the last
  // millisecond, and a result of exactly one day becomes midnight below.
  const bool wraps = !limits_.minimum && !limits_.maximum;
  const int maximum = limits_.maximum ? ExactMs(*limits_.maximum) : wraps ? kDayMs : kLastMs;
  // Steps are counted from the page's base if there is a page step, otherwise from the current
  // time, so that 10:07 can move by an hour to 11:07.
  const NumberLimits range{limits_.minimum ? ExactMs(*limits_.minimum) : 0.0, static_cast<double>(maximum),
                           static_cast<double>(has_step ? ExactMs(limits_.base) : ExactMs(time)),
                           static_cast<double>(step_ms)};
  double value = ExactMs(time);
  if (StepValue(value, range, count, wraps ? StepMode::Wrap : StepMode::Lenient) != STATUS_OK) return std::nullopt;
  int ms = static_cast<int>(value + 0.5);
  if (ms > kLastMs) ms = wraps ? 0 : kLastMs;
  time.SetFromMilliseconds(ms);
  return time;
}

void TimeWidget::Step(int direction) {
  std::optional<TimeValue> time = GetTime();
  if (!time) {
    // The first step in an empty field only fills it, with midnight or, going down, with a minimum
    // later than midnight.
    time = TimeValue{.second = 0, .fraction = 0, .fraction_digits = 3};
    const bool inverted = limits_.minimum && limits_.maximum && ExactMs(*limits_.minimum) > ExactMs(*limits_.maximum);
    if (direction < 0 && limits_.minimum && ExactMs(*limits_.minimum) > 0 && !inverted) time = limits_.minimum;
  } else {
    time = Stepped(*time, StepMs(), direction);
    if (!time) return;
  }
  SetTime(time);
  NotifyChange();
}

bool TimeWidget::CanStep(int direction) const {
  const std::optional<TimeValue> time = GetTime();
  if (!time) return true;
  const int value = ExactMs(*time);
  const bool inverted = limits_.minimum && limits_.maximum && ExactMs(*limits_.minimum) > ExactMs(*limits_.maximum);
  if (direction > 0 && limits_.maximum && !inverted && value >= ExactMs(*limits_.maximum)) return false;
  if (direction < 0 && limits_.minimum && !inverted && value <= ExactMs(*limits_.minimum)) return false;
  // With a page step, the step is tried on a copy, since there may be no time left to reach in
  // that direction.
  return limits_.step_ms <= 0 || Stepped(*time, StepMs(), direction);
}

}  // namespace torvi
