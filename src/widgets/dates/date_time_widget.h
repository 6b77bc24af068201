#pragma once

#include <optional>

#include "widgets/dates/calendar_widget.h"
#include "widgets/dates/time_widget.h"

namespace torvi {

/// Which moments a date-time field offers.
struct DateTimeLimits {
  std::optional<DateTimeValue> minimum;
  std::optional<DateTimeValue> maximum;
  double base_ms = 0;
  double step_ms = 0;  ///< 0 is no step.
};

/// The widget of a datetime or datetime-local input.
class DateTimeWidget : public Widget, private WidgetListener {
 public:
  /// With `utc` the field says so, and its text ends in "Z".
  explicit DateTimeWidget(bool utc);

  CalendarWidget& DatePart() const { return date_; }
  TimeWidget& TimePart() const { return time_; }
  void SetLimits(const DateTimeLimits& limits);
  std::optional<DateTimeValue> GetDateTime() const;

  Status SetText(WideView text) override;
  WideString GetText() const override;
  Size GetPreferredSize(int columns = 0, int rows = 0) override;
  void OnFocus(bool focused, FocusReason reason) override;

 private:
  void OnLayout() override;
  void OnPaint(WidgetPainter& painter) override;
  void OnStateChanged() override;
  void OnChange(Widget& part) override;
  int LabelWidth();
  void UpdateTimeLimits();
  void CompleteTime(DateValue date);
  void CompleteDate(const TimeValue& time);

  bool utc_;
  CalendarWidget& date_;
  TimeWidget& time_;
  WidgetString label_;
  DateTimeLimits limits_;
};

}  // namespace torvi
