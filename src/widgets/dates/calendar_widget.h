#pragma once

#include <memory>
#include <optional>

#include "widgets/dates/calendar_limits.h"
#include "widgets/widget.h"

namespace torvi {

class MonthCalendar;
class PopupWidgetWindow;

/// The widget of a date, week or month input: a field that opens a calendar.
class CalendarWidget : public Widget, private WidgetListener {
 public:
  explicit CalendarWidget(CalendarKind kind = CalendarKind::Date);
  ~CalendarWidget() override;

  void SetLimits(const CalendarLimits& limits) { limits_ = limits; }
  /// For a week or a month, any day in it.
  void SetDate(std::optional<DateValue> date);
  std::optional<DateValue> GetDate() const { return date_; }
  void TogglePopup();
  void ClosePopup() override;
  /// Null unless the popup is open.
  MonthCalendar* GetCalendar() const;

  /// An empty text clears the value.
  Status SetText(WideView text) override;
  WideString GetText() const override;
  Size GetPreferredSize(int columns = 0, int rows = 0) override;
  bool OnInputAction(InputAction& action) override;
  void OnFocusLost(InputContext* new_context, InputContext* old_context, FocusReason reason) override;
  /// While the calendar is open, it may take the focus whatever the field's ancestors allow.
  bool ChecksParentAvailability() const override { return !GetCalendar(); }

 private:
  SkinStates GetSkinState() const override;
  void OnPaint(WidgetPainter& painter) override;
  void OnMouseDown(Point point, PointerButton button, int clicks) override;
  // The listener's handlers of the same names, for the calendar, stay as they are.
  using WidgetListener::OnMouseMove;
  void OnMouseMove(Point point) override;
  void OnMouseUp(Point point, PointerButton button, int clicks) override;
  void OnCaptureLost() override { dragging_into_calendar_ = false; }
  void OnMove() override;
  void OnRemoving() override;
  void OnChosen(std::optional<DateValue> date);
  /// The calendar's choice.
  void OnClick(Widget& calendar) override;
  void OnPopupClosed();
  void PlacePopup();
  /// The month that the calendar opens at for the value.
  MonthValue ShownMonth() const;

  CalendarKind kind_;
  CalendarLimits limits_;
  std::optional<DateValue> date_;
  /// The week as it was set, which a week 53 keeps where the days of `date_` fall in the next year's first week.
  std::optional<WeekValue> week_;
  std::unique_ptr<PopupWidgetWindow> popup_;
  /// The press that opened the calendar has left the field, and its release chooses the day under it.
  bool dragging_into_calendar_ = false;
};

}  // namespace torvi
