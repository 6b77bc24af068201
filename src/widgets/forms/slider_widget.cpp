#include "widgets/forms/slider_widget.h"

#include <algorithm>
#include <cmath>

#include "foundation/numbers/double_conversion.h"
#include "prefs/input/input_action.h"
#include "widgets/painters/widget_painter.h"

namespace torvi {
namespace {

/// A drag that strays farther than this from the slider shows the value from before it again.
constexpr int kDragArea = 40;
constexpr int kTrackThickness = 4;
// The margin around the track and the knob's thickness grow by a pixel for every kMarginDivisor of the length.
constexpr int kMarginDivisor = 50;
constexpr int kLeastMargin = 2;
constexpr int kLeastKnobThickness = 6;
/// Without a step, a key moves by this part of the range.
constexpr double kKeyFraction = 0.05;

}  // namespace

SliderWidget::SliderWidget() { SetTabStop(true); }

void SliderWidget::SetLimits(const NumberLimits& limits) {
  limits_ = limits;
  InvalidateAll();
}

double SliderWidget::Snap(double value) const {
  const double minimum = limits_.minimum;
  value = std::max(std::min(value, limits_.maximum), minimum);
  const double step = limits_.step;
  if (step <= 0 || !std::isfinite(value)) return value;
  // The nearest point of the grid that lies in the range; the range's own end when none does.
  const double steps = (value - limits_.base) / step;
  double best = value;
  double best_distance = INFINITY;
  for (const double candidate : {std::round(steps), std::floor(steps), std::ceil(steps)}) {
    const double snapped = limits_.base + candidate * step;
    if (snapped < minimum || snapped > std::max(limits_.maximum, minimum)) continue;
    if (std::abs(snapped - value) < best_distance) {
      best = snapped;
      best_distance = std::abs(snapped - value);
    }
  }
  return best;
}

Rect SliderWidget::GetInnerRect() const {
  const auto margin = [](int length) { return length / kMarginDivisor + kLeastMargin; };
  return GetBounds().Inset(margin(GetRect().width), margin(GetRect().height));
}

Rect SliderWidget::GetTrackRect() const {
  const Rect inner = GetInnerRect();
  const Point middle = inner.Center();
  if (IsHorizontal()) return {inner.x, middle.y - kTrackThickness / 2, inner.width, kTrackThickness};
  return {middle.x - kTrackThickness / 2, inner.y, kTrackThickness, inner.height};
}

/// The knob is as thick as a fiftieth of the track and six more, centred on the value's point of the track, and as
/// wide across as the inner rectangle.
Rect SliderWidget::GetKnobRect() const {
  const double range = limits_.maximum - limits_.minimum;
  double fraction = range > 0 ? std::clamp((GetNumber() - limits_.minimum) / range, 0.0, 1.0) : 0.0;
  if (!std::isfinite(fraction)) fraction = 0;
  const Rect inner = GetInnerRect();
  if (IsHorizontal()) {
    const int thickness = inner.width / kMarginDivisor + kLeastKnobThickness;
    return {inner.x + static_cast<int>(inner.width * fraction + 0.5) - thickness / 2, inner.y, thickness, inner.height};
  }
  const int thickness = inner.height / kMarginDivisor + kLeastKnobThickness;
  return {inner.x, inner.y + static_cast<int>(inner.height * (1 - fraction) + 0.5) - thickness / 2, inner.width,
          thickness};
}

double SliderWidget::ValueMovedBy(double value, Point delta) const {
  const Rect track = GetTrackRect();
  const int span = IsHorizontal() ? track.width : track.height;
  if (span <= 0) return limits_.minimum;
  const int along = IsHorizontal() ? delta.x : -delta.y;
  return Snap(value + static_cast<double>(along) / span * (limits_.maximum - limits_.minimum));
}

void SliderWidget::ChangeTo(double value) {
  if (value == value_) return;
  value_ = value;
  InvalidateAll();
  NotifyChange();
}

Status SliderWidget::SetText(WideView text) {
  if (text.empty()) return STATUS_OK;
  size_t length = 0;
  const double value = UniStrToDouble(text, &length);
  if (length != text.size() || !std::isfinite(value)) return STATUS_ERROR;
  // The owner sets the limits and the value in either order, so the value waits for the next snap.
  value_ = value;
  InvalidateAll();
  return STATUS_OK;
}

void SliderWidget::OnPaint(WidgetPainter& painter) { painter.DrawSlider(*this); }

void SliderWidget::OnMouseDown(Point point, PointerButton button, int) {
  if (button != PointerButton::Left) return;
  SetFocus(FocusReason::Mouse);
  if (IsReadOnly()) return;
  if (GetKnobRect().Contains(point)) {
    drag_ = Drag{point, value_};
    InvalidateAll();
    return;
  }
  // A press elsewhere on the slider moves the value there at once.
  const Rect track = GetTrackRect();
  if (IsHorizontal() ? track.width <= 0 : track.height <= 0) return;
  const Point from_start = IsHorizontal() ? Point{point.x - track.x, 0} : Point{0, point.y - track.Bottom()};
  ChangeTo(ValueMovedBy(limits_.minimum, from_start));
}

void SliderWidget::OnMouseMove(Point point) {
  if (!drag_) return;
  if (!IsLeftButtonDown()) return OnCaptureLost();
  const double shown =
      GetBounds().Inset(-kDragArea).Contains(point) ? ValueMovedBy(value_, point - drag_->start) : value_;
  if (shown == drag_->value) return;
  drag_->value = shown;
  InvalidateAll();
  NotifyChange();
}

void SliderWidget::OnMouseUp(Point point, PointerButton button, int) {
  if (button != PointerButton::Left || !drag_) return;
  // The listener has seen the value while it was dragged.
  if (GetBounds().Inset(-kDragArea).Contains(point)) value_ = ValueMovedBy(value_, point - drag_->start);
  OnCaptureLost();
}

void SliderWidget::OnCaptureLost() {
  drag_.reset();
  InvalidateAll();
}

bool SliderWidget::OnInputAction(InputAction& action) {
  if (action.id != Action::KeyPress || drag_ || !IsEnabled() || IsReadOnly()) return false;
  const Key key = action.GetKey();
  const Key increase = IsHorizontal() ? Key::Right : Key::Up;
  const Key decrease = IsHorizontal() ? Key::Left : Key::Down;
  if (key != increase && key != decrease) return false;
  const double amount = limits_.step > 0 ? limits_.step : kKeyFraction * (limits_.maximum - limits_.minimum);
  const double value = value_ + (key == increase ? amount : -amount);
  if (value >= limits_.minimum && value <= limits_.maximum) ChangeTo(value);
  return true;
}

}  // namespace torvi
