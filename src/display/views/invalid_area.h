#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "platform/geometry.h"

namespace torvi {

/// What a view has to repaint, as a few rectangles: neighbours merge, and too many collapse into one. Never allocates.
class InvalidArea {
 public:
  bool IsEmpty() const { return count_ == 0; }
  std::span<const Rect> Rects() const { return {rects_.data(), count_}; }

  void Clear() { count_ = 0; }
  void Add(Rect rect);
  /// Keeps the area true after the pixels in `scrolled` moved by `delta`.
  void FollowScroll(const Rect& scrolled, Point delta);

 private:
  std::array<Rect, 5> rects_{};
  size_t count_ = 0;
};

}  // namespace torvi
