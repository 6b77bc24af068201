/*
 * Shows one widget in a framed window beside an anchor widget. The constructor builds the window
 * hidden and hands the content to its container. A placing call then works out a rectangle in
 * screen pixels, sizes the window by it and converts the room back into the content's units.
 * Closing hides the window and leaves the final callback to a timer.
 */
#include "widgets/popup_widget_window.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "display/views/content_view_window.h"
#include "display/views/display_screen.h"

namespace torvi {
namespace {

constexpr int kMinimumHeight = 40;
constexpr CssColor kFrameColor = CssColor::FromRgb(0x9F958C);

// Follows the whole chain without a check, so CanOpenAt must hold for the widget first.
DisplayWindow& WindowOf(const Widget& widget) {
  return widget.GetDevice()->GetViews().GetView()->GetWindow()->GetDisplayWindow();
}

/// The part of the screen in which the user sees the window.
Rect AvailableArea(DisplayWindow& window) {
  const Rect screen = window.Screen()->Bounds();
  if (window.GetType() == DisplayWindowType::Popup) return screen;
  const Rect seen = window.GetPlatformView() ? window.GetPlatformView()->VisibleRect() : window.View().Bounds();
  const Rect area = seen.Offset(window.View().ToScreen({})).Intersection(screen);
  // A window wholly off the screen leaves no area to place in, so the screen itself serves.
  return area.IsEmpty() ? screen : area;
}

}  // namespace

// content_ is bound before ownership passes to the container's root; the widget itself does not
// move, so the reference stays good.
PopupWidgetWindow::PopupWidgetWindow(Widget& anchor, std::unique_ptr<Widget> content, int scale,
                                     std::function<void()> closed)
    : anchor_(anchor),
      window_(DisplayWindowType::Popup, WindowOf(anchor)),
      container_(window_, {}),
      content_(*content),
      scale_(std::max(scale, 1)),
      close_timer_(std::move(closed)) {
  window_.Show(false);
  window_.SetListener(this);
  container_.SetBackground(kFrameColor);
  container_.SetParentInputContext(&anchor);
  container_.Device().SetScale(scale_);
  container_.Root().AddChild(std::move(content));
  const WidgetTextStyle style = anchor.GetTextStyle();
  content_.SetFontInfo(style.font, style.letter_spacing);
}

// Members are destroyed after this body, so window events during their teardown no longer reach
// this object.
PopupWidgetWindow::~PopupWidgetWindow() { window_.SetListener(nullptr); }

bool PopupWidgetWindow::CanOpenAt(const Widget& anchor) {
  const PaintDevice* const device = anchor.GetDevice();
  return device && device->GetViews().GetViewWindow() && WindowOf(anchor).Screen();
}

void PopupWidgetWindow::SetFrame(CssColor color, int width) {
  container_.SetBackground(color);
  frame_width_ = width;
}

void PopupWidgetWindow::Place(Size content_size) {
  // Rounds up so that converting back loses no unit: content 101 wide in a frame of 1 at 150
  // percent needs 154.5, gets 155 pixels, and PlaceInPixels turns those into 103 units, 101 of
  // them inside the frame.
  const auto to_pixels = [this](int length) {
    return static_cast<int>((int64_t{length + 2 * frame_width_} * scale_ + 99) / 100);
  };
  PlaceInPixels({to_pixels(content_size.width), to_pixels(content_size.height)});
}

void PopupWidgetWindow::PlaceInPixels(Size size) {
  if (closing_ || !CanOpenAt(anchor_)) return;
  PaintDevice& device = container_.Device();
  // SetScale only stores its value; here it reaches the device.
  device.SetScale(scale_);
  const Rect rect =
      ComputePopupRect(anchor_.ToScreen(anchor_.GetBounds()), size, AvailableArea(WindowOf(anchor_)), false);
  window_.SetPosition(rect.Origin());
  window_.SetSize(rect.GetSize());
  container_.SetSize(rect.GetSize());
  const Rect inside{0, 0, rect.width * 100 / scale_, rect.height * 100 / scale_};
  content_.SetRect(inside.Inset(frame_width_));
  window_.Show(true);
}

Size PopupWidgetWindow::GetScreenSize() const {
  const DisplayScreen* const screen = CanOpenAt(anchor_) ? WindowOf(anchor_).Screen() : nullptr;
  return screen ? screen->Bounds().GetSize() : Size();
}

Point PopupWidgetWindow::ContentPointOf(Point anchor_point) {
  const Point in_window = anchor_.ToScreen(Rect::At(anchor_point, {1, 1})).Origin() - GetScreenRect().Origin();
  const PaintDevice* const device = content_.GetDevice();
  // Uses the scale now drawn with, as scale_ may hold one not yet placed. At 150, 30 pixels from
  // the window's corner are 20 units, or 19 within a frame of 1.
  const int scale = std::max(device ? device->GetScale() : 100, 1);
  return Point{in_window.x * 100 / scale, in_window.y * 100 / scale} - content_.GetRect().Origin();
}

void PopupWidgetWindow::Close() {
  // Later calls return here, so the timer is started once.
  if (std::exchange(closing_, true)) return;
  window_.Show(false);
  close_timer_.Start(0);
}

void PopupWidgetWindow::OnActivate(bool active) {
  if (!active) anchor_.ClosePopup();
}

Rect ComputePopupRect(const Rect& anchor, Size size, const Rect& area, bool fit) {
  Rect rect{anchor.x, anchor.Bottom(), size.width, size.height};
  if (fit || rect.Bottom() > area.Bottom()) {
    const int below = area.Bottom() - anchor.Bottom();
    if (anchor.y - area.y > below) {
      // Above, where the room is, shrunk to what there is of it but never below a height that can be used.
      rect.y = anchor.y - rect.height;
      if (rect.y < area.y) {
        // With 30 pixels above and 10 below, a popup taller than 30 gets 40 at the area's top and
        // covers the anchor's first 10 pixels.
        rect.height = std::min(std::max(anchor.y - area.y, kMinimumHeight), area.height);
        rect.y = area.y;
      }
    } else {
      rect.height = below;
    }
  }
  // A popup wider than the area is narrowed to it: what ran past the right edge, a list's scroll bar and the ends of
  // its rows, could be neither seen nor reached. A list then shows the whole of its focused row by scrolling it.
  rect.width = std::min(rect.width, std::max(area.width, 0));
  // The left edge is applied last and so wins. In an area from 0 to 800, a popup 200 wide at 700
  // moves to 600.
  rect.x = std::max(std::min(rect.x, area.Right() - rect.width), area.x);
  return rect;
}

}  // namespace torvi
