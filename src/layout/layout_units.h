#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/geometry.h"

namespace torvi {

/// Widths keep a 16-bit range. Heights leave room for sums, so that no page can make layout overflow.
inline constexpr int kMaxLayoutWidth = 32767;
inline constexpr int kMaxLayoutHeight = 1 << 27;

constexpr int SaturateWidth(int64_t width) { return static_cast<int>(std::clamp<int64_t>(width, 0, kMaxLayoutWidth)); }
constexpr int SaturateHeight(int64_t height) {
  return static_cast<int>(std::clamp<int64_t>(height, 0, kMaxLayoutHeight));
}
constexpr int SaturatePosition(int64_t position) {
  return static_cast<int>(std::clamp<int64_t>(position, -kMaxLayoutHeight, kMaxLayoutHeight));
}

/// The used widths of a box's margins, borders or padding.
struct BoxEdges {
  int top = 0;
  int right = 0;
  int bottom = 0;
  int left = 0;

  constexpr bool operator==(const BoxEdges&) const = default;
  constexpr int Horizontal() const { return left + right; }
  constexpr int Vertical() const { return top + bottom; }
  constexpr BoxEdges operator+(const BoxEdges& other) const {
    return {top + other.top, right + other.right, bottom + other.bottom, left + other.left};
  }
  /// What is left of `outer` inside the edges.
  constexpr Rect Inside(const Rect& outer) const {
    return {outer.x + left, outer.y + top, std::max(outer.width - Horizontal(), 0),
            std::max(outer.height - Vertical(), 0)};
  }
};

/// The widths that content asks for when nothing constrains it.
struct MinMaxWidths {
  /// The least that a narrow-screen mode can squeeze it to, by breaking words and scaling images.
  int minimum = 0;
  /// The widest piece that cannot be broken.
  int normal_minimum = 0;
  /// The width at which no line wraps.
  int maximum = 0;

  static constexpr MinMaxWidths Exactly(int width) { return {width, width, width}; }
  constexpr MinMaxWidths operator+(int extra) const {
    return {SaturateWidth(minimum + extra), SaturateWidth(normal_minimum + extra), SaturateWidth(maximum + extra)};
  }
  constexpr void Encompass(const MinMaxWidths& other) {
    minimum = std::max(minimum, other.minimum);
    normal_minimum = std::max(normal_minimum, other.normal_minimum);
    maximum = std::max(maximum, other.maximum);
  }
};

/// The rectangle that percentages refer to. Its height is absent while that depends on the content.
struct ContainingBlock {
  int width = 0;
  std::optional<int> height;

  bool operator==(const ContainingBlock&) const = default;
};

/// What the parent has decided about a box before the box is laid out.
struct LayoutSpace {
  ContainingBlock containing;
  /// Of the border box.
  int width = 0;
  /// A border-box height that replaces the style's, as a table gives its cells or offsets give a positioned box.
  std::optional<int> height;

  bool operator==(const LayoutSpace&) const = default;
};

/// Adjoining vertical margins on their way to being collapsed (CSS 2.1 §8.3.1).
struct MarginStrut {
  int positive = 0;
  int negative = 0;

  constexpr void Add(int margin) {
    positive = std::max(positive, margin);
    negative = std::min(negative, margin);
  }
  constexpr void Add(const MarginStrut& other) {
    Add(other.positive);
    Add(other.negative);
  }
  constexpr int Sum() const { return positive + negative; }
};

}  // namespace torvi
