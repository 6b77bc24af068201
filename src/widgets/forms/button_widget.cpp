/*
 * Runs push buttons, check boxes and radio buttons: input, skin states, drawing and the hover
 * fade. Mouse and keys lead to Click or Toggle, which tell the listener; a push button pressed by
 * key gets there only when its timer runs out. Changes to held_, pressed_by_key_, checked_,
 * pointer_inside_ and hover_amount_ are followed by UpdateSkinState, which passes the new look to
 * the skins, and new code that changes them has to do the same.
 */
#include "widgets/forms/button_widget.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "display/paint_device.h"
#include "display/skin/skin_element.h"
#include "display/skin/skin_manager.h"
#include "foundation/time/clock.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/input/input_action.h"
#include "widgets/painters/widget_info.h"
#include "widgets/painters/widget_painter.h"
#include "widgets/text/scoped_widget_font.h"
#include "widgets/widget_container.h"

namespace torvi {
namespace {

constexpr int kKeyPressMs = 100;
constexpr int kFadeStepMs = 10;
constexpr int kMarkSize = 14;
constexpr int kMarkGap = 6;
/// The side of a check box or radio button that the built-in painter draws, inside the frame.
constexpr int kBuiltInMarkSize = 7;
// Indexed by the value of ArrowDirection, so the order here must follow that enum.
constexpr std::string_view kArrowElements[] = {"Up Arrow", "Down Arrow", "Left Arrow", "Right Arrow"};

}  // namespace

ButtonWidget::ButtonWidget(ButtonType type) : type_(type) {
  SetTabStop(true);
  SetAlignment(WidgetAlignment::Center);
  if (type == ButtonType::Push) GetBorderSkin().SetSkin("Push Button Skin");
}

void ButtonWidget::SetDefault(bool is_default) {
  is_default_ = is_default;
  if (GetContainer()) return GetContainer()->UpdateDefaultButton();
  SetDefaultLook(is_default);
}

void ButtonWidget::SetDefaultLook(bool on) {
  // The type is tested first, so default_look_ stays untouched for check boxes and radio buttons.
  if (type_ != ButtonType::Push || std::exchange(default_look_, on) == on) return;
  GetBorderSkin().SetSkin(on ? "Push Default Button Skin" : "Push Button Skin");
  InvalidateAll();
}

void ButtonWidget::SetArrow(ArrowDirection direction) {
  arrow_ = direction;
  GetForegroundSkin().SetSkin(kArrowElements[static_cast<size_t>(direction)]);
}

// A check box flips its own value, while push and radio buttons only report the click and leave
// checked_ to others.
void ButtonWidget::Click() {
  if (!IsEnabled()) return;
  if (type_ == ButtonType::Checkbox) return Toggle();
  if (GetListener()) GetListener()->OnClick(*this);
}

void ButtonWidget::Toggle() {
  SetValue(!checked_);
  if (GetListener()) GetListener()->OnClick(*this);
  NotifyChange();
}

Status ButtonWidget::SetText(WideView text) {
  if (text != text_.GetText()) InvalidateAll();
  text_.Set(text);
  return STATUS_OK;
}

void ButtonWidget::SetValue(int value) {
  if (std::exchange(checked_, value != 0) == (value != 0)) return;
  UpdateSkinState();
  NotifyChange();
}

Size ButtonWidget::GetPreferredSize(int, int) {
  const Size text = text_.GetSize(*this);
  // A page's button is sized by its label, frame and padding as the page styles them.
  if (type_ == ButtonType::Push && IsInDocumentForm() && !Parent()) return {};
  if (type_ == ButtonType::Push)
    return {text.width + 3 * ScopedWidgetFont(*this)->GetFonts().GetFontAveCharWidth(), text.height + text.height / 3};
  // The built-in mark is 7 wide inside a frame on both sides, so a frame of 2 gives 11. Padding is
  // added only when no text stands beside the mark.
  const int mark = !UseBuiltInPainter(*this) ? kMarkSize : kBuiltInMarkSize + 2 * GetFrameWidth();
  if (text.width > 0) return {kMarkSize + kMarkGap + text.width, std::max(kMarkSize, text.height)};
  return {mark + GetPadding().Horizontal(), mark + GetPadding().Vertical()};
}

SkinStates ButtonWidget::GetSkinState() const {
  SkinStates state = Widget::GetSkinState();
  state.Set(SkinState::Selected, checked_);
  state.Set(SkinState::Pressed, LooksPressed());
  state.Set(SkinState::Hover, pointer_inside_ && IsEnabled());
  return state;
}

InputContextType ButtonWidget::GetType() const {
  if (type_ == ButtonType::Push) return InputContextType::Button;
  return type_ == ButtonType::Radio ? InputContextType::RadioButton : InputContextType::Checkbox;
}

WideView ButtonWidget::GetInputContextName() const {
  if (type_ == ButtonType::Push) return u"Button Widget";
  return type_ == ButtonType::Radio ? u"Radiobutton Widget" : u"Checkbox Widget";
}

bool ButtonWidget::OnInputAction(InputAction& action) {
  if (action.id == Action::ClickButton && type_ == ButtonType::Push) {
    // Another press while the timer runs does not restart it, so the presses end in one click.
    if (!std::exchange(pressed_by_key_, true)) StartTimer(kKeyPressMs);
    UpdateSkinState();
  } else if (action.id == Action::ClickButton) {
    Click();
  } else if (action.id == (checked_ ? Action::UncheckItem : Action::CheckItem)) {
    // Only the action that would change the state gets here: a check action on a checked box does
    // not match.
    Toggle();
  } else if (action.id == Action::FocusNextRadioWidget || action.id == Action::FocusPreviousRadioWidget) {
    // The listener's answer decides whether the action counts as handled, and OnKeyboardClick is
    // not sent for it.
    return type_ == ButtonType::Radio && GetListener() &&
           GetListener()->OnStepRadio(*this, action.id == Action::FocusNextRadioWidget);
  } else {
    return false;
  }
  // For a push button this comes before the click, which waits for the timer; for the other types
  // Click or Toggle has already run.
  if (GetListener()) GetListener()->OnKeyboardClick(*this);
  return true;
}

void ButtonWidget::OnTimer() {
  StopTimer();
  pressed_by_key_ = false;
  UpdateSkinState();
  // Comes last, so that the listener finds the key press already ended.
  Click();
}

void ButtonWidget::OnStateChanged() {
  UpdateSkinState();
  if (GetContainer()) GetContainer()->UpdateDefaultButton();
}

void ButtonWidget::UpdateSkinState() {
  constexpr SkinStates kStates = {SkinState::Disabled, SkinState::Attention, SkinState::Hover,  SkinState::Focused,
                                  SkinState::Open,     SkinState::Selected,  SkinState::Pressed};
  Widget::UpdateSkinState();
  GetForegroundSkin().SetState(GetSkinState(), kStates, hover_amount_);
}

void ButtonWidget::OnBeforePaint() {
  if (!GetBorderSkin().GetElement() || IsInDocumentForm()) return;
  const WidgetTextStyle style = GetTextStyle();
  FontAttributes font = style.font;
  font.weight =
      GetBorderSkin().GetTextBold().value_or(0) > 0 ? FontAttributes::kBoldWeight : FontAttributes::kNormalWeight;
  if (font != style.font) SetFontInfo(font, style.letter_spacing);
}

Size ButtonWidget::GetMarkSize() const {
  if (!UseBuiltInPainter(*this)) {
    const Size skin = SkinManager::Get().GetSize(type_ == ButtonType::Radio ? "Radio Button Skin" : "Checkbox Skin");
    if (!skin.IsEmpty()) return skin;
  }
  // Serves the built-in painter, and a skin whose element has no size.
  return {kMarkSize, kMarkSize};
}

/// Beside a text, the mark stands at the left, middle high, and the text follows it; the focus goes around the text.
void ButtonWidget::OnPaint(WidgetPainter& painter) {
  if (type_ == ButtonType::Push) return painter.DrawPushButton(*this);
  Rect mark = GetBounds();
  text_focus_area_.reset();
  if (!text_.GetText().empty()) {
    const Size size = GetMarkSize();
    const Size text = text_.GetSize(*this);
    // With a height of 30 and a text 15 high, text_top is 5: the text is drawn at 7 and the focus
    // area runs from 5 to 24, which leaves 2 on each side of the text.
    const int text_top = (mark.height - text.height - 5) / 2;
    mark = {0, (mark.height - size.height) / 2, size.width, size.height};
    text_.Draw(
        *this,
        {size.width + kMarkGap, text_top + 2, std::max(GetBounds().width - size.width - kMarkGap, 0), text.height},
        {painter.TextColor()});
    text_focus_area_ = Rect{size.width + 4, text_top, text.width + 4, text.height + 4};
  }
  if (type_ == ButtonType::Radio) return painter.DrawRadioButton(mark);
  painter.DrawCheckbox(mark);
}

void ButtonWidget::DrawText(PaintDevice& device, const Rect& rect, CssColor color, bool underline) {
  const Size size = text_.GetSize(*this);
  WidgetEdges padding = GetPadding();
  // Too wide a text takes half of the excess from each side: a text of 90 with 10 of padding left
  // and right, in a width of 100, keeps 5 on each side.
  if (const int excess = size.width + padding.Horizontal() - rect.width; excess > 0) {
    padding.left = std::max(padding.left - excess / 2, 0);
    padding.right = std::max(padding.right - excess / 2, 0);
  }
  // Too little height takes from the top and the bottom padding in proportion to them.
  if (const int excess = size.height + padding.Vertical() - rect.height; excess > 0 && padding.Vertical() > 0) {
    // Taken before the top changes, because both shares refer to the old sum. With 6 above, 2
    // below and an excess of 4, the top gives up 3 and the bottom 1. The test for positive padding
    // above keeps the division from meeting zero.
    const int total = padding.Vertical();
    const auto shrink = [&](int side) { return std::max(side - (side * 1000 / total) * excess / 1000, 0); };
    padding.top = shrink(padding.top);
    padding.bottom = shrink(padding.bottom);
  }
  const Rect area = padding.Inside(rect);
  text_.Draw(*this, area, {color}, GetAlignment());
  if (underline)
    device.DrawDecorationLine({text_.GetTextStart(*this, area, GetAlignment()), area.Center().y + size.height / 2},
                              size.width, 1, color);
}

void ButtonWidget::OnMouseDown(Point point, PointerButton button, int clicks) {
  NotifyMouseEvent({point, button, true, clicks});
  if (button != PointerButton::Left) return;
  if (!IsInDocumentForm() && IsTabStop()) SetFocus(FocusReason::Mouse);
  held_ = pointer_inside_ = true;
  UpdateSkinState();
}

void ButtonWidget::OnMouseUp(Point point, PointerButton button, int clicks) {
  NotifyMouseEvent({point, button, false, clicks});
  if (button != PointerButton::Left || !held_) return;
  // Ends the press before the click, so held_ is already false when the listener runs. A release
  // outside the bounds ends the press without a click.
  OnCaptureLost();
  if (GetBounds().Contains(point)) Click();
}

void ButtonWidget::OnCaptureLost() {
  held_ = false;
  SetPointerInside(pointer_inside_ && IsHovered());
  // Needed although SetPointerInside updates too: that returns early when the pointer's side is
  // the same, and held_ has changed.
  UpdateSkinState();
}

void ButtonWidget::SetPointerInside(bool inside) {
  if (std::exchange(pointer_inside_, inside) == inside) return;
  UpdateSkinState();
  if (!CorePrefs::Get().Boolean(CorePref::SpecialEffects)) return;
  hover_time_ = GetRuntimeMS();
  fade_timer_.Start(kFadeStepMs);
}

/// The look moves toward the pointer's side by the time that passed, so that a fade lasts as long on a busy device.
void ButtonWidget::FadeHover() {
  const double now = GetRuntimeMS();
  const int elapsed = static_cast<int>(std::clamp(now - hover_time_, 0.0, 100.0));
  // A tick of less than a millisecond changes nothing and keeps hover_time_, so its time counts
  // toward the next one.
  if (elapsed > 0) {
    hover_time_ = now;
    // One point for each millisecond: a full fade takes 100 ms, and a pointer that leaves at 30
    // fades back in 30 ms.
    hover_amount_ = std::clamp(hover_amount_ + (pointer_inside_ ? elapsed : -elapsed), 0, 100);
    UpdateSkinState();
  }
  // Ticks go on until the amount reaches the end for the pointer's side, 100 inside or 0 outside.
  if (pointer_inside_ ? hover_amount_ < 100 : hover_amount_ > 0) fade_timer_.Start(kFadeStepMs);
}

}  // namespace torvi
