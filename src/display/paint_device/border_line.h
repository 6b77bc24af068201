#pragma once

#include <functional>

#include "display/paint_device/paint_color.h"
#include "platform/geometry.h"
#include "style/border_edge.h"

namespace torvi {

/// One edge of a border or an outline.
struct BorderLine {
  /// The first unit of the outermost row or column: for a bottom edge, y is the box's bottom less one.
  Point start;
  int length = 0;
  int width = 1;
  BorderStyle style = BorderStyle::Solid;
  PaintColor color = PaintColor::Current();
  bool horizontal = true;
  bool top_or_left = true;
  /// The widths of the neighbouring edges, against which the ends are mitred; negative ones widen the line.
  int start_corner = 0;
  int end_corner = 0;
};

/// The borders of a box, as far as its background needs to know them.
struct BoxBorders {
  BorderEdge left, top, right, bottom;
};

/// The two tones of a three-dimensional border.
struct BorderShades {
  explicit BorderShades(CssColor color);

  CssColor dark;
  CssColor light;
};

/// Breaks the part of a line that meets `clip` into rectangles one unit thick, so that it scales exactly.
void WalkBorderLine(const BorderLine& line, CssColor color, const Rect& clip,
                    const std::function<void(const Rect&, CssColor)>& visit);

}  // namespace torvi
