#include "platform/controls/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/services/device_clock.h"
#include "platform/windows/theme.h"

namespace torvi::platform {
namespace {

constexpr int kCoastStepMs = 16;
constexpr float kCoastFriction = 0.95f;
constexpr float kSlowestCoast = 0.08f;
/// A pen that rested this long before it came up does not flick.
constexpr int kRestMs = 80;

}  // namespace

int ScrollView::MaxOffset() const { return std::max(content_height_ - Height(), 0); }

void ScrollView::ScrollTo(int offset) {
  offset = std::clamp(offset, 0, MaxOffset());
  if (std::exchange(offset_, offset) == offset) return;
  Invalidate();
  OnScrolled();
}

void ScrollView::Reveal(int top, int bottom) { ScrollTo(std::min(top, std::max(offset_, bottom - Height()))); }

void ScrollView::SetContentHeight(int height) {
  if (std::exchange(content_height_, height) != height) Invalidate();
  ScrollTo(offset_);
}

void ScrollView::OnPaintOverlay(const DeviceContext& context) {
  if (MaxOffset() == 0) return;
  const int thickness = theme::Units(2.5f);
  const Rect track = ClientRect().Inset(theme::Units(1.5f), theme::Units(3));
  const int length = std::max(static_cast<int>(int64_t{track.height} * Height() / content_height_), theme::Units(14));
  const int top = track.y + static_cast<int>(int64_t{track.height - length} * offset_ / MaxOffset());
  context.FillRounded({track.Right() - thickness, top, thickness, length}, thickness, theme::kMutedText.WithAlpha(140));
}

void ScrollView::OnPointerDown(Point point) {
  dragging_ = coast_timer_.Stop() != 0;
  last_y_ = point.y;
  last_move_ms_ = GetClock().TickMs();
  velocity_ = 0;
}

void ScrollView::OnPointerMove(Point point) {
  dragging_ |= MaxOffset() > 0 && std::abs(point.y - last_y_) > theme::TapSlop();
  if (!dragging_) return;
  const int distance = std::exchange(last_y_, point.y) - point.y;
  const int64_t now = GetClock().TickMs();
  const int64_t elapsed = std::max<int64_t>(now - std::exchange(last_move_ms_, now), kCoastStepMs / 2);
  velocity_ = (velocity_ + static_cast<float>(distance) / elapsed) / 2;
  ScrollTo(offset_ + distance);
}

void ScrollView::OnPointerUp(Point) {
  if (std::exchange(dragging_, false) && GetClock().TickMs() - last_move_ms_ < kRestMs &&
      std::abs(velocity_) > kSlowestCoast)
    coast_timer_.StartRepeating(kCoastStepMs);
}

void ScrollView::Coast() {
  const int before = offset_;
  ScrollTo(offset_ + static_cast<int>(std::lround(velocity_ * kCoastStepMs)));
  velocity_ *= kCoastFriction;
  if (offset_ == before || std::abs(velocity_) < kSlowestCoast) coast_timer_.Stop();
}

bool ScrollView::OnWheel(Point, int steps) {
  ScrollTo(offset_ + steps * theme::RowHeight());
  return MaxOffset() > 0;
}

}  // namespace torvi::platform
