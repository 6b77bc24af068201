#pragma once

#include <cstdint>
#include <optional>

#include "widgets/widget.h"

namespace torvi {

struct StyleScrollbarColors;

/// The colours in which a scrollbar is drawn as plain shapes.
struct ScrollbarColors {
  /// The system's.
  static ScrollbarColors Standard();
  /// Derives what the style leaves out from its base colour. None when it gives no colour at all.
  static std::optional<ScrollbarColors> FromStyle(const StyleScrollbarColors& style);

  CssColor face, arrow, shadow, dark_shadow, highlight, light, track;
};

/// A widget that takes the CSS scrollbar colours, where the preferences allow them.
class ScrollbarColoredWidget : public Widget {
 public:
  void SetScrollbarColors(const StyleScrollbarColors& colors) { colors_ = ScrollbarColors::FromStyle(colors); }
  ScrollbarColors GetColors() const { return IsStyled() ? *colors_ : ScrollbarColors::Standard(); }
  bool IsStyled() const override;

 private:
  std::optional<ScrollbarColors> colors_;
};

/// A scrollbar: a value between two limits, with arrows, a track and a knob.
class ScrollbarWidget : public ScrollbarColoredWidget {
 public:
  explicit ScrollbarWidget(bool horizontal);

  bool IsHorizontal() const { return horizontal_; }
  int GetThickness() const;
  void SetLimit(int minimum, int maximum, int visible);
  void SetSteps(int small_step, int big_step);
  void SmoothScrollTo(int value);
  void SetValue(int value) override { MoveTo(value, false); }
  int GetValue() const override { return value_; }
  /// Scrolls as the user would; returns whether the value changes.
  bool ScrollBy(int delta, bool smooth = false);
  bool CanScroll() const { return maximum_ > minimum_ && IsEnabled(); }
  bool CanScrollTowards(ArrowDirection direction) const;
  /// Scrolls by `delta` small steps.
  bool OnMouseWheel(int delta, bool vertical) override;

  InputContextType GetType() const override { return InputContextType::Scrollbar; }

 private:
  enum class Part { None, BackArrow, BackPage, Knob, ForwardPage, ForwardArrow };

  void OnPaint(WidgetPainter& painter) override;
  void OnMouseMove(Point point) override;
  void OnMouseLeave() override;
  void OnMouseDown(Point point, PointerButton button, int clicks) override;
  void OnMouseUp(Point, PointerButton, int) override { OnCaptureLost(); }
  void OnCaptureLost() override;
  void OnTimer() override;

  int Along(Point point) const { return horizontal_ ? point.x : point.y; }
  int Length() const { return horizontal_ ? GetRect().width : GetRect().height; }
  Rect Span(int start, int length) const;
  int ArrowLength() const;
  Rect KnobRect() const;
  Part PartAt(Point point) const;
  int Clamp(int64_t value) const;
  bool MoveTo(int64_t value, bool by_user);
  void StepPressedPart();
  void DragKnob(Point point);
  void Glide();

  bool horizontal_;
  int minimum_ = 0;
  int maximum_ = 0;
  int visible_amount_ = 0;
  int value_ = 0;
  int small_step_ = 10;
  int big_step_ = 50;
  Part pressed_ = Part::None;
  Part hovered_ = Part::None;
  Point pointer_;
  int value_at_press_ = 0;
  int drag_offset_ = 0;
  int glide_goal_ = 0;
  int glide_step_ = 0;
  /// When the last step of the glide began, in runtime milliseconds; none before its first.
  std::optional<double> glide_step_start_;
  Timer glide_timer_{[this] { Glide(); }};
};

/// What a resize corner resizes.
class ResizeCornerOwner {
 public:
  /// Where the view that holds the corner lies in what is resized.
  virtual Point GetViewOffset() const = 0;
  virtual void ResizeTo(Size size) = 0;

 protected:
  ~ResizeCornerOwner() = default;
};

/// The square between two scrollbars. While active, dragging it resizes its owner.
class ResizeCorner : public ScrollbarColoredWidget {
 public:
  void SetOwner(ResizeCornerOwner* owner) { owner_ = owner; }
  void SetActive(bool active);
  bool IsActive() const { return active_; }

 private:
  void OnPaint(WidgetPainter& painter) override;
  void OnMouseDown(Point point, PointerButton button, int clicks) override;
  void OnMouseMove(Point point) override;
  void OnMouseUp(Point, PointerButton, int) override { dragging_ = false; }
  void OnCaptureLost() override { dragging_ = false; }
  CursorShape GetCursor(Point) const override { return active_ ? CursorShape::ResizeNorthWest : CursorShape::Arrow; }

  ResizeCornerOwner* owner_ = nullptr;
  Point press_;
  bool dragging_ = false;
  bool active_ = false;
};

}  // namespace torvi
