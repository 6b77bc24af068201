#pragma once

#include <optional>

#include "widgets/values/number_stepping.h"
#include "widgets/widget.h"

namespace torvi {

/// The widget of a range input. It is vertical, with the maximum at the top, when it is taller than wide.
class SliderWidget : public Widget {
 public:
  SliderWidget();

  void SetLimits(const NumberLimits& limits);
  const NumberLimits& GetLimits() const { return limits_; }
  /// During a drag, the value under the knob.
  double GetNumber() const { return drag_ ? drag_->value : value_; }
  bool IsHorizontal() const { return GetRect().width >= GetRect().height; }
  bool IsDragging() const { return drag_.has_value(); }
  /// The bounds less a margin of a fiftieth and two pixels on each side.
  Rect GetInnerRect() const;
  /// The line along which the middle of the knob moves, the length of the inner rectangle.
  Rect GetTrackRect() const;
  Rect GetKnobRect() const;

  Status SetText(WideView text) override;
  WideString GetText() const override { return FormatNumber(GetNumber()); }
  Size GetPreferredSize(int = 0, int = 0) override { return {160, 20}; }
  bool OnInputAction(InputAction& action) override;

 private:
  struct Drag {
    Point start;
    double value;
  };

  void OnPaint(WidgetPainter& painter) override;
  void OnMouseDown(Point point, PointerButton button, int clicks) override;
  void OnMouseMove(Point point) override;
  void OnMouseUp(Point point, PointerButton button, int clicks) override;
  void OnCaptureLost() override;
  /// The bounds less a margin that grows with the widget, within which the knob travels.
  double Snap(double value) const;
  double ValueMovedBy(double value, Point delta) const;
  void ChangeTo(double value);

  NumberLimits limits_{0, 100};
  double value_ = 50;
  std::optional<Drag> drag_;
};

}  // namespace torvi
