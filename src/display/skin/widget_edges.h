#pragma once

#include "platform/geometry.h"

namespace torvi {

/// Margins or padding, of a skin element or of a widget.
struct WidgetEdges {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Horizontal() const { return left + right; }
  int Vertical() const { return top + bottom; }
  Rect Inside(const Rect& r) const { return {r.x + left, r.y + top, r.width - Horizontal(), r.height - Vertical()}; }
  bool operator==(const WidgetEdges&) const = default;
};

}  // namespace torvi
