/*
 * Shows a ListItemList as scrolling rows and turns keys and pointer input into changes of its
 * focus and selection. The scrollbar's value is the single scroll offset, which painting, hit
 * testing and revealing share. For keys, RunKeyAction changes the items, and OnInputAction
 * compares the state before and after to decide on repainting and on telling the listener. A
 * pointer press lives in press_ from OnMouseDown until OnMouseUp or a lost capture, and changes of
 * the choice are reported at the release. With drag_scrolls_ set, the press itself chooses
 * nothing, and a release without a drag does the work of both.
 */
#include "widgets/lists/listbox_widget.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "display/paint_device.h"
#include "prefs/input/input_action.h"
#include "prefs/input/input_manager.h"
#include "widgets/painters/widget_info.h"
#include "widgets/painters/widget_painter.h"

namespace torvi {
namespace {

// A press becomes a drag past these distances, which a trembling finger stays within.
constexpr int kDragThresholdX = 7;
constexpr int kDragThresholdY = 8;
constexpr int kAutoScrollMs = 80;
constexpr int kTickerDelayMs = 1000;
constexpr int kTickerStepMs = 80;
// Two units every 80 ms move the text by 25 units a second.
constexpr int kTickerStep = 2;
/// The pause at the end of a scrolled text, as the distance the ticker would go on.
constexpr int kTickerOverrun = 30;
constexpr int kDefaultRows = 4;

// A snapshot to compare with a later one, so that the listener hears of a key only when the
// choices really differ.
std::vector<int> SelectedOptions(const ListItemList& items) {
  std::vector<int> selected;
  for (int index = 0; index < items.Count(); ++index) {
    if (items.IsSelected(index)) selected.push_back(index);
  }
  return selected;
}

}  // namespace

ListboxWidget::ListboxWidget(bool multiple)
    : ItemListWidget(multiple), scrollbar_(CreateChild<ScrollbarWidget>(false)) {
  scrollbar_.SetListener(this);
  // Stays hidden until UpdateScrollbar finds more rows than fit.
  scrollbar_.SetVisible(false);
  GetBorderSkin().SetSkin("Listbox Skin");
  SetTabStop(true);
}

// Call this before the rows are measured: in_popup_ affects their height, but the cached row size
// is not keyed on it. Direction and colors are taken from the owner at the time of the call.
void ListboxWidget::MakePopupList(const Widget& owner) {
  in_popup_ = true;
  drag_scrolls_ = true;
  SetFocusable(false);
  SetTabStop(false);
  // The popup's window draws the frame.
  GetBorderSkin().SetSkin("");
  SetHasCssBorder(true);
  SetRightToLeft(owner.IsRightToLeft());
  SetForegroundColor(owner.GetForegroundColor());
  SetBackgroundColor(owner.GetBackgroundColor());
}

bool ListboxWidget::IsStyled() const {
  if (!in_popup_) return ItemListWidget::IsStyled();
  return HasCssBackground() || GetBackgroundColor().has_value();
}

Rect ListboxWidget::RowsRect() const {
  Rect rows = GetContentRect();
  if (!scrollbar_.IsVisible()) return rows;
  rows.width -= scrollbar_.GetRect().width;
  // In a right-to-left list the scrollbar stands at the left, so the rows begin after it.
  if (IsRightToLeft()) rows.x += scrollbar_.GetRect().width;
  return rows;
}

int ListboxWidget::ScrollValue() const { return scrollbar_.GetValue(); }

Rect ListboxWidget::GetOptionRect(int index) {
  const int row = items_.RowOf(index);
  if (row < 0) return {};
  const Rect rows = RowsRect();
  const int height = GetRowHeight();
  // The rectangle may lie outside the visible rows. With rows 20 high and a scroll of 30, row 5
  // starts 5 * 20 - 30 = 70 below the top.
  return {rows.x, rows.y + row * height - ScrollValue(), rows.width, height};
}

int ListboxWidget::OptionAt(Point point) {
  const Rect rows = RowsRect();
  const int height = GetRowHeight();
  if (!rows.Contains(point) || height <= 0) return -1;
  // Reverses GetOptionRect: 75 below the top, with a scroll of 30 and rows 20 high, is (75 + 30) /
  // 20 = row 5.
  return items_.OptionAtRow((point.y - rows.y + ScrollValue()) / height);
}

Size ListboxWidget::GetPreferredSize(int, int rows) {
  const Size row = items_.GetRowSize(*this);
  const int frame = 2 * GetFrameWidth();
  // Room for the scrollbar is always included, so the widest row still fits when it appears.
  return {row.width + WidgetInfo::GetVerticalScrollbarWidth() + frame + GetPadding().Horizontal(),
          (rows > 0 ? rows : kDefaultRows) * row.height + frame + GetPadding().Vertical()};
}

void ListboxWidget::UpdateScrollbar() {
  const Rect content = GetContentRect();
  const int height = GetRowHeight();
  const int total = items_.RowCount() * height;
  const int thickness = std::min(scrollbar_.GetThickness(), std::max(content.width, 0));
  scrollbar_.SetRect(
      {IsRightToLeft() ? content.x : content.Right() - thickness, content.y, thickness, std::max(content.height, 0)});
  // A page step keeps one row of the old view in sight, but is never less than a row. A box 90
  // high with rows of 20 pages by 70.
  scrollbar_.SetSteps(height, std::max(content.height - height, height));
  scrollbar_.SetLimit(0, total - content.height, content.height);
  scrollbar_.SetVisible(total > content.height);
  // The request is consumed only once the box has a height; until then it waits for a later layout
  // or paint. The limits are set first, since revealing moves the scrollbar.
  if (content.height > 0 && std::exchange(reveal_focused_, false)) RevealOption(items_.GetFocused());
}

// Scrolls by the least amount that shows the whole row, and not at all when it is in sight. In a
// box 90 high with rows of 20 and no scroll, row 5 ends at 120, so the value becomes 30.
void ListboxWidget::RevealOption(int index) {
  const int row = items_.RowOf(index);
  const int height = GetRowHeight();
  if (row < 0) return;
  const int box = RowsRect().height;
  const int top = row * height - ScrollValue();
  if (top < 0) {
    scrollbar_.SetValue(ScrollValue() + top);
  } else if (top + height > box) {
    scrollbar_.SetValue(ScrollValue() + top + height - box);
  }
}

void ListboxWidget::ScrollIfNeeded(bool) { RevealOption(items_.GetFocused()); }

bool ListboxWidget::IsScrollable(bool vertical) {
  return vertical &&
         (scrollbar_.CanScrollTowards(ArrowDirection::Up) || scrollbar_.CanScrollTowards(ArrowDirection::Down));
}

bool ListboxWidget::OnScrollAction(int delta, bool vertical) { return vertical && scrollbar_.ScrollBy(delta); }

bool ListboxWidget::OnMouseWheel(int delta, bool vertical) {
  return vertical && scrollbar_.IsVisible() && scrollbar_.OnMouseWheel(delta, true);
}

void ListboxWidget::OnItemsChanged() {
  // A list of several choices keeps its scroll position when its items change.
  reveal_focused_ = !items_.IsMultiple();
  UpdateScrollbar();
  RestartTicker();
  InvalidateAll();
}

void ListboxWidget::OnLayout() {
  UpdateScrollbar();
  RevealOption(items_.GetFocused());
  // The box may now be too narrow for the focused row's text, or wide enough for it.
  RestartTicker();
}

void ListboxWidget::OnPaint(WidgetPainter& painter) {
  painter.DrawField();
  if (items_.Count() == 0) return;
  PaintDevice& device = painter.Device();
  const Rect rows = RowsRect();
  const ScopedClip clip(device, rows);
  const int height = GetRowHeight();
  int y = rows.y - ScrollValue();
  int indent = 0;
  int option = 0;
  for (const ListItem& item : items_.AllItems()) {
    if (item.kind == ListItem::Kind::GroupEnd) {
      indent = std::max(indent - ListItemList::kGroupIndent, 0);
      continue;
    }
    if (y >= rows.Bottom()) break;
    const Rect row{rows.x, y, rows.width, height};
    // Rows above the box are not drawn but still walked through, because the indent, the option
    // index and y build up from the first item.
    if (row.Bottom() > rows.y) {
      if (item.kind == ListItem::Kind::Separator) {
        device.FillRectWithColor({row.x + 2, row.Center().y, row.width - 4, 1},
                                 WidgetInfo::GetSystemColor(SystemColor::DisabledText));
      } else {
        // A label does not advance the option index, so without the IsHidden test a label just
        // before the focused option would count as focused too.
        const bool focused_row = !item.IsHidden() && option == items_.GetFocused();
        painter.DrawItem(row, item,
                         {.in_list = true,
                          .highlighted = item.selected,
                          .focused = focused_row && IsFocused() && items_.IsMultiple(),
                          .indent = indent,
                          .ticker_offset = focused_row ? ticker_offset_ : 0});
      }
    }
    // The indent grows only after the label is drawn, in agreement with the widths that GetRowSize
    // measures.
    if (item.kind == ListItem::Kind::GroupLabel) indent += ListItemList::kGroupIndent;
    if (!item.IsHidden()) ++option;
    y += height;
  }
}

// Keys.

bool ListboxWidget::OnInputAction(InputAction& action) {
  const int before_focus = items_.GetFocused();
  const std::vector<int> before = SelectedOptions(items_);
  const KeyOutcome outcome = RunKeyAction(action);
  if (outcome == KeyOutcome::NotMine || outcome == KeyOutcome::Unused) return false;
  // UsedInPlace is left out, since revealing the focused option would undo the scrolling that the
  // key has just done.
  if (outcome == KeyOutcome::Used) RevealOption(items_.GetFocused());
  if (SelectedOptions(items_) != before || items_.GetFocused() != before_focus) {
    RestartTicker();
    InvalidateAll();
  }
  // In a list of several choices, moving the focus alone repaints but is no change to report.
  if (SelectedOptions(items_) != before) NotifyChange();
  return true;
}

ListboxWidget::KeyOutcome ListboxWidget::RunKeyAction(const InputAction& action) {
  using enum Action;
  const int count = items_.Count();
  const int focus = items_.GetFocused();
  // The number of whole rows in the box, at least one: 90 / 20 gives 4. The inner limit avoids a
  // division by zero.
  const int page = std::max(RowsRect().height / std::max(GetRowHeight(), 1), 1);
  switch (action.id) {
    case SelectAll:
      if (items_.IsMultiple()) items_.SetAllSelected(true);
      return KeyOutcome::Used;
    case GoToStart:
    case RangeGoToStart: FocusOption(0); return KeyOutcome::Used;
    case GoToEnd:
    // In an empty list this passes -1, which MoveFocus ignores because there are no options.
    case RangeGoToEnd: FocusOption(count - 1); return KeyOutcome::Used;
    case PageUp:
    case RangePageUp: FocusOption(std::max(focus - page, 0)); return KeyOutcome::Used;
    case PageDown:
    case RangePageDown: FocusOption(std::min(focus + page, count - 1)); return KeyOutcome::Used;
    case NextItem:
    case NextLine:
    case RangeNextItem:
    case PreviousItem:
    case PreviousLine:
    case RangePreviousItem: {
      const bool forward = action.id == NextItem || action.id == NextLine || action.id == RangeNextItem;
      if (StepFocus(forward)) return KeyOutcome::Used;
      // At the end, the keys still scroll a group label or a last row into sight.
      return scrollbar_.ScrollBy(forward ? GetRowHeight() : -GetRowHeight()) ? KeyOutcome::UsedInPlace
                                                                             : KeyOutcome::Unused;
    }
    case CheckItem:
    case UncheckItem:
      if (count == 0) return KeyOutcome::NotMine;
      return CheckFocused(action.id == CheckItem) ? KeyOutcome::Used : KeyOutcome::Unused;
    case KeyPress: {
      const std::optional<int> found = TypeAhead(action);
      if (!found) return KeyOutcome::NotMine;
      if (*found >= 0) {
        // Typing leaves the found option as the only choice, in a list of several as well. When
        // nothing matches, the key is used but the choices stay.
        items_.SetAllSelected(false);
        items_.SelectItem(*found, true);
      }
      return KeyOutcome::Used;
    }
    default: return KeyOutcome::NotMine;
  }
}

/// Keys move the focus. A list of one choice takes the option it lands on, when that can be chosen, and none
/// otherwise; a list of several keeps its choices, which Check item and Uncheck item change.
void ListboxWidget::FocusOption(int index) { items_.MoveFocus(index); }

/// Chooses the options from the anchor of the last press up to `index`, and only those.
void ListboxWidget::SelectRangeTo(int index) {
  // Options may have been removed since the anchor was set, hence the clamp, which needs at least
  // one option. The anchor itself is kept: from anchor 2, a press on 5 chooses 2 to 5, and a
  // following one on 1 chooses 1 to 2. Disabled options keep their state.
  const int anchor = std::clamp(pointer_anchor_, 0, items_.Count() - 1);
  items_.MoveFocus(index);
  for (int option = 0; option < items_.Count(); ++option) {
    const bool inside = option >= std::min(anchor, index) && option <= std::max(anchor, index);
    if (items_.IsSelectable(option)) items_.EditItem(option)->selected = inside;
  }
}

bool ListboxWidget::StepFocus(bool forward) {
  const int focused = items_.GetFocused();
  // When a single-choice list has nothing chosen, the first arrow key chooses the focused option
  // instead of leaving it. A fresh list with focus 0 thus starts at option 0, not 1.
  if (!items_.IsMultiple() && items_.GetSelectedIndex() < 0 && items_.IsSelectable(focused)) {
    items_.SelectItem(focused, true);
    return true;
  }
  const int next = items_.NextSelectable(focused, forward);
  if (next < 0) return false;
  FocusOption(next);
  return true;
}

// False means only that the option is already in the wanted state. A single-choice list, or a
// focused option that cannot be chosen, uses up the key without any change.
bool ListboxWidget::CheckFocused(bool check) {
  const int focused = items_.GetFocused();
  if (!items_.IsMultiple() || !items_.IsSelectable(focused)) return true;
  if (items_.IsSelected(focused) == check) return false;
  items_.EditItem(focused)->selected = check;
  return true;
}

void ListboxWidget::OnFocus(bool focused, FocusReason reason) {
  if (focused && reason != FocusReason::Release) RevealOption(items_.GetFocused());
  RestartTicker();
  InvalidateAll();
}

// The pointer.

void ListboxWidget::OnMouseDown(Point point, PointerButton button, int clicks) {
  if (button != PointerButton::Left) return;
  if (!in_popup_ && !IsInDocumentForm()) SetFocus(FocusReason::Mouse);
  // Read after SetFocus, because OnFocus may scroll the list. The selection is kept so that the
  // release can tell whether the choice has changed.
  press_ = Press{.point = point, .scroll = ScrollValue(), .selected = items_.GetSelectedIndex()};
  // Whether this is a tap or a drag is not known yet, so choosing waits for OnMouseUp.
  if (drag_scrolls_) return;
  const int option = OptionAt(point);
  if (option < 0) return;
  PressOption(option, true);
  InvalidateAll();
  NotifyMouseEvent({point, button, true, clicks, option});
}

void ListboxWidget::PressOption(int index, bool extend) {
  const KeyModifiers modifiers = InputManager::Get().GetModifiers();
  const bool selectable = items_.IsSelectable(index);
  if (!items_.IsMultiple()) {
    if (selectable) items_.MoveFocus(index);
    hover_ = index;
    return;
  }
  // Without an earlier anchor, a press with Shift acts as a plain one and sets the anchor.
  if (extend && modifiers.Has(KeyModifier::Shift) && pointer_anchor_ >= 0) return SelectRangeTo(index);
  pointer_anchor_ = index;
  items_.MoveFocus(index);
  // On a touch screen each tap toggles one option.
  if (selectable) items_.EditItem(index)->selected = !items_.IsSelected(index);
}

void ListboxWidget::OnMouseMove(Point point) {
  if (!press_ && !in_popup_) return;
  if (press_ && drag_scrolls_) {
    const Point moved = point - press_->point;
    // Both tests first succeed at a distance of 8. Once set, the flag stays, so moving back to the
    // start does not turn the drag into a tap.
    if (std::abs(moved.x) > kDragThresholdX || std::abs(moved.y) >= kDragThresholdY) press_->dragged = true;
    // Counted from the scroll value at the press, so the rows follow the finger without adding up
    // errors: pressed at 50 and moved up by 20, the value is 70.
    if (press_->dragged) scrollbar_.SetValue(press_->scroll - moved.y);
    return;
  }
  if (!press_) return;
  const Rect rows = RowsRect();
  auto_scroll_ = point.y < rows.y ? -1 : point.y >= rows.Bottom() ? 1 : 0;
  if (auto_scroll_ == 0) {
    StopTimer();
  } else if (!IsTimerRunning()) {
    // The first step is taken at once; the timer supplies the later ones. A running timer is left
    // alone, so that further moves do not speed up the scrolling.
    OnTimer();
    StartTimer(kAutoScrollMs);
  }
  // Only the height of the pointer matters during a drag: outside the rows, it counts as being on
  // the nearest visible one.
  const int option = OptionAt({rows.x, std::clamp(point.y, rows.y, rows.Bottom() - 1)});
  if (option < 0 || option == hover_) return;
  hover_ = option;
  if (items_.IsMultiple()) {
    // Dragging over a list of several moves the focus only; the choices stay as the press left
    // them.
    items_.MoveFocus(option);
  } else if (items_.IsSelectable(option)) {
    items_.MoveFocus(option);
  }
  RestartTicker();
  InvalidateAll();
}

void ListboxWidget::OnTimer() {
  if (auto_scroll_ != 0) scrollbar_.ScrollBy(auto_scroll_ * GetRowHeight());
}

void ListboxWidget::OnMouseUp(Point point, PointerButton button, int clicks) {
  if (button != PointerButton::Left || !press_) return;
  // Copied because OnCaptureLost clears press_. Ending the press before any notification also
  // means that handlers find no press in progress.
  const Press press = *press_;
  OnCaptureLost();
  if (press.dragged) return;
  // A listener may destroy this widget during a notification, so members are touched after one
  // only while this is still set.
  const Weak<Widget> alive(this);
  // Out of a popup's list, a release that was no drag lets the owner close it.
  if (in_popup_ && !GetBounds().Contains(point)) return NotifyMouseEvent({point, button, false, clicks, -1});
  int option = OptionAt(point);
  if (drag_scrolls_) {
    if (option < 0 || !items_.IsSelectable(option)) return;
    // An option already chosen in a popup is not pressed again, since in a list of several that
    // would toggle it off.
    if (!in_popup_ || !items_.IsSelected(option)) PressOption(option, true);
    InvalidateAll();
    // The press was held back in OnMouseDown, so the listener gets press and release together
    // here.
    NotifyMouseEvent({point, button, true, clicks, option});
    if (!alive) return;
  } else if (in_popup_ && GetBounds().Contains(point)) {
    option = items_.GetFocused();
  }
  if (option < 0) return;
  NotifyMouseEvent({point, button, false, clicks, option});
  if (!alive) return;
  // A list of one choice reports only a real difference from the time of the press. A list of
  // several reports every release that gets this far.
  if (!items_.IsMultiple() && items_.GetSelectedIndex() == press.selected) return;
  NotifyChange();
}

// Also ends an ordinary press from OnMouseUp. The anchor is kept, because a later press with Shift
// extends from it.
void ListboxWidget::OnCaptureLost() {
  press_.reset();
  hover_ = -1;
  auto_scroll_ = 0;
  StopTimer();
}

// The ticker, which shows the whole of a focused option too wide for the list.

void ListboxWidget::RestartTicker() {
  const bool was_moved = std::exchange(ticker_offset_, 0) != 0;
  ticker_.Stop();
  if (was_moved) InvalidateAll();
  const ListItem* const item = items_.GetItem(items_.GetFocused());
  // The ticker runs only for a focused list or a popup's, which never has the focus itself.
  // Without a device the text is not measured.
  if (!item || (!IsFocused() && !in_popup_) || !GetDevice()) return;
  if (item->text.GetSize(*this).width > RowsRect().width - WidgetInfo::GetItemMargin().Horizontal())
    ticker_.Start(kTickerDelayMs);
}

void ListboxWidget::Tick() {
  const ListItem* const item = items_.GetItem(items_.GetFocused());
  if (!item) return;
  // For a text 200 wide in rows of 150 the limit is 200 - 150 + 30 = 80: the offset climbs in twos
  // to 80, then returns to 0.
  const int overflow = item->text.GetSize(*this).width - RowsRect().width + kTickerOverrun;
  ticker_offset_ += kTickerStep;
  if (ticker_offset_ > overflow) ticker_offset_ = 0;
  InvalidateRect(GetOptionRect(items_.GetFocused()));
  // Each tick arms the next, so the movement goes on until RestartTicker stops it or there is no
  // focused option.
  ticker_.Start(kTickerStepMs);
}

}  // namespace torvi
