#include "layout/boxes/absolute_positioned_box.h"

#include <algorithm>

#include "layout/content/layout_content.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

/// How an axis settles offsets and margins that ask for more than the containing block has.
struct OverConstrained {
  bool end_wins = false;            ///< The end offset holds and the start gives way (right to left, across).
  bool may_center_outside = false;  ///< Auto margins centre the box even when it overflows (downwards).
};

/// The offsets and margins along one axis of a containing block; absent ones are auto.
struct Axis {
  int size;
  std::optional<int> start;
  std::optional<int> end;
  std::optional<int> margin_start;
  std::optional<int> margin_end;

  bool IsStretched() const { return start && end; }
  /// What the offsets and margins leave for the border box.
  int Available() const {
    return size - start.value_or(0) - end.value_or(0) - margin_start.value_or(0) - margin_end.value_or(0);
  }

  /// Where a border box of `length` starts (CSS 2.1 §10.3.7, §10.6.4).
  int Solve(int length, OverConstrained rule) const {
    const int from_start = start.value_or(0) + margin_start.value_or(0);
    const int free = Available() - length;
    if (!IsStretched()) return start ? from_start : from_start + free;
    if (!margin_start && !margin_end && (free >= 0 || rule.may_center_outside)) return from_start + free / 2;
    if (margin_start.has_value() != margin_end.has_value()) return margin_start ? from_start : from_start + free;
    return rule.end_wins ? from_start + free : from_start;
  }
};

}  // namespace

AbsolutePositionedBox::AbsolutePositionedBox(HtmlElement& element, StyleRef style,
                                             std::unique_ptr<LayoutContent> content)
    : VerticalBox(BoxKind::AbsolutePositioned, element, std::move(style), std::move(content)) {}

void AbsolutePositionedBox::LayoutIn(LayoutContext& context, const Rect& block, bool block_is_rtl,
                                     int squeeze_percent) {
  const Sides<Length>& offset = style().offset;
  const Sides<Length>& margin = style().margin;
  const ContainingBlock containing{block.width, block.height};
  const auto squeeze = [&](int pixels) { return static_cast<int>(int64_t{pixels} * squeeze_percent / 100); };
  const bool stretches = !content()->HasOwnSize();

  Axis across{block.width, offset.left.TryResolve(block.width), offset.right.TryResolve(block.width),
              margin.left.TryResolve(block.width), margin.right.TryResolve(block.width)};
  if (offset.left.IsPixels()) across.start = squeeze(*across.start);
  if (!across.start && !across.end && LayoutParent()->style().IsRtl()) {
    across.end = block.Right() - static_position_.x;
  } else if (!across.start && !across.end) {
    across.start = static_position_.x - block.x;
  }
  int width = ComputeWidth(context, containing, across.Available(),
                           across.IsStretched() && stretches ? AutoWidth::Fill : AutoWidth::ShrinkToFit);
  if (squeeze_percent < 100 && stretches && style().width.IsPixels()) {
    width = std::max(squeeze(width), GetContentMinMaxWidths(context).minimum);
  }

  Axis down{block.height, offset.top.TryResolve(block.height), offset.bottom.TryResolve(block.height),
            margin.top.TryResolve(block.width), margin.bottom.TryResolve(block.width)};
  if (!down.start && !down.end) down.start = static_position_.y - block.y;
  std::optional<int> height;
  if (down.IsStretched() && stretches && style().height.IsAuto()) height = ClampHeight(down.Available(), containing);

  Layout(context, {containing, width, height});
  SetPosition(context, {block.x + across.Solve(GetWidth(), {.end_wins = block_is_rtl}),
                        block.y + down.Solve(GetHeight(), {.may_center_outside = true})});
}

}  // namespace torvi
