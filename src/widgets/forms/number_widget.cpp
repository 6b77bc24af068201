/*
 * Keeps a number as the text of an inner edit and steps it within limits. No parsed value is
 * cached: GetNumber reads the text anew at each call. Stepped works out where a step would lead
 * without changing anything, and both CanStep and Step rest on it. Changes to the limits, the
 * wrapping or the text are followed by UpdateButtons.
 */
#include "widgets/forms/number_widget.h"

#include <cmath>

namespace torvi {
namespace {

constexpr int kEditGap = 1;

}  // namespace

NumberWidget::NumberWidget() : SpinFieldWidget(kEditGap) { Edit().SetAllowedCharacters(u"0123456789.-e"); }

void NumberWidget::SetLimits(const NumberLimits& limits) {
  if (limits == limits_) return;
  limits_ = limits;
  UpdateButtons();
}

void NumberWidget::SetNumber(double value) {
  (void)Edit().SetText(FormatNumber(value));
  UpdateButtons();
}

std::optional<double> NumberWidget::GetNumber() const { return ParseNumberText(Edit().GetText()); }

// Text that does not parse is refused and the field keeps what it held. Accepted text is rewritten
// by FormatNumber, so the field may show other characters than were given.
Status NumberWidget::SetText(WideView text) {
  if (text.empty()) {
    (void)Edit().SetText(u"");
    UpdateButtons();
    return STATUS_OK;
  }
  const std::optional<double> value = ParseNumberText(text);
  if (!value) return STATUS_ERROR;
  SetNumber(*value);
  return STATUS_OK;
}

WideString NumberWidget::GetText() const {
  const std::optional<double> value = GetNumber();
  return value ? FormatNumber(*value) : WideString();
}

Size NumberWidget::GetPreferredSize(int columns, int rows) {
  const Size edit = Edit().GetPreferredSize(columns, rows);
  return {edit.width + kEditGap + GetSpinnerWidth(edit.height), edit.height};
}

std::optional<double> NumberWidget::Stepped(int direction) const {
  if (limits_.step == 0) return std::nullopt;
  if (const std::optional<double> number = GetNumber()) {
    double value = *number;
    if (!wrap_ && direction > 0 && value >= limits_.maximum) return std::nullopt;
    const bool stepped = StepValue(value, limits_, direction, wrap_ ? StepMode::Wrap : StepMode::Lenient) == STATUS_OK;
    return stepped ? std::optional(value) : std::nullopt;
  }
  // From nothing, a step starts at the end of the range that it moves away from, or at 0.
  const bool up = direction > 0;
  // A limit equal to the default of NumberLimits counts as not given.
  const bool has_minimum = limits_.minimum != NumberLimits().minimum;
  const bool has_maximum = limits_.maximum != NumberLimits().maximum;
  if (wrap_) return up ? limits_.minimum : limits_.maximum;
  if (limits_.minimum > limits_.maximum) return std::nullopt;
  // With only a maximum, a first step up gives 0 for a maximum of 10, but -5 for a maximum of -5.
  if (up) return has_minimum ? limits_.minimum : limits_.maximum >= 0 ? 0 : limits_.maximum;
  return has_maximum ? limits_.maximum : limits_.minimum <= 0 ? 0 : limits_.minimum;
}

// A step is a finished change, so it is reported at once without waiting for the focus to leave.
void NumberWidget::Step(int direction) {
  const std::optional<double> value = Stepped(direction);
  if (!value) return;
  SetNumber(*value);
  if (GetListener()) GetListener()->OnChangeWhenLostFocus(*this);
}

void NumberWidget::OnChange(Widget& widget) {
  if (&widget != &Edit()) return;
  UpdateButtons();
  NotifyChange();
}

void NumberWidget::OnChangeWhenLostFocus(Widget& widget) {
  if (&widget == &Edit() && GetListener()) GetListener()->OnChangeWhenLostFocus(*this);
}

}  // namespace torvi
