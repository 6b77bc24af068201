#pragma once

#include "layout/boxes/vertical_box.h"

namespace torvi {

/// A box with position absolute or fixed. Its container only notes where it would have been; PositionedLayout lays it
/// out once the flow has settled.
class AbsolutePositionedBox final : public VerticalBox {
 public:
  AbsolutePositionedBox(HtmlElement& element, StyleRef style, std::unique_ptr<LayoutContent> content);

  /// The top of the margin box, and its left edge or, in right-to-left flow, its right.
  void SetStaticPosition(Point position) { static_position_ = position; }
  void MoveStaticPosition(Point offset) { static_position_ += offset; }
  Point static_position() const { return static_position_; }

  /// Sizes and places the box. `block` is its containing block in the coordinates of LayoutParent().
  /// Lengths in pixels along the line are multiplied by `squeeze_percent`.
  void LayoutIn(LayoutContext& context, const Rect& block, bool block_is_rtl, int squeeze_percent);

 private:
  Point static_position_;
};

}  // namespace torvi
