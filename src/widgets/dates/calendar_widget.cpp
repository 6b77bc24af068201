#include "widgets/dates/calendar_widget.h"

#include <memory>

#include "display/paint_device.h"
#include "foundation/time/calendar.h"
#include "foundation/time/clock.h"
#include "prefs/input/input_action.h"
#include "widgets/dates/month_calendar.h"
#include "widgets/lists/list_item_list.h"
#include "widgets/painters/widget_painter.h"
#include "widgets/popup_widget_window.h"
#include "widgets/widget_manager.h"

namespace torvi {
namespace {

/// Room around the text of the field, beside its frame and padding.
constexpr Size kTextRoom{8, 4};
/// What the field adds to the width of its text: its frame, the room about the text and the button.
constexpr int kWidthBesideText = 28;

/// Texts as wide as any value of the kind.
WideView SampleText(CalendarKind kind) {
  switch (kind) {
    case CalendarKind::Month: return u"2004-52";
    case CalendarKind::Week: return u"1942-W12";
    case CalendarKind::Date: break;
  }
  return u"1944-06-06";
}

}  // namespace

CalendarWidget::CalendarWidget(CalendarKind kind) : kind_(kind) {
  GetBorderSkin().SetSkin("Dropdown Skin");
  SetTabStop(true);
}

CalendarWidget::~CalendarWidget() = default;

MonthCalendar* CalendarWidget::GetCalendar() const {
  return popup_ && !popup_->IsClosing() ? static_cast<MonthCalendar*>(&popup_->Content()) : nullptr;
}

void CalendarWidget::SetDate(std::optional<DateValue> date) {
  date_ = date;
  week_ = date ? std::optional(DateToWeek(*date)) : std::nullopt;
  InvalidateAll();
}

Status CalendarWidget::SetText(WideView text) {
  if (text.empty()) {
    SetDate(std::nullopt);
    return STATUS_OK;
  }
  std::optional<DateValue> date;
  switch (kind_) {
    case CalendarKind::Month:
      if (const std::optional<MonthValue> month = ParseMonthValue(text)) date = FirstDayOfMonth(*month);
      break;
    case CalendarKind::Week: {
      const std::optional<WeekValue> week = ParseWeekValue(text);
      if (!week) return STATUS_ERROR;
      // A week 53 of a year that has 52 stays as written, though its days are those of the next year's first week.
      SetDate(WeekFirstDay(*week));
      week_ = week;
      return STATUS_OK;
    }
    case CalendarKind::Date: date = ParseDateValue(text); break;
  }
  if (!date) return STATUS_ERROR;
  SetDate(date);
  return STATUS_OK;
}

WideString CalendarWidget::GetText() const {
  if (!date_) return {};
  switch (kind_) {
    case CalendarKind::Month: return FormatMonthValue(MonthOf(*date_));
    case CalendarKind::Week: return week_ ? FormatWeekValue(*week_) : WideString();
    case CalendarKind::Date: break;
  }
  return FormatDateValue(*date_);
}

Size CalendarWidget::GetPreferredSize(int, int) {
  const Size text = WidgetString(SampleText(kind_)).GetSize(*this);
  const int frame = 2 * GetFrameWidth();
  return {text.width + kWidthBesideText, text.height + frame + kTextRoom.height + GetPadding().Vertical()};
}

SkinStates CalendarWidget::GetSkinState() const {
  SkinStates state = Widget::GetSkinState();
  state.Set(SkinState::Open, GetCalendar() != nullptr);
  return state;
}

MonthValue CalendarWidget::ShownMonth() const {
  // A week opens at the month of its own year that its number falls in, at 105/24 weeks to a month, so the first week
  // opens at January even when it begins in December.
  if (kind_ == CalendarKind::Week && week_) return {week_->year, (week_->week * 24 - 24) / 105};
  return MonthOf(*date_);
}

void CalendarWidget::OnPaint(WidgetPainter& painter) {
  const ListItem shown{.text = WidgetString(GetText())};
  painter.DrawDropdown(&shown);
}

// The popup.

void CalendarWidget::TogglePopup() {
  if (GetCalendar()) return ClosePopup();
  const Weak<Widget> alive(this);
  if (GetListener()) GetListener()->OnPopupShown(*this, true);
  if (!alive || !PopupWidgetWindow::CanOpenAt(*this)) return;
  popup_.reset();
  auto calendar = std::make_unique<MonthCalendar>(kind_, limits_);
  MonthCalendar& shown = *calendar;
  calendar->SetListener(this);
  calendar->SetForegroundColor(GetForegroundColor());
  calendar->SetBackgroundColor(GetBackgroundColor());
  popup_ = std::make_unique<PopupWidgetWindow>(*this, std::move(calendar), GetDevice()->GetScale(),
                                               [this] { OnPopupClosed(); });
  if (date_) shown.ShowMonth(ShownMonth());
  shown.SetSelected(date_);
  shown.SetReadOnly(IsReadOnly());
  WidgetManager::Get().OnPopupOpened(*this);
  PlacePopup();
  shown.SetFocus(FocusReason::Other);
  UpdateSkinState();
}

/// The window takes the month's size at the page's zoom, and the month lies inside the window's frame.
void CalendarWidget::PlacePopup() {
  MonthCalendar* const calendar = GetCalendar();
  if (!calendar) return;
  const Size size = calendar->GetPreferredSize();
  const int zoom = popup_->GetScale();
  popup_->PlaceInPixels({size.width * zoom / 100, size.height * zoom / 100});
}

void CalendarWidget::ClosePopup() {
  MonthCalendar* const calendar = GetCalendar();
  if (!calendar) return;
  const bool had_focus = calendar->IsFocused() || calendar->HasFocusedDescendant();
  WidgetManager::Get().OnPopupClosed(*this);
  popup_->Close();
  if (had_focus && IsAllVisible()) SetFocus(FocusReason::Other);
  UpdateSkinState();
}

void CalendarWidget::OnPopupClosed() {
  popup_.reset();
  WidgetManager::Get().OnPopupClosed(*this);
  UpdateSkinState();
  if (GetListener()) GetListener()->OnPopupShown(*this, false);
}

void CalendarWidget::OnMove() { PlacePopup(); }

void CalendarWidget::OnRemoving() { ClosePopup(); }

void CalendarWidget::OnClick(Widget& calendar) {
  if (&calendar != GetCalendar()) return;
  std::optional<DateValue> chosen = GetCalendar()->GetChosen();
  OnChosen(chosen);
}

void CalendarWidget::OnChosen(std::optional<DateValue> date) {
  SetDate(date);
  const Weak<Widget> alive(this);
  ClosePopup();
  if (alive) NotifyChange();
}

// Input.

void CalendarWidget::OnMouseDown(Point point, PointerButton button, int clicks) {
  dragging_into_calendar_ = false;
  const Weak<Widget> alive(this);
  NotifyMouseEvent({point, button, true, clicks});
  if (!alive || button != PointerButton::Left) return;
  InvalidateAll();
  if (!IsInDocumentForm()) SetFocus(FocusReason::Mouse);
  TogglePopup();
}

// A press on the field opens the calendar; dragging on into it and releasing over a day chooses in one stroke.

void CalendarWidget::OnMouseMove(Point point) {
  MonthCalendar* const calendar = GetCalendar();
  if (!calendar || !IsLeftButtonDown()) return;
  if (!dragging_into_calendar_ && GetBounds().Contains(point)) return;
  dragging_into_calendar_ = true;
  calendar->HoverAt(popup_->ContentPointOf(point));
}

void CalendarWidget::OnMouseUp(Point point, PointerButton button, int) {
  if (button != PointerButton::Left || !std::exchange(dragging_into_calendar_, false)) return;
  if (MonthCalendar* const calendar = GetCalendar()) calendar->ChooseAt(popup_->ContentPointOf(point));
}

bool CalendarWidget::OnInputAction(InputAction& action) {
  switch (action.id) {
    case Action::PreCheck: {
      const InputAction* const key = action.referred;
      if (!key || key->GetKey() != Key::Enter) return false;
      if (MonthCalendar* const calendar = GetCalendar()) {
        // While the calendar is open, all of Enter is the calendar's: the page would close it before the press chose.
        if (key->id != Action::KeyPress) return true;
        InputAction press = *key;
        calendar->OnInputAction(press);
        return true;
      }
      if (key->id != Action::KeyPress) return false;
      TogglePopup();
      return true;
    }
    case Action::Clear:
      if (IsReadOnly() || !date_) return IsReadOnly();
      SetDate(std::nullopt);
      NotifyChange();
      return true;
    case Action::Stop:
      if (!GetCalendar()) return false;
      ClosePopup();
      return true;
    default: return false;
  }
}

void CalendarWidget::OnFocusLost(InputContext* new_context, InputContext* old_context, FocusReason reason) {
  Widget::OnFocusLost(new_context, old_context, reason);
  // The calendar in the popup counts as a part of the field.
  if (GetCalendar() && new_context != this && !IsParentOf(new_context)) ClosePopup();
}

}  // namespace torvi
