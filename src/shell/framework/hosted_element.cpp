#include "shell/framework/hosted_element.h"

#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"

namespace torvi {
namespace {

namespace theme = platform::theme;

constexpr uint8_t kFullOpacity = 255;
constexpr uint8_t kDisabledOpacity = 90;
constexpr platform::Color kPressedHighlight = theme::kChromeText.WithAlpha(40);

/// Calls a copy, since the listener may destroy the element.
void Notify(std::function<void()> listener) {
  if (listener) listener();
}

}  // namespace

HostedElement::HostedElement(std::u16string_view name, SkinImageSet images, Fit fit)
    : images_(std::move(images)), fit_(fit) {
  Window::SetText(name);
}

void HostedElement::SetImageSet(SkinImageSet images) {
  images_ = std::move(images);
  RequestLayout();
  Invalidate();
}

void HostedElement::SetBackground(platform::Color color) {
  background_ = color;
  Invalidate();
}

ElementState HostedElement::GetState() const {
  if (!IsEnabled()) return ElementState::Disable;
  const bool shows_focus = IsFocusable() && HasFocus() && platform::WindowManager::Get().IsKeypadInUse();
  return pressed_ || shows_focus ? ElementState::Press : resting_state_;
}

void HostedElement::SetState(ElementState state) {
  SetEnabled(state != ElementState::Disable);
  if (state != ElementState::Disable && std::exchange(resting_state_, state) != state) Invalidate();
}

void HostedElement::SetPreferredSize(Size size) {
  if (std::exchange(preferred_size_, size) != size) RequestLayout();
}

Size HostedElement::PreferredSize() const {
  return preferred_size_.value_or(images_.GetImage(ElementState::Enable).GetSize());
}

void HostedElement::OnPaint(const platform::DeviceContext& context) {
  if (background_) context.Fill(ClientRect(), *background_);
  const ElementState state = GetState();
  const platform::Picture& own = images_.GetImage(state);
  if (!own && state == ElementState::Press)
    context.FillRounded(ClientRect().Inset(theme::Units(1)), theme::CornerRadius(), kPressedHighlight);

  const platform::Picture& picture = own ? own : images_.GetImage(ElementState::Enable);
  const auto target = context.Faded(!own && state == ElementState::Disable ? kDisabledOpacity : kFullOpacity);
  fit_ == Fit::Stretch ? target.DrawPicture(picture, ClientRect()) : target.DrawIcon(picture, ClientRect());
}

// Backgrounds and spacers, to which nobody listens, never look pressed.
void HostedElement::SetPressed(bool pressed) {
  pressed &= events.on_click || events.on_press;
  if (std::exchange(pressed_, pressed) != pressed) Invalidate();
}

void HostedElement::OnPointerDown(Point) {
  SetPressed(true);
  Notify(events.on_press);
}

void HostedElement::OnPointerMove(Point point) { SetPressed(ClientRect().Contains(point)); }

void HostedElement::OnPointerUp(Point point) {
  SetPressed(false);
  if (ClientRect().Contains(point)) Notify(events.on_click);
}

bool HostedElement::OnKeyDown(const platform::KeyEvent& event) {
  if (event.key != platform::VirtualKey::Return || !HasFocus()) return false;
  const platform::WindowRef alive(this);
  Notify(events.on_press);
  if (alive) Notify(events.on_click);
  return true;
}

void HostedElement::OnFocusChanged(bool gained, platform::Window*) {
  if (events.on_focus_change) events.on_focus_change(gained);
}

CaptionedElement::CaptionedElement(std::u16string_view name, SkinImageSet images, std::function<void()> on_click)
    : HostedElement(name, std::move(images)) {
  SetFocusable(true);
  events.on_click = std::move(on_click);
}

void CaptionedElement::SetCaption(std::u16string_view caption) {
  caption_ = caption;
  Invalidate();
}

void CaptionedElement::OnPaint(const platform::DeviceContext& context) {
  HostedElement::OnPaint(context);
  context.Faded(IsEnabled() ? kFullOpacity : kDisabledOpacity)
      .DrawText(caption_, ClientRect(), {{theme::Units(11), true}, theme::kChromeText, platform::TextAlign::Center});
}

}  // namespace torvi
