/*
 * Implements controls that are pressed by pointer or key, and paints push buttons and check boxes.
 * Pointer events set the pressed state, which the paint methods read, and a release inside the
 * control or an activating key leads to OnClick. That is the one path to the `on_click` handler,
 * and CheckBox overrides it to change its state first. Sizes come from the theme, and the
 * preferred sizes use the same helpers as the painting, so the two must be changed together.
 */
#include "platform/controls/buttons.h"

#include <algorithm>

#include "platform/controls/symbols.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"

namespace torvi::platform {
namespace {

int BoxSide() { return theme::Units(16); }
int BoxTextLeft() { return BoxSide() + theme::Gap(); }
int ButtonIconSide() { return theme::Units(16); }
// Includes the gap between icon and text, and is 0 without an icon, so the layout sums work in
// both cases.
int ButtonIconRoom(const Picture& icon) { return icon ? ButtonIconSide() + theme::Units(4) : 0; }

}  // namespace

void Pressable::OnClick() {
  // Runs a copy, so a handler may replace `on_click` without destroying the function that is still
  // running.
  if (const auto action = on_click) action();
}

bool Pressable::ShowsFocus() const { return HasFocus() && WindowManager::Get().IsKeypadInUse(); }

void Pressable::OnPointerUp(Point point) {
  // The pressed look is dropped before the handler runs, and no member is touched after OnClick. A
  // release outside the control ends the press without a click.
  SetPressed(false);
  if (ClientRect().Contains(point)) OnClick();
}

bool Pressable::OnKeyDown(const KeyEvent& event) {
  const bool activates =
      event.key == VirtualKey::Space || (event.key == VirtualKey::Return && keys_ == ActivationKeys::SpaceAndReturn);
  // Reports an unused key as unhandled; for a SpaceOnly control that includes Return.
  if (!activates) return false;
  OnClick();
  return true;
}

void Pressable::SetPressed(bool pressed) {
  // Repaints on a real change only, since each pointer move during a press comes through here.
  if (std::exchange(pressed_, pressed) != pressed) Invalidate();
}

Button::Button(std::u16string_view text, Style style, std::function<void()> action) : style_(style) {
  Window::SetText(text);
  on_click = std::move(action);
}

int Button::PreferredWidth() const {
  return ButtonIconRoom(icon_) + theme::BoldFont().Width(Text()) + 2 * theme::Margin();
}

int Button::PreferredHeight(int) const { return theme::ControlHeight(); }

void Button::SetFace(Face face) {
  face_ = std::move(face);
  Invalidate();
}

void Button::SetIcon(Picture icon, Picture pressed) {
  icon_ = std::move(icon);
  pressed_icon_ = std::move(pressed);
  Invalidate();
}

void Button::PaintContent(const DeviceContext& context, Color ink) const {
  const Rect area = ClientRect().Inset(theme::Units(2), 0);
  if (!icon_) return context.DrawText(Text(), area, {theme::BoldFont(), ink, TextAlign::Center});
  // Text wider than the space left by the icon is cut to that space. With an area 100 wide from x
  // = 0, 20 for the icon and a text of 50, `left` is (100 - 20 - 50) / 2 = 15 and the text starts
  // at 35.
  const int text_width = std::min(theme::BoldFont().Width(Text()), area.width - ButtonIconRoom(icon_));
  const int left = area.x + std::max((area.width - ButtonIconRoom(icon_) - text_width) / 2, 0);
  context.DrawIcon(IsPressed() && pressed_icon_ ? pressed_icon_ : icon_, {left, 0, ButtonIconSide(), Height()});
  const int text_left = left + ButtonIconRoom(icon_);
  context.DrawText(Text(), Rect::FromEdges(text_left, 0, area.Right(), Height()),
                   {theme::BoldFont(), ink, TextAlign::Left});
}

void Button::OnPaint(const DeviceContext& context) {
  // A face without a normal picture counts as none, and one without a pressed picture shows the
  // normal one while held down.
  if (face_.normal) {
    context.DrawPicture(IsPressed() && face_.pressed ? face_.pressed : face_.normal, ClientRect());
    if (ShowsFocus()) context.FrameRounded(ClientRect(), theme::CornerRadius(), theme::Units(1.5f), theme::kAccent);
    return PaintContent(context, IsEnabled() ? face_.ink.value_or(theme::kText) : theme::kDisabledText);
  }
  // A disabled primary button is painted with the plain face.
  const bool is_primary = style_ == Style::Primary && IsEnabled();
  const Color face = is_primary ? (IsPressed() ? theme::kAccentPressed : theme::kAccent)
                                : (IsPressed() ? theme::kPressed : theme::kSubtleSurface);
  Color ink = is_primary ? theme::kSurface : style_ == Style::Critical ? theme::kCritical : theme::kText;
  // Comes last so that it overrides the critical colour as well.
  if (!IsEnabled()) ink = theme::kDisabledText;

  context.FillRounded(ClientRect(), theme::CornerRadius(), face);
  // The focus frame replaces the thin outline. On a primary button it takes another colour,
  // because an accent frame would vanish against the accent fill.
  if (ShowsFocus()) {
    context.FrameRounded(ClientRect(), theme::CornerRadius(), theme::Units(1.5f),
                         is_primary ? theme::kChrome : theme::kAccent);
  } else if (!is_primary) {
    context.FrameRounded(ClientRect(), theme::CornerRadius(), theme::Units(0.5f), theme::kPressed);
  }
  PaintContent(context, ink);
}

CheckBox::CheckBox(std::u16string_view text, bool checked) : Pressable(ActivationKeys::SpaceOnly), checked_(checked) {
  Window::SetText(text);
}

void CheckBox::SetChecked(bool checked) {
  // Does not run `on_click`, so a handler may call this without being entered again.
  checked_ = checked;
  Invalidate();
}

int CheckBox::PreferredWidth() const { return BoxTextLeft() + theme::BodyFont().Width(Text()); }

int CheckBox::PreferredHeight(int width) const {
  const UiFont font = theme::BodyFont();
  // The label wraps in the width left beside the box: three lines of height 18 ask for 54, but
  // never less than 24 theme units.
  return std::max(static_cast<int>(font.Wrap(Text(), width - BoxTextLeft()).size()) * font.LineHeight(),
                  theme::Units(24));
}

void CheckBox::OnClick() {
  // The state changes before the handler runs, so the handler reads the new value from IsChecked.
  SetChecked(!checked_);
  Pressable::OnClick();
}

void CheckBox::OnPaint(const DeviceContext& enabled_context) {
  // The whole control is faded when disabled, so the colours below need no disabled variants.
  const DeviceContext context = enabled_context.Faded(IsEnabled() ? theme::kOpaque : theme::kDisabledBoxOpacity);
  const Rect box{0, (Height() - BoxSide()) / 2, BoxSide(), BoxSide()};
  const int radius = theme::Units(3);
  if (checked_) {
    context.FillRounded(box, radius, IsPressed() ? theme::kAccentPressed : theme::kAccent);
    DrawSymbol(context, Symbol::Check, box.Center(), theme::kSurface);
  } else {
    context.FillRounded(box, radius, IsPressed() ? theme::kPressed : theme::kSurface);
    context.FrameRounded(box, radius, theme::Units(1), theme::kMutedText);
  }
  const UiFont font = theme::BodyFont();
  // The same wrapping width as in PreferredHeight, so the line count matches the height asked for
  // when the control gets that width.
  const int width = Width() - BoxTextLeft();
  const int height = static_cast<int>(font.Wrap(Text(), width).size()) * font.LineHeight();
  context.DrawText(Text(), {BoxTextLeft(), (Height() - height) / 2, width, height},
                   {font, ShowsFocus() ? theme::kAccent : theme::kText, TextAlign::Left, true});
}

}  // namespace torvi::platform
