#pragma once

#include <vector>

#include "platform/geometry.h"

namespace torvi {

/// Integer rectangles that never overlap once added through Add: the areas to repaint or already covered.
class SvgRectList {
 public:
  const std::vector<Rect>& rects() const { return rects_; }
  int size() const { return static_cast<int>(rects_.size()); }
  bool empty() const { return rects_.empty(); }
  const Rect& operator[](int i) const { return rects_[static_cast<size_t>(i)]; }

  void Clear() { rects_.clear(); }
  /// False when storage cannot grow.
  [[nodiscard]] bool Append(const Rect& rect);
  void RemoveAt(int index);
  /// Adds the parts of `rect` that no rectangle of the list covers yet; rectangles it covers go.
  [[nodiscard]] bool Add(const Rect& rect);
  /// Takes the area of `rect` out of the list, splitting what it cuts, then merges.
  [[nodiscard]] bool Remove(const Rect& rect);
  /// Joins vertically adjacent rectangles of equal horizontal extent.
  void Merge();
  void Offset(int dx, int dy);
  Rect Bounds() const;
  /// Appends every non-empty intersection with `rect`; on failure `out` is emptied.
  [[nodiscard]] bool ClipTo(const Rect& rect, std::vector<Rect>& out) const;

 private:
  std::vector<Rect> rects_;
};

/// Appends the parts of `a` outside `b` (which overlap): above, left, right, below.
[[nodiscard]] bool SvgRectSubtract(const Rect& a, const Rect& b, SvgRectList& list);

}  // namespace torvi
