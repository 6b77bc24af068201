#pragma once

#include <span>

#include "platform/geometry.h"

namespace torvi {

class PaintDevice;

/// The highlight that a paint device draws around the element that the keys have reached: the skin's frame around
/// it, closed along the view's edges where they cut it, or an inverted border where the skin has none.
class ActiveElementHighlight final {
 public:
  explicit ActiveElementHighlight(PaintDevice& device) : device_(device) {}
  ActiveElementHighlight(const ActiveElementHighlight&) = delete;
  ActiveElementHighlight& operator=(const ActiveElementHighlight&) = delete;

  void DrawActiveElement(const Rect& rect, bool is_image = false);
  /// False, and nothing drawn, when two of the rectangles lie too close to each other.
  bool DrawActiveElementRects(std::span<const Rect> rects);
  void InvalidateActiveElement(const Rect& rect);
  /// Repaints the strips along the view's edges where the highlight may lie, as before and after the view's content
  /// moves.
  void InvalidateActiveElementEdges();

 private:
  PaintDevice& device_;
};

}  // namespace torvi
