#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "platform/geometry.h"

namespace torvi {

/// The bands of `rect` above, left of, right of and below `hole`, which must meet it. Any may be empty.
std::array<Rect, 4> BandsAround(const Rect& rect, const Rect& hole);

/// `rect` mirrored across the diagonal, so that what is written for rows serves columns too.
constexpr Rect Transposed(const Rect& rect) { return {rect.y, rect.x, rect.height, rect.width}; }

/// An area made of rectangles, none of them empty.
class RectList {
 public:
  bool IsEmpty() const { return items_.empty(); }
  size_t Count() const { return items_.size(); }
  std::span<const Rect> Items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  Rect Bounds() const;

  void Clear() { items_.clear(); }
  void SetSingle(const Rect& rect);
  void Add(const Rect& rect);
  /// Adds the parts of `rect` that no item covers.
  void AddWithoutOverlap(const Rect& rect);
  void Subtract(const Rect& hole);
  /// Removes and returns the items that meet `rect`.
  RectList TakeIntersecting(const Rect& rect);
  /// Joins items of equal extent that touch vertically.
  void MergeAdjacent();

 private:
  std::vector<Rect> items_;
};

}  // namespace torvi
