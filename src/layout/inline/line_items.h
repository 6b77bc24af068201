#pragma once

#include "layout/content/flow_list.h"

namespace torvi {

class Container;
class LayoutProperties;

/// How far something reaches from its baseline.
struct VerticalExtent {
  int above = 0;
  int below = 0;

  int Height() const { return above + below; }
};

/// The font's ascent and descent, each with half of the leading (CSS 2.1 §10.8.1).
VerticalExtent GetTextExtent(const LayoutProperties& style);

/// The style that a text or an inline element has on a line of the container.
const LayoutProperties& GetStyleOnLine(const Container& container, const LineElement& line, const LayoutBox& box);

/// The border box of an item; for text, from the font's ascent to its descent.
Rect GetItemRect(const Container& container, const LineElement& line, const LineItem& item);

/// Around everything on the line at `line` in the container's lines.
Rect GetLineBounds(const Container& container, size_t line);

}  // namespace torvi
