#include "widgets/lists/dropdown_widget.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "display/paint_device.h"
#include "display/skin/skin_manager.h"
#include "foundation/strings/string_utilities.h"
#include "prefs/input/input_action.h"
#include "widgets/lists/listbox_widget.h"
#include "widgets/painters/widget_info.h"
#include "widgets/painters/widget_painter.h"
#include "widgets/popup_widget_window.h"
#include "widgets/widget_host.h"
#include "widgets/widget_manager.h"

namespace torvi {
namespace {

/// A pointer that has moved no farther from where it pressed the field is still tapping it.
constexpr int kDragSlop = 4;
/// The list is never taller than this many pixels of the screen, so that it stays beside its field.
constexpr int kMaxPopupHeight = 300;

}  // namespace

DropdownWidget::DropdownWidget() : ItemListWidget(false) {
  GetBorderSkin().SetSkin("Dropdown Skin");
  SetTabStop(true);
}

DropdownWidget::~DropdownWidget() = default;

ListboxWidget* DropdownWidget::GetList() const {
  return popup_ ? static_cast<ListboxWidget*>(&popup_->Content()) : nullptr;
}

void DropdownWidget::SelectAndNotify(int index) {
  const int before = items_.GetSelectedIndex();
  items_.SelectItem(index, true);
  const bool changed = items_.GetSelectedIndex() != before;
  InvalidateAll();
  if (changed || always_notify_) NotifyChange();
}

/// The first option of that text other than the focused one is chosen, so that of two options of one text the
/// other is reached; when only the focused option has it, nothing changes.
Status DropdownWidget::SetText(WideView text) {
  for (int index = 0; index < items_.Count(); ++index) {
    if (index == items_.GetFocused() || !UniStrEqualNoCase(items_.GetItem(index)->text.GetText(), text)) continue;
    SelectOption(index);
    break;
  }
  return STATUS_OK;
}

void DropdownWidget::SetAction(std::unique_ptr<InputAction>) {}

Size DropdownWidget::GetPreferredSize(int, int) {
  const Size row = items_.GetRowSize(*this);
  const int frame = 2 * GetFrameWidth();
  return {row.width + WidgetInfo::GetDropdownButtonWidth(*this) + frame + GetPadding().Horizontal(),
          row.height + frame + GetPadding().Vertical()};
}

SkinStates DropdownWidget::GetSkinState() const {
  SkinStates state = ItemListWidget::GetSkinState();
  state.Set(SkinState::Hover, hovered_ && IsEnabled());
  state.Set(SkinState::Open, popup_ && !popup_->IsClosing());
  return state;
}

/// The shown option's own colours, and a field from right to left whose button the skin lacks, are drawn plainly.
bool DropdownWidget::SkinDeclines() const {
  const ListItem* const shown = items_.GetItem(items_.GetSelectedIndex());
  if (shown && shown->background_color) return true;
  return IsRightToLeft() && !SkinManager::Get().GetSkinElement("Dropdown Left Button Skin", SkinLayer::Foreground);
}

void DropdownWidget::OnPaint(WidgetPainter& painter) {
  painter.DrawDropdown(items_.GetItem(items_.GetSelectedIndex()));
}

// The popup.

void DropdownWidget::TogglePopup() {
  if (popup_ && !popup_->IsClosing()) return ClosePopup();
  const Weak<Widget> alive(this);
  if (GetListener()) GetListener()->OnPopupShown(*this, true);
  if (!alive || items_.Count() == 0 || !PopupWidgetWindow::CanOpenAt(*this)) return;
  // A popup that is closing goes now, so that only one list is on the screen.
  popup_.reset();
  index_at_open_ = items_.GetSelectedIndex();
  auto list = std::make_unique<ListboxWidget>(false);
  list->MakePopupList(*this);
  list->SetItems(items_);
  list->SetListener(this);
  popup_ =
      std::make_unique<PopupWidgetWindow>(*this, std::move(list), GetDevice()->GetScale(), [this] { OnPopupClosed(); });
  WidgetManager::Get().OnPopupOpened(*this);
  PlacePopup();
  GetList()->ScrollIfNeeded(false);
  if (WidgetHost* host = WidgetHost::TryGet()) host->OnDropdownOpened(popup_->GetScreenRect());
  UpdateSkinState();
}

void DropdownWidget::ClosePopup() {
  if (!popup_ || popup_->IsClosing()) return;
  dragging_into_list_ = false;
  WidgetManager::Get().OnPopupClosed(*this);
  if (IsFocused()) ScrollIntoView(GetBounds());
  // The window goes from the message loop, for this may run inside its own handlers.
  popup_->Close();
  UpdateSkinState();
}

void DropdownWidget::OnPopupClosed() {
  popup_.reset();
  WidgetManager::Get().OnPopupClosed(*this);
  UpdateSkinState();
  // The user interface no longer keeps the list's place for it.
  if (WidgetHost* host = WidgetHost::TryGet()) host->OnDropdownClosed();
  if (GetListener()) GetListener()->OnPopupShown(*this, false);
}

void DropdownWidget::OnRemoving() {
  ClosePopup();
  hovered_ = false;
  UpdateSkinState();
}

/// The list is as wide as the field, or as its widest row and the field's button; as high as its rows and the frame,
/// but never higher in pixels than the whole rows that fit in 300 or the screen's height.
void DropdownWidget::PlacePopup() {
  ListboxWidget* const list = GetList();
  if (!list || popup_->IsClosing()) return;
  const int scale = std::max(GetDevice()->GetScale(), 1);
  popup_->SetScale(scale);
  const Size row = list->Items().GetRowSize(*list);
  const int width = std::max(GetRect().width, row.width + WidgetInfo::GetDropdownButtonWidth(*this));
  // A frame of a pixel at each side, and one more for the rounding of a zoom that is not whole.
  const int frame = scale % 100 == 0 ? 2 : 3;
  const int wanted = (scale * (list->Items().RowCount() * row.height + frame) + 50) / 100;
  const int room = std::min(popup_->GetScreenSize().height, kMaxPopupHeight);
  const int cap = (row.height > 0 ? room / row.height * row.height : 0) + frame;
  popup_->PlaceInPixels({(scale * width + 50) / 100, std::min(wanted, cap)});
}

void DropdownWidget::OnItemsChanged() {
  InvalidateAll();
  ListboxWidget* const list = GetList();
  if (!list || popup_->IsClosing()) return;
  if (items_.Count() == 0) return ClosePopup();
  // The list shows the options anew, and keeps the one the user has gone to unless a choice was made meanwhile.
  const int browsed = list->Items().GetFocused();
  const bool was_browsed = browsed != index_at_open_;
  index_at_open_ = items_.GetSelectedIndex();
  list->SetItems(items_);
  if (was_browsed && browsed < items_.Count() && items_.IsSelectable(browsed)) list->SelectOption(browsed);
  PlacePopup();
}

void DropdownWidget::Choose(int index) {
  const Weak<Widget> alive(this);
  if (items_.IsSelectable(index)) SelectAndNotify(index);
  if (alive) ClosePopup();
}

int DropdownWidget::OptionUnder(Point point) const {
  ListboxWidget* const list = GetList();
  if (!list || !list->GetDevice()) return -1;
  return list->OptionAt(popup_->ContentPointOf(point));
}

// The pointer. A tap on the field opens the list; a press, a drag into the list and a release chooses in one stroke.

void DropdownWidget::OnMouseDown(Point point, PointerButton button, int clicks) {
  press_point_ = ToScreen(Rect::At(point, {1, 1})).Origin();
  dragging_into_list_ = false;
  const Weak<Widget> alive(this);
  NotifyMouseEvent({point, button, true, clicks});
  if (!alive) return;
  if (button == PointerButton::Right) return ClosePopup();
  if (button != PointerButton::Left) return;
  if (!IsInDocumentForm()) SetFocus(FocusReason::Mouse);
  InvalidateAll();
  TogglePopup();
}

void DropdownWidget::OnMouseMove(Point point) {
  const bool over = GetBounds().Contains(point);
  if (std::exchange(hovered_, over) != over) UpdateSkinState();
  ListboxWidget* const list = GetList();
  if (!list || popup_->IsClosing() || !IsLeftButtonDown()) return;
  if (!dragging_into_list_) {
    const Point moved = ToScreen(Rect::At(point, {1, 1})).Origin() - press_point_;
    if (over || (std::abs(moved.x) <= kDragSlop && std::abs(moved.y) <= kDragSlop)) return;
    dragging_into_list_ = true;
  }
  const int option = OptionUnder(point);
  if (option >= 0 && items_.IsSelectable(option) && option != list->Items().GetFocused()) {
    list->SelectOption(option);
    list->ScrollIfNeeded(false);
  }
}

void DropdownWidget::OnMouseLeave() {
  if (std::exchange(hovered_, false)) UpdateSkinState();
}

void DropdownWidget::OnMouseUp(Point point, PointerButton button, int clicks) {
  const Weak<Widget> alive(this);
  NotifyMouseEvent({point, button, false, clicks});
  if (!alive || button != PointerButton::Left) return;
  if (std::exchange(dragging_into_list_, false)) {
    const int option = OptionUnder(point);
    const Point at = point;
    if (option >= 0 && GetListener()) GetListener()->OnMouseEvent(*this, {at, button, true, clicks, option});
    if (!alive) return;
    if (option >= 0 && GetListener()) GetListener()->OnMouseEvent(*this, {at, button, false, clicks, option});
    if (!alive) return;
    Choose(option);
    if (!alive) return;
  }
  InvalidateAll();
  if (GetListener() && GetBounds().Contains(point)) GetListener()->OnClick(*this);
}

void DropdownWidget::OnCaptureLost() { dragging_into_list_ = false; }

bool DropdownWidget::OnMouseWheel(int delta, bool vertical) {
  ListboxWidget* const list = GetList();
  return list && list->GenerateOnMouseWheel(delta, vertical);
}

void DropdownWidget::OnMouseEvent(Widget& list, const WidgetMouseEvent& event) {
  if (&list != GetList()) return;
  const Weak<Widget> alive(this);
  // The listener hears of the pointer where it is, in the field's coordinates.
  WidgetMouseEvent reported = event;
  reported.point = GetMousePosition();
  if (GetListener()) GetListener()->OnMouseEvent(*this, reported);
  if (alive && !event.down) Choose(event.option);
}

// Keys. The list never has the focus; the field hands it the keys while it is open.

bool DropdownWidget::OnInputAction(InputAction& action) {
  using enum Action;
  ListboxWidget* const list = popup_ && !popup_->IsClosing() ? GetList() : nullptr;
  switch (action.id) {
    case PreCheck: {
      const InputAction* const key = action.referred;
      if (!key || key->GetKey() != Key::Enter) return false;
      // While the list is open, all of Enter is the list's: the page would close it before the press could choose.
      if (key->id != KeyPress) return list != nullptr;
      if (!list) {
        if (always_notify_ && items_.GetSelectedIndex() < 0 && items_.Count() > 0) SelectAndNotify(0);
        return false;
      }
      Choose(list->Items().GetFocused());
      return true;
    }
    case Search:
    case Go:
    case Clear: return false;
    case ShowDropdown: TogglePopup(); return true;
    case CloseDropdown:
      if (!list) return false;
      ClosePopup();
      return true;
    case GoToStart:
    case GoToEnd:
    case NextItem:
    case PreviousItem: return list ? list->OnInputAction(action) : HandleClosedAction(action);
    case KeyPress: {
      if (list) return list->OnInputAction(action);
      const std::optional<int> found = TypeAhead(action);
      if (!found) return false;
      if (*found >= 0) SelectAndNotify(*found);
      return true;
    }
    default: return list && list->OnInputAction(action);
  }
}

bool DropdownWidget::HandleClosedAction(const InputAction& action) {
  using enum Action;
  if (items_.Count() == 0) return true;
  if (items_.GetSelectedIndex() < 0) {
    SelectAndNotify(items_.IsSelectable(0) ? 0 : items_.NextSelectable(0, true));
    return true;
  }
  const int focused = items_.GetFocused();
  const int next = action.id == GoToStart  ? items_.NextSelectable(-1, true)
                   : action.id == GoToEnd  ? items_.NextSelectable(items_.Count(), false)
                   : action.id == NextItem ? items_.NextSelectable(focused, true)
                                           : items_.NextSelectable(focused, false);
  if (next >= 0) {
    SelectAndNotify(next);
  } else if (always_notify_) {
    NotifyChange();
  }
  return true;
}

void DropdownWidget::OnInputContextHidden(bool hidden) {
  if (popup_) popup_->SetHidden(hidden);
}

void DropdownWidget::OnFocus(bool focused, FocusReason) {
  InvalidateAll();
  if (focused) return;
  ClosePopup();
  if (WidgetHost* host = WidgetHost::TryGet()) host->OnDropdownClosed();
}

}  // namespace torvi
