#pragma once

#include <optional>

#include "prefs/input/keys.h"
#include "widgets/dates/calendar_limits.h"
#include "widgets/forms/button_widget.h"
#include "widgets/forms/number_widget.h"

namespace torvi {

/// The month grid of a calendar's popup, with week numbers, month and year navigation, and buttons for today and for
/// no value. A choice is told to the listener as OnClick.
class MonthCalendar : public Widget, private WidgetListener {
 public:
  static constexpr int kRows = 6;
  static constexpr int kDaysPerWeek = 7;

  MonthCalendar(CalendarKind kind, const CalendarLimits& limits);

  /// Within the limits, and not before the Gregorian calendar.
  void ShowMonth(MonthValue month);
  MonthValue GetShownMonth() const { return month_; }
  /// The value that the field has now.
  void SetSelected(std::optional<DateValue> date);
  /// After OnClick: the chosen day, or none for the no-value button.
  std::optional<DateValue> GetChosen() const { return chosen_; }
  bool IsSelectable(DateValue date) const;
  /// The cell of a day or, with `week_cell`, of the week number of its row; empty when it is not shown.
  Rect GetCellRect(DateValue date, bool week_cell = false) const;
  ButtonWidget& PreviousButton() const { return previous_; }
  ButtonWidget& NextButton() const { return next_; }
  ButtonWidget& NoValueButton() const { return no_value_; }
  NumberWidget& YearField() const { return year_; }

  /// A drag from the field: the day under the point is marked, and a release there chooses it.
  void HoverAt(Point point);
  void ChooseAt(Point point);

  /// The parts above the days that the keys reach, in the order that Left and Right walk them.
  enum class HeaderPart { NoValue, Previous, MonthName, Next, Year };
  /// Where the keys are when they are not on a day or a week number.
  std::optional<HeaderPart> GetHeaderFocus() const { return header_focus_; }
  /// The row whose week number has the keys, if one has.
  std::optional<int> GetWeekFocus() const { return week_focus_; }
  DateValue GetFocusedDate() const { return focused_; }

  Size GetPreferredSize(int columns = 0, int rows = 0) override;
  WideView GetInputContextName() const override { return u"Calendar Widget"; }
  bool OnInputAction(InputAction& action) override;

 private:
  struct Cell {
    int row = 0;
    int column = 0;  ///< -1 is the week number.
  };
  /// The colours of one painting.
  struct Palette;

  void OnLayout() override;
  void OnPaint(WidgetPainter& painter) override;
  /// The month's name and the names of the days above the grid.
  void PaintHeadings(WidgetPainter& painter, const Palette& palette);
  void PaintWeekNumber(WidgetPainter& painter, const Palette& palette, int row);
  void PaintDay(WidgetPainter& painter, const Palette& palette, Cell cell);
  /// Whether the day is part of the selected value, which may be its week or month.
  bool IsSelectedDay(DateValue date) const;
  void DrawCentered(WideView text, const Rect& rect, CssColor color, int font_percent = 100);
  void OnMouseDown(Point point, PointerButton button, int clicks) override;
  // The listener's handlers of the same names, for the parts, stay as they are.
  using WidgetListener::OnMouseLeave;
  using WidgetListener::OnMouseMove;
  void OnMouseMove(Point point) override;
  void OnMouseLeave() override;
  void OnStateChanged() override;
  void OnClick(Widget& widget) override;
  void OnChange(Widget& widget) override;
  void OnChangeWhenLostFocus(Widget& widget) override { OnChange(widget); }

  Size CellSize() const;
  /// That of the buttons above and below the grid.
  int HeaderHeight() const;
  bool HasWeekNumbers() const { return kind_ != CalendarKind::Month; }
  Rect GridRect() const;
  /// Where the column of Mondays starts.
  int DaysLeft() const;
  Rect CellRect(Cell cell) const;
  std::optional<Cell> CellAt(Point point) const;
  DateValue DateOf(Cell cell) const;
  bool IsInShownMonth(DateValue date) const { return MonthOf(date) == month_; }
  void Choose(std::optional<DateValue> date);
  void ChooseCell(Cell cell);
  void MoveFocus(int rows, int columns);
  bool OnDayKey(Key key);
  bool OnWeekKey(Key key);
  bool OnHeaderKey(Key key);
  void FocusHeader(std::optional<HeaderPart> part);
  void FocusFirstDay();
  Rect HeaderPartRect(HeaderPart part) const;
  std::optional<Cell> CellOf(DateValue date) const;
  bool CanChoose() const { return IsEnabled() && !IsReadOnly(); }
  void UpdateButtons();
  std::optional<DateValue> Today() const;

  CalendarKind kind_;
  CalendarLimits limits_;
  MonthValue month_;
  std::optional<DateValue> selected_;
  std::optional<DateValue> chosen_;
  DateValue focused_;
  std::optional<HeaderPart> header_focus_;
  std::optional<int> week_focus_;
  std::optional<Cell> hover_;
  ButtonWidget& previous_;
  ButtonWidget& next_;
  NumberWidget& year_;
  ButtonWidget& today_;
  ButtonWidget& no_value_;
};

}  // namespace torvi
