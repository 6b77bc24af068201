/*
 * Draws one month as a grid of days, with week numbers where wanted, and turns presses and keys
 * into a chosen day, week or month. ShowMonth moves to another month: it holds the month within
 * the limits and keeps the year field, the buttons and the focused day in step. DateOf and CellOf
 * convert between cells and dates for painting, mouse and keys alike. Keys go to the heading, the
 * week numbers or the days, depending on header_focus_ and week_focus_, of which at most one is
 * set at a time. Every choice ends in Choose, which tells the listener.
 */
#include "widgets/dates/month_calendar.h"

#include <algorithm>
#include <array>

#include "display/paint_device.h"
#include "foundation/time/calendar.h"
#include "foundation/time/clock.h"
#include "prefs/input/input_action.h"
#include "prefs/language/language_manager.h"
#include "widgets/painters/widget_info.h"
#include "widgets/painters/widget_painter.h"
#include "widgets/text/widget_string.h"
#include "widgets/widgets_string_ids.h"

namespace torvi {
namespace {

constexpr int kMargin = 2;
/// Between the heading and the grid, and between the grid and the bottom buttons.
constexpr int kGridGap = 7;
// The names of the days are drawn smaller than the calendar's font, and the numbers a little less so.
constexpr int kHeadingFontPercent = 75;
constexpr int kNumberFontPercent = 80;
// The calendar is as wide as nine of its widest heading or week number, and as high as ten lines of its text.
constexpr int kPreferredColumns = 9;
constexpr int kPreferredRows = 10;
constexpr int kFirstGregorianYear = 1582;
constexpr int kLastYear = 9999;
// Columns count from Monday as 0.
constexpr int kSunday = 6;

constexpr CssColor kDayColor = CssColor::FromRgb(0x000000);
constexpr CssColor kSundayColor = CssColor::FromRgb(0x0000FF);
constexpr CssColor kUnselectableColor = CssColor::FromRgb(0xA4A4A4);
constexpr CssColor kUnselectableSundayColor = CssColor::FromRgb(0x8080D3);
constexpr CssColor kHoverColor = CssColor::FromRgb(0xEEEEEE);

WideString Text(StringId id) { return GetLanguageString(id); }

/// A line of one pixel around the inside of the bounds.
void PaintFrame(PaintDevice& device, const Rect& bounds) {
  device.FillRectWithColor({0, 0, bounds.width, 1}, kCssBlack);
  device.FillRectWithColor({0, bounds.height - 1, bounds.width, 1}, kCssBlack);
  device.FillRectWithColor({0, 0, 1, bounds.height}, kCssBlack);
  device.FillRectWithColor({bounds.width - 1, 0, 1, bounds.height}, kCssBlack);
}

}  // namespace

MonthCalendar::MonthCalendar(CalendarKind kind, const CalendarLimits& limits)
    : kind_(kind),
      limits_(limits),
      previous_(CreateChild<ButtonWidget>()),
      next_(CreateChild<ButtonWidget>()),
      year_(CreateChild<NumberWidget>()),
      today_(CreateChild<ButtonWidget>()),
      no_value_(CreateChild<ButtonWidget>()) {
  SetTabStop(true);
  previous_.SetArrow(ArrowDirection::Left);
  next_.SetArrow(ArrowDirection::Right);
  (void)today_.SetText(Text(kStringCalendarToday));
  (void)no_value_.SetText(Text(kStringCalendarNoValue));
  for (Widget* part : {static_cast<Widget*>(&previous_), static_cast<Widget*>(&next_), static_cast<Widget*>(&year_),
                       static_cast<Widget*>(&today_), static_cast<Widget*>(&no_value_)})
    part->SetListener(this);
  const int first_year = std::max(limits.minimum ? limits.minimum->year : kFirstGregorianYear, kFirstGregorianYear);
  const int last_year = std::min(limits.maximum ? limits.maximum->year : kLastYear, kLastYear);
  // The upper bound is never below the lower, even where the limits are inverted or lie wholly
  // before the first year offered.
  year_.SetLimits({static_cast<double>(first_year), static_cast<double>(std::max(first_year, last_year)), 0, 1});
  // Today is only a starting point: ShowMonth moves the focus to the first day of the nearest
  // month allowed if today's month is outside the limits.
  focused_ = Today().value_or(DateValue{});
  ShowMonth(MonthOf(focused_));
}

std::optional<DateValue> MonthCalendar::Today() const {
  const CalendarTime now = LocalTimeFromSeconds(CurrentTimeSeconds());
  return DateValue{now.year, now.month, now.day};
}

bool MonthCalendar::IsSelectable(DateValue date) const { return limits_.Allows(date, kind_); }

void MonthCalendar::ShowMonth(MonthValue month) {
  // The minimum is applied first, and the maximum is skipped when it lies before the minimum, so
  // inverted limits settle on the minimum's month. The year bounds come last, because a limit may
  // itself lie outside them.
  if (limits_.minimum && month < MonthOf(*limits_.minimum)) month = MonthOf(*limits_.minimum);
  const bool inverted = limits_.minimum && limits_.maximum && *limits_.minimum > *limits_.maximum;
  if (limits_.maximum && !inverted && month > MonthOf(*limits_.maximum)) month = MonthOf(*limits_.maximum);
  if (month.year < kFirstGregorianYear) month = {kFirstGregorianYear, 0};
  if (month.year > kLastYear) month = {kLastYear, 11};
  // Stored before the year field is set, so that if the field reports the new number, OnChange
  // finds the year already shown and stops there.
  month_ = month;
  if (year_.GetNumber() != month.year) year_.SetNumber(month.year);
  // A focused day that is already in the month stays, which lets callers set focused_ first and
  // then show its month.
  if (!IsInShownMonth(focused_)) focused_ = FirstDayOfMonth(month);
  UpdateButtons();
  InvalidateAll();
}

void MonthCalendar::SetSelected(std::optional<DateValue> date) {
  // The shown month is left alone, so a caller that wants the date in view calls ShowMonth itself,
  // as CalendarWidget does. Clearing the selection keeps the focused day.
  selected_ = date;
  if (date) focused_ = *date;
  InvalidateAll();
}

void MonthCalendar::UpdateButtons() {
  const bool writable = !IsReadOnly() && IsEnabled();
  // Paging back is possible while some day before this month is still within the minimum. With
  // March 2020 shown, a minimum of 29 February enables the button and one of 1 March disables it.
  // Being read-only does not stop paging, only choosing.
  previous_.SetEnabled(!limits_.minimum || FirstDayOfMonth(month_) > *limits_.minimum);
  next_.SetEnabled(!limits_.maximum || LastDayOfMonth(month_) < *limits_.maximum);
  const std::optional<DateValue> today = Today();
  today_.SetEnabled(writable && today && IsSelectable(*today));
  no_value_.SetEnabled(writable);
}

void MonthCalendar::OnStateChanged() {
  year_.SetReadOnly(IsReadOnly());
  UpdateButtons();
}

// Geometry.

Size MonthCalendar::GetPreferredSize(int, int) {
  int widest_name = 0;
  for (int day = 0; day < kDaysPerWeek; ++day) {
    const WidgetString name(Text(NextStringId(kStringCalendarMonday, day)), kHeadingFontPercent);
    widest_name = std::max(widest_name, name.GetSize(*this).width);
  }
  const int week_number = WidgetString(u"9W", kNumberFontPercent).GetSize(*this).width;
  const int text_height = WidgetString(u"0").GetSize(*this).height;
  // A name takes 5/4 of its width and a week number 3/2. With names of 24 pixels and numbers of
  // 18, the larger of 30 and 27 gives 9 * 30 + 4 = 274 pixels; a text height of 15 gives 10 * 20 =
  // 200.
  return {kPreferredColumns * std::max(widest_name * 5 / 4, week_number * 3 / 2) + 2 * kMargin,
          kPreferredRows * (text_height * 4 / 3)};
}

// OnLayout gives the bottom buttons this same height, which is why GridRect takes it off twice.
int MonthCalendar::HeaderHeight() const { return previous_.GetPreferredSize().height; }

/// Below the heading, and above the bottom buttons: a row of day names, then the weeks.
Rect MonthCalendar::GridRect() const {
  const Size size = GetRect().GetSize();
  const int header = HeaderHeight();
  return {kMargin, header + kGridGap, size.width - 2 * kMargin, size.height - 2 * header - 2 * kGridGap};
}

Size MonthCalendar::CellSize() const {
  const Rect grid = GridRect();
  // Week numbers take two cells' widths.
  const int columns = HasWeekNumbers() ? kDaysPerWeek + 2 : kDaysPerWeek;
  // The extra row is for the names of the days. Division rounds down, so a few pixels at the right
  // and bottom of the grid may belong to no cell; CellAt rejects them.
  return {grid.width / columns, grid.height / (kRows + 1)};
}

int MonthCalendar::DaysLeft() const {
  const int grid = GridRect().x;
  return HasWeekNumbers() ? grid + 2 * CellSize().width - 2 : grid;
}

Rect MonthCalendar::CellRect(Cell cell) const {
  const Size size = CellSize();
  const Rect grid = GridRect();
  // Row 0 is the first week, one cell height below the top of the grid, where the day names are.
  const int y = grid.y + (cell.row + 1) * size.height;
  // A column of -1 is the week number: one and a half cells wide, centred in the two cells set
  // aside for it.
  if (cell.column < 0) return {grid.x + size.width / 4, y, size.width * 3 / 2, size.height};
  return {DaysLeft() + cell.column * size.width, y, size.width, size.height};
}

std::optional<MonthCalendar::Cell> MonthCalendar::CellAt(Point point) const {
  const Rect grid = GridRect();
  const Size size = CellSize();
  // Points outside the grid must go first, since division rounds toward zero and would put a point
  // just above the grid into its first row. An empty cell size would divide by zero.
  if (!grid.Contains(point) || size.width <= 0 || size.height <= 0) return std::nullopt;
  // The names of the days come out as row -1 and match no cell. With the grid at y 27 and cells 20
  // high, y 30 gives -1 and y 50 gives row 0.
  const int row = (point.y - grid.y) / size.height - 1;
  if (row < 0 || row >= kRows) return std::nullopt;
  if (point.x < DaysLeft()) return HasWeekNumbers() ? std::optional<Cell>({row, -1}) : std::nullopt;
  const int column = (point.x - DaysLeft()) / size.width;
  if (column >= kDaysPerWeek) return std::nullopt;
  return Cell{row, column};
}

DateValue MonthCalendar::DateOf(Cell cell) const {
  const DateValue first = FirstDayOfMonth(month_);
  // A week number stands for its row's Tuesday, which lies in the week's own year.
  const int column = cell.column < 0 ? 1 : cell.column;
  // Weekday moves the first of the month to its own column, and cells before it fall in the month
  // before. 1 February 2020 is a Saturday, 5, so row 0, column 0 is 5 days earlier: 27 January.
  return AddDays(first, cell.row * kDaysPerWeek + column - Weekday(first));
}

Rect MonthCalendar::GetCellRect(DateValue date, bool week_cell) const {
  // The rectangle is empty for a date outside the grid, and for a week cell in a calendar without
  // week numbers.
  const std::optional<Cell> cell = CellOf(date);
  if (!cell || (week_cell && !HasWeekNumbers())) return {};
  return CellRect({cell->row, week_cell ? -1 : cell->column});
}

void MonthCalendar::OnLayout() {
  // The year is a number like those of the days, and as large.
  FontAttributes year_font = GetTextStyle().font;
  year_font.size = std::max(year_font.size * kNumberFontPercent / 100, 1);
  year_.SetFontInfo(year_font, GetTextStyle().letter_spacing);
  const Size size = GetRect().GetSize();
  const Size arrow = previous_.GetPreferredSize();
  const int year_text = WidgetString(u"9999W", kNumberFontPercent).GetSize(*this).width;
  // The year field may take up to half the width; the month's name gets what the arrows and the
  // year leave, down to nothing.
  const int year_width = std::min(year_text + year_.GetSpinnerWidth(arrow.height), size.width / 2);
  const int name_width = std::max(size.width - 2 * kMargin - 2 * arrow.width - year_width, 0);
  previous_.SetRect({kMargin, kMargin, arrow.width, arrow.height});
  next_.SetRect({kMargin + arrow.width + name_width, kMargin, arrow.width, arrow.height});
  year_.SetRect({size.width - kMargin - year_width, kMargin, year_width, arrow.height});
  const int bottom = size.height - kMargin - arrow.height;
  const int half = (size.width - 2 * kMargin) / 2;
  today_.SetRect({kMargin, bottom, half, arrow.height});
  // Takes the odd pixel: at a width of 275, 271 are shared as 135 and 136.
  no_value_.SetRect({kMargin + half, bottom, size.width - 2 * kMargin - half, arrow.height});
}

// Painting.

Rect MonthCalendar::HeaderPartRect(HeaderPart part) const {
  switch (part) {
    case HeaderPart::NoValue: return no_value_.GetRect();
    case HeaderPart::Previous: return previous_.GetRect();
    case HeaderPart::Next: return next_.GetRect();
    case HeaderPart::Year: return year_.GetRect();
    case HeaderPart::MonthName: break;
  }
  // The month's name has no widget of its own, so its place is the gap between the two arrows.
  return Rect::FromEdges(previous_.GetRect().Right(), kMargin, next_.GetRect().x, previous_.GetRect().Bottom());
}

struct MonthCalendar::Palette {
  CssColor text;
  CssColor muted;
  CssColor selection;
  CssColor selection_text;
};

void MonthCalendar::OnPaint(WidgetPainter& painter) {
  PaintDevice& device = painter.Device();
  const Rect bounds = GetBounds();
  device.FillRectWithColor(bounds, GetBackgroundColor().value_or(kCssWhite));
  const Palette palette{.text = GetForegroundColor().value_or(kDayColor),
                        .muted = WidgetInfo::GetSystemColor(SystemColor::DisabledText),
                        .selection = WidgetInfo::GetSystemColor(SystemColor::SelectedBackground),
                        .selection_text = WidgetInfo::GetSystemColor(SystemColor::SelectedText)};
  PaintHeadings(painter, palette);
  for (int row = 0; row < kRows; ++row) {
    if (HasWeekNumbers()) PaintWeekNumber(painter, palette, row);
    for (int column = 0; column < kDaysPerWeek; ++column) PaintDay(painter, palette, {row, column});
  }
  // Drawn last, so that no cell covers it.
  PaintFrame(device, bounds);
}

void MonthCalendar::PaintHeadings(WidgetPainter& painter, const Palette& palette) {
  DrawCentered(Text(NextStringId(kStringCalendarJanuary, month_.month)), HeaderPartRect(HeaderPart::MonthName),
               palette.text);
  // Around the part, in the margin that the part leaves.
  if (header_focus_ && IsFocused()) painter.WidgetPainter::DrawFocusRect(HeaderPartRect(*header_focus_).Inset(-1));

  // The first row of the grid names the days.
  const int names = GridRect().y;
  if (HasWeekNumbers()) {
    const Rect rect = CellRect({0, -1});
    DrawCentered(Text(kStringCalendarWeek), {rect.x, names, rect.width, rect.height}, palette.muted,
                 kHeadingFontPercent);
  }
  for (int column = 0; column < kDaysPerWeek; ++column) {
    const Rect rect = CellRect({0, column});
    DrawCentered(Text(NextStringId(kStringCalendarMonday, column)), {rect.x, names, rect.width, rect.height},
                 palette.muted, kHeadingFontPercent);
  }
}

void MonthCalendar::PaintWeekNumber(WidgetPainter& painter, const Palette& palette, int row) {
  const Cell cell{row, -1};
  const WeekValue week = DateToWeek(DateOf(cell));
  const Rect rect = CellRect(cell);
  // Weeks are compared rather than days, so any day of the week may stand for the selection.
  const bool chosen = kind_ == CalendarKind::Week && selected_ && DateToWeek(*selected_) == week;
  if (chosen) painter.Device().FillRectWithColor(rect.Inset(1), palette.selection);
  // Only a calendar that chooses weeks shows its numbers as usable; elsewhere they are muted
  // labels.
  const bool usable = kind_ == CalendarKind::Week && IsSelectable(DateOf(cell));
  DrawCentered(ToWideString(week.week), rect,
               chosen   ? palette.selection_text
               : usable ? palette.text
                        : palette.muted,
               kNumberFontPercent);
  if (week_focus_ == row && IsFocused()) painter.WidgetPainter::DrawFocusRect(rect.Inset(1));
}

void MonthCalendar::PaintDay(WidgetPainter& painter, const Palette& palette, Cell cell) {
  const DateValue date = DateOf(cell);
  const Rect rect = CellRect(cell);
  // Days of the neighbouring months look unselectable even within the limits, because pressing one
  // only turns to its month.
  const bool usable = IsInShownMonth(date) && IsSelectable(date);
  const bool chosen = IsSelectedDay(date);
  const bool hovered = hover_ && hover_->row == cell.row && hover_->column == cell.column;
  if (chosen) {
    painter.Device().FillRectWithColor(rect.Inset(1), palette.selection);
  } else if (hovered && usable && !IsReadOnly()) {
    painter.Device().FillRectWithColor(rect.Inset(1), kHoverColor);
  }
  const bool sunday = cell.column == kSunday;
  const CssColor color = chosen   ? palette.selection_text
                         : usable ? (sunday ? kSundayColor : palette.text)
                                  : (sunday ? kUnselectableSundayColor : kUnselectableColor);
  DrawCentered(ToWideString(date.day), rect, color, kNumberFontPercent);
  // The one mark of where the keys are, so no skin leaves it out.
  if (date == focused_ && IsFocused() && !header_focus_ && !week_focus_)
    painter.WidgetPainter::DrawFocusRect(rect.Inset(1));
}

bool MonthCalendar::IsSelectedDay(DateValue date) const {
  if (!selected_) return false;
  switch (kind_) {
    // The whole row is marked, including days in a neighbouring month. A month is marked only
    // while it is the one shown, so its days at the edge of another month's grid stay plain.
    case CalendarKind::Week: return DateToWeek(*selected_) == DateToWeek(date);
    case CalendarKind::Month: return MonthOf(*selected_) == MonthOf(date) && IsInShownMonth(date);
    case CalendarKind::Date: return *selected_ == date;
  }
  return false;
}

void MonthCalendar::DrawCentered(WideView text, const Rect& rect, CssColor color, int font_percent) {
  WidgetString(text, font_percent).Draw(*this, rect, {color}, WidgetAlignment::Center);
}

// Input.

void MonthCalendar::OnMouseDown(Point point, PointerButton button, int) {
  if (button != PointerButton::Left) return;
  if (const std::optional<Cell> cell = CellAt(point)) ChooseCell(*cell);
}

void MonthCalendar::OnMouseMove(Point point) {
  const std::optional<Cell> cell = CellAt(point);
  // Two empty cells count as the same, and the test of `cell` keeps the comparison from reading an
  // empty one. Only a change of cell causes a repaint.
  const bool same =
      cell.has_value() == hover_.has_value() && (!cell || (cell->row == hover_->row && cell->column == hover_->column));
  if (same) return;
  hover_ = cell;
  InvalidateAll();
}

void MonthCalendar::OnMouseLeave() {
  if (!hover_) return;
  hover_.reset();
  InvalidateAll();
}

void MonthCalendar::ChooseCell(Cell cell) {
  if (cell.column < 0 && kind_ != CalendarKind::Week) return;
  const DateValue date = DateOf(cell);
  // A day of the month before or after shows its month, and is not yet chosen.
  if (cell.column >= 0 && !IsInShownMonth(date)) {
    // Set before ShowMonth, which keeps a focused day that lies in the month it shows. This path
    // comes before the read-only test, so a read-only calendar can still be turned this way.
    focused_ = date;
    return ShowMonth(MonthOf(date));
  }
  // A week number arrives here with a day of its row as the date, which is enough for the listener
  // to tell the week.
  if (IsReadOnly() || !IsSelectable(date)) return;
  Choose(date);
}

void MonthCalendar::Choose(std::optional<DateValue> date) {
  // An empty date is the choice of no value, and leaves the focused day where it was. The
  // selection drawn in the grid is not changed here; SetSelected does that.
  chosen_ = date;
  header_focus_.reset();
  week_focus_.reset();
  if (date) focused_ = *date;
  InvalidateAll();
  // The listener must come last: CalendarWidget reads the choice through GetChosen and then closes
  // the popup that holds this calendar, so nothing after the call may touch a member.
  if (GetListener()) GetListener()->OnClick(*this);
}

void MonthCalendar::OnClick(Widget& widget) {
  // Counting in months carries over the year: December 2020 is month 611 since January 1970, and
  // 612 is January 2021. ShowMonth then applies the limits.
  if (&widget == &previous_) return ShowMonth(MonthFromCount(MonthsSince1970(month_) - 1));
  if (&widget == &next_) return ShowMonth(MonthFromCount(MonthsSince1970(month_) + 1));
  if (&widget == &today_) {
    const std::optional<DateValue> today = Today();
    // Asked again, since midnight may have passed after UpdateButtons last set the button.
    if (today && IsSelectable(*today)) Choose(today);
    return;
  }
  if (&widget == &no_value_) Choose(std::nullopt);
}

void MonthCalendar::OnChange(Widget& widget) {
  if (&widget != &year_) return;
  const std::optional<double> year = year_.GetNumber();
  // An empty field or a year out of range leaves the month as it is. The last test ends the round
  // trip when ShowMonth itself has set the number.
  if (year && *year >= 1 && *year <= kLastYear && *year != month_.year)
    ShowMonth({static_cast<int>(*year), month_.month});
}

void MonthCalendar::MoveFocus(int rows, int columns) {
  focused_ = AddDays(focused_, rows * kDaysPerWeek + columns);
  // If the limits hold the month back, ShowMonth puts the focus on the first day of the month it
  // shows instead.
  if (!IsInShownMonth(focused_)) ShowMonth(MonthOf(focused_));
  InvalidateAll();
}

std::optional<MonthCalendar::Cell> MonthCalendar::CellOf(DateValue date) const {
  const DateValue first = FirstDayOfMonth(month_);
  // The reverse of DateOf. In February 2020, whose first day has weekday 5, the 3rd gives 2 + 5 =
  // 7: row 1, column 0.
  const int index = DaysSince1970(date) - DaysSince1970(first) + Weekday(first);
  if (index < 0 || index >= kRows * kDaysPerWeek) return std::nullopt;
  return Cell{index / kDaysPerWeek, index % kDaysPerWeek};
}

void MonthCalendar::FocusHeader(std::optional<HeaderPart> part) {
  header_focus_ = part;
  // An empty part returns the keys to the days, so the week focus has to go in either case.
  week_focus_.reset();
  InvalidateAll();
}

void MonthCalendar::FocusFirstDay() {
  const DateValue first = FirstDayOfMonth(month_);
  // Unselectable days are passed over. If nothing in the month can be chosen, the heading keeps
  // the focus, unless a week calendar has a usable row.
  for (DateValue day = first; IsInShownMonth(day); day = AddDays(day, 1)) {
    if (!IsSelectable(day)) continue;
    focused_ = day;
    return FocusHeader(std::nullopt);
  }
  for (int row = 0; kind_ == CalendarKind::Week && row < kRows; ++row) {
    if (!IsSelectable(DateOf({row, -1}))) continue;
    FocusHeader(std::nullopt);
    // Set after FocusHeader, which clears it.
    week_focus_ = row;
    return;
  }
}

bool MonthCalendar::OnInputAction(InputAction& action) {
  if (action.id != Action::KeyPress) return false;
  if (header_focus_) return OnHeaderKey(action.GetKey());
  if (week_focus_) return OnWeekKey(action.GetKey());
  return OnDayKey(action.GetKey());
}

bool MonthCalendar::OnDayKey(Key key) {
  const std::optional<Cell> cell = CellOf(focused_);
  switch (key) {
    case Key::Up:
      // Above the month's first week lies its heading.
      if (!IsInShownMonth(AddDays(focused_, -kDaysPerWeek))) {
        FocusHeader(HeaderPart::NoValue);
      } else {
        MoveFocus(-1, 0);
      }
      return true;
    case Key::Down: MoveFocus(1, 0); return true;
    case Key::Left:
      // From Monday, Left enters the row's week number if that week can be chosen; otherwise it
      // goes on to the day before. The cell is empty when the focused day lies outside the grid.
      if (cell && cell->column == 0 && kind_ == CalendarKind::Week && IsSelectable(DateOf({cell->row, -1}))) {
        week_focus_ = cell->row;
        InvalidateAll();
      } else {
        MoveFocus(0, -1);
      }
      return true;
    case Key::Right: MoveFocus(0, 1); return true;
    case Key::Enter:
    case Key::Space:
      if (CanChoose() && IsSelectable(focused_)) Choose(focused_);
      // The key counts as handled even when the day cannot be chosen.
      return true;
    default: return false;
  }
}

bool MonthCalendar::OnWeekKey(Key key) {
  const int row = *week_focus_;
  switch (key) {
    case Key::Up:
    case Key::Down: {
      const int next = row + (key == Key::Up ? -1 : 1);
      // The focus stops at the first and last rows instead of turning the month.
      if (next >= 0 && next < kRows) week_focus_ = next;
      InvalidateAll();
      return true;
    }
    case Key::Right:
      week_focus_.reset();
      // `row` is a copy, so it outlives the reset above. The row's Monday may belong to the month
      // before, as 27 January does in February 2020, and then that month is shown.
      focused_ = DateOf({row, 0});
      if (!IsInShownMonth(focused_)) ShowMonth(MonthOf(focused_));
      InvalidateAll();
      return true;
    case Key::Left: return true;
    case Key::Enter:
    case Key::Space:
      // ChooseCell checks the limits, and Choose clears the week focus.
      if (CanChoose()) ChooseCell({row, -1});
      return true;
    default: return false;
  }
}

bool MonthCalendar::OnHeaderKey(Key key) {
  constexpr int kLastPart = static_cast<int>(HeaderPart::Year);
  const int part = static_cast<int>(*header_focus_);
  switch (key) {
    case Key::Left:
    case Key::Right: {
      // Left and Right follow the order of the enumerators and stop at both ends, which relies on
      // Year being the last of them.
      const int next = std::clamp(part + (key == Key::Left ? -1 : 1), 0, kLastPart);
      FocusHeader(static_cast<HeaderPart>(next));
      return true;
    }
    case Key::Down: FocusFirstDay(); return true;
    case Key::Up: return true;
    case Key::Enter:
    case Key::Space:
      switch (*header_focus_) {
        case HeaderPart::NoValue:
          // Calling OnClick directly goes round the button, so its enabled state has to be tested
          // here. A choice may close the calendar, so only the return follows.
          if (no_value_.IsEnabled()) OnClick(no_value_);
          break;
        case HeaderPart::Previous:
          if (previous_.IsEnabled()) OnClick(previous_);
          break;
        case HeaderPart::Next:
          if (next_.IsEnabled()) OnClick(next_);
          break;
        case HeaderPart::Year: year_.SetFocus(FocusReason::Keyboard); break;
        case HeaderPart::MonthName: break;
      }
      return true;
    default: return false;
  }
}

// For a drag that began on the field: CalendarWidget passes the pointer on in the calendar's own
// coordinates, and ChooseAt takes its release.
void MonthCalendar::HoverAt(Point point) { OnMouseMove(point); }

void MonthCalendar::ChooseAt(Point point) {
  if (const std::optional<Cell> cell = CellAt(point)) ChooseCell(*cell);
}

}  // namespace torvi
