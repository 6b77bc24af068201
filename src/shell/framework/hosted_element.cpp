/*
 * Paints skin pictures through an overlay object and turns pen and key input into calls to the
 * owner's listeners. Input and setters change flags and ask for a repaint; the paint then derives
 * the state from those flags, picks a picture and drawing mode, and renders. The fitted bitmap is
 * kept in the overlay object and made again only when the source pixels, the area or the blank
 * highlight change. Press and click listeners may destroy the element, so the input methods finish
 * their own work before the last call out.
 */
#include "shell/framework/hosted_element.h"

#include <algorithm>
#include <cmath>

#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "shell/framework/overlay_drawing.h"

namespace torvi {
namespace {

namespace theme = platform::theme;

constexpr uint8_t kFullOpacity = 255;
constexpr uint8_t kDisabledOpacity = 90;

/// Calls a copy, since the listener may destroy the element.
void Notify(std::function<void()> listener) {
  if (listener) listener();
}

/// A bitmap of `area`'s size that shows the picture as `fit` says, and is transparent elsewhere. A centred picture
/// that is larger than the area is shrunk in proportion.
ZupoBitmap FitPicture(const platform::Picture& picture, Size area, HostedElement::Fit fit) {
  ZupoBitmap bitmap(area, 0);
  const ZupoPixels pixels = bitmap.Pixels();
  if (!pixels.data || !picture) return bitmap;
  Rect place = Rect::At({}, area);
  if (fit == HostedElement::Fit::Center) {
    const Size own = picture.GetSize();
    // The cap of 1 keeps small pictures at their own size. A picture of 40 by 20 in an area of 20
    // by 20 gets the scale 0.5, becomes 20 by 10 and is placed at (0, 5).
    const float scale = std::min({1.0f, static_cast<float>(area.width) / static_cast<float>(own.width),
                                  static_cast<float>(area.height) / static_cast<float>(own.height)});
    const Size size{static_cast<int>(std::lround(static_cast<float>(own.width) * scale)),
                    static_cast<int>(std::lround(static_cast<float>(own.height) * scale))};
    place = Rect::At({(area.width - size.width) / 2, (area.height - size.height) / 2}, size);
  }
  // Under `Stretch`, `place` is still the whole area. Scaling comes before the change to straight
  // alpha, so it works on the picture's premultiplied pixels.
  const ZupoBitmap fitted = ToOverlayBitmap(picture.Scaled(place.GetSize()));
  if (!fitted) return bitmap;
  const ZupoPixels from = fitted.Pixels();
  for (int y = 0; y < place.height; ++y)
    std::copy_n(from.Row<const uint32_t>(y), place.width, pixels.Row<uint32_t>(place.y + y) + place.x);
  return bitmap;
}

}  // namespace

HostedElement::HostedElement(std::u16string_view name, SkinImageSet images, Fit fit)
    : images_(std::move(images)), window_object_(ZupoWindowObject::Kind::Image, name), fit_(fit) {
  Window::SetText(name);
}

void HostedElement::SetImageSet(SkinImageSet images) {
  images_ = std::move(images);
  // `shown_` knows a picture by the address of its pixels, and a new picture may lie where a
  // released one did. Clearing it makes the next paint fit the picture again.
  shown_ = {};
  // Without a preferred size, the size asked for comes from the `Enable` picture, which may have
  // changed.
  RequestLayout();
  Invalidate();
}

void HostedElement::SetBackground(platform::Color color) {
  background_ = color;
  Invalidate();
}

ElementState HostedElement::GetState() const {
  if (!IsEnabled()) return ElementState::Disable;
  // Focus looks like a press only while the keypad is in use, so an element focused with the pen
  // is not left highlighted.
  const bool shows_focus = IsFocusable() && HasFocus() && platform::WindowManager::Get().IsKeypadInUse();
  return pressed_ || shows_focus ? ElementState::Press : resting_state_;
}

void HostedElement::SetState(ElementState state) {
  SetEnabled(state != ElementState::Disable);
  // `Disable` is not stored as the resting state, so enabling the element again with `SetEnabled`
  // brings back the look it had at rest.
  if (state != ElementState::Disable && std::exchange(resting_state_, state) != state) Invalidate();
}

void HostedElement::SetPreferredSize(Size size) {
  if (std::exchange(preferred_size_, size) != size) RequestLayout();
}

Size HostedElement::PreferredSize() const {
  return preferred_size_.value_or(images_.GetImage(ElementState::Enable).GetSize());
}

void HostedElement::ShowStatePicture() {
  using Mode = ZupoWindowObject::DrawMode;
  const ElementState state = GetState();
  const platform::Picture* picture = &images_.GetImage(state);
  Mode mode = Mode::Normal;
  if (!*picture && (state == ElementState::Disable || state == ElementState::Press)) {
    picture = &images_.GetImage(ElementState::Enable);
    mode = state == ElementState::Disable ? Mode::Disabled : Mode::Pressed;
  }
  // Set before the early return below, because two states may share the same pixels and differ
  // only in mode, as when a pressed element borrows the `Enable` picture.
  window_object_.SetDrawMode(mode);
  // A pressed element without any picture still lights up, over pixels that show nothing.
  const bool lights_blank = !*picture && mode == Mode::Pressed;
  const ShownPicture wanted{*picture ? picture->Row(0) : nullptr, ClientRect().GetSize(), lights_blank};
  // Repaints with the same picture, area and highlight stop here and keep the bitmap that was
  // already fitted.
  if (std::exchange(shown_, wanted) == wanted) return;
  window_object_.SetImage(*picture || lights_blank ? FitPicture(*picture, wanted.area, fit_) : ZupoBitmap());
}

void HostedElement::OnPaint(const platform::DeviceContext& context) {
  if (background_) context.Fill(ClientRect(), *background_);
  ShowStatePicture();
  RenderOverlay(window_object_, context);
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

// Sliding off the element drops the pressed look and sliding back restores it, without a second
// `on_press`.
void HostedElement::OnPointerMove(Point point) { SetPressed(ClientRect().Contains(point)); }

void HostedElement::OnPointerUp(Point point) {
  SetPressed(false);
  // Comes last, since the element may be gone when the listener returns. A pen lifted outside the
  // element cancels the click.
  if (ClientRect().Contains(point)) Notify(events.on_click);
}

bool HostedElement::OnKeyDown(const platform::KeyEvent& event) {
  if (event.key != platform::VirtualKey::Return || !HasFocus()) return false;
  // The `on_press` listener may destroy the element, and `events` must not be read after that.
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
  // The caption is drawn after the picture and faded separately, because the disabled picture or
  // drawing mode does not reach it. 90 of 255 is about 35 percent.
  context.Faded(IsEnabled() ? kFullOpacity : kDisabledOpacity)
      .DrawText(caption_, ClientRect(), {{theme::Units(11), true}, theme::kChromeText, platform::TextAlign::Center});
}

}  // namespace torvi
