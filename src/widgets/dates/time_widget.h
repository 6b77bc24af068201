#pragma once

#include <optional>

#include "widgets/forms/spin_field_widget.h"
#include "widgets/values/date_values.h"
#include "widgets/values/number_stepping.h"

namespace torvi {

enum class TimePrecision { Minutes, Seconds, Milliseconds, Microseconds, Nanoseconds };

/// Which times a time field steps through.
struct TimeLimits {
  std::optional<TimeValue> minimum;
  std::optional<TimeValue> maximum;
  TimeValue base;
  double step_ms = 0;  ///< 0 is no step.
};

/// The widget of a time input. It reports OnChange after a step, and when it is left with a changed text.
class TimeWidget : public SpinFieldWidget {
 public:
  TimeWidget();

  void SetPrecision(TimePrecision precision);
  void SetLimits(const TimeLimits& limits);
  /// What the precision hides is kept until the user types.
  void SetTime(std::optional<TimeValue> time);
  std::optional<TimeValue> GetTime() const;
  bool HasUserText() const;

  Status SetText(WideView text) override;
  WideString GetText() const override;
  Size GetPreferredSize(int columns = 0, int rows = 0) override;
  void OnFocusLost(InputContext* new_context, InputContext* old_context, FocusReason reason) override;

 private:
  void Step(int direction) override;
  bool CanStep(int direction) const override;
  int StepMs() const;
  int UnitAtCaret(const TimeValue& time) const;
  std::optional<TimeValue> Stepped(TimeValue time, int step_ms, int count) const;
  WideView Mask() const;
  void OnChange(Widget&) override { UpdateButtons(); }
  void OnChangeWhenLostFocus(Widget& widget) override;

  TimePrecision precision_ = TimePrecision::Minutes;
  TimeLimits limits_;
  TimeValue last_value_;
};

}  // namespace torvi
