#pragma once

#include <optional>

#include "layout/layout_units.h"

namespace torvi {

/// The size of replaced content that has none of its own.
inline constexpr Size kDefaultReplacedSize{300, 150};

/// What replaced content says of its own size.
struct IntrinsicSize {
  /// A picture, which keeps its shape when only one side is given.
  static IntrinsicSize Proportional(Size size) { return {size.width, size.height, size}; }
  /// Something whose sides have nothing to do with each other.
  static IntrinsicSize Independent(Size size) { return {size.width, size.height, {}}; }

  bool operator==(const IntrinsicSize&) const = default;

  std::optional<int> width;
  std::optional<int> height;
  /// Of width to height; empty for none.
  Size ratio;
  /// Sides given as a share of what holds the content, in percent, in place of `width` and `height`.
  std::optional<int> width_percent;
  std::optional<int> height_percent;
};

/// What the style asks of one side of the content box.
struct SizeConstraint {
  std::optional<int> specified;
  int minimum = 0;
  int maximum = kMaxLayoutWidth;

  int Clamp(int64_t length) const {
    return SaturateWidth(std::max<int64_t>(std::min<int64_t>(length, maximum), minimum));
  }
};

/// The size of the content box (CSS 2.1 §10.3.2, §10.4, §10.6.2). `available_width` is taken by content that has only
/// a ratio.
Size ComputeReplacedSize(const IntrinsicSize& intrinsic, const SizeConstraint& width, const SizeConstraint& height,
                         int available_width);

}  // namespace torvi
