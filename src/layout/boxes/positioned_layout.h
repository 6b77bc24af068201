#pragma once

#include "platform/geometry.h"

namespace torvi {

class AbsolutePositionedBox;
class LayoutBox;
class StackingContext;
class VerticalBox;
struct LayoutContext;

/// The step after the flow has been laid out: lays out the absolutely positioned boxes, outermost first, and fills
/// the stacking contexts. It visits only the boxes that hold such boxes.
class PositionedLayout {
 public:
  /// `viewport` is the initial containing block; fixed boxes are placed against `seen`, the part of the document
  /// that the view shows.
  PositionedLayout(LayoutContext& context, Size viewport, Size seen, int squeeze_percent)
      : context_(context), viewport_(viewport), seen_(seen), squeeze_percent_(squeeze_percent) {}
  PositionedLayout(LayoutContext& context, Size viewport, int squeeze_percent)
      : PositionedLayout(context, viewport, viewport, squeeze_percent) {}

  void Run(VerticalBox& root);

  /// Around the positioned boxes that the view scrolls over.
  const Rect& extent() const { return extent_; }
  /// The width that the boxes with a left offset and a width in pixels need from the document's left edge.
  int minimum_width() const { return minimum_width_; }
  /// Whether any fixed box was placed, against `seen`.
  bool placed_fixed() const { return placed_fixed_; }

 private:
  /// `positioned` is the nearest positioned ancestor, or null.
  void Visit(LayoutBox& box, StackingContext& stacking_context, const LayoutBox* positioned);
  void Place(AbsolutePositionedBox& box, const LayoutBox* positioned);
  void AddToScrollableArea(const AbsolutePositionedBox& box);

  LayoutContext& context_;
  Size viewport_;
  Size seen_;
  int squeeze_percent_;
  Rect extent_;
  int minimum_width_ = 0;
  bool placed_fixed_ = false;
};

}  // namespace torvi
