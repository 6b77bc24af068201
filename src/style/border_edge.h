#pragma once

#include "style/css_color.h"
#include "style/keyword_values.h"

namespace torvi {

/// One side of a computed border. Its width is 0 when its style is none or hidden.
struct BorderEdge {
  int width = 0;
  CssColor color = kCssBlack;
  BorderStyle style = BorderStyle::None;
  /// `color` is the text's colour because no other was given; a child that inherits it takes its own text's.
  bool follows_text_color = true;

  bool IsVisible() const { return width > 0 && !color.IsTransparent(); }

  /// Becomes the winner of this edge and another on the same grid line (CSS 2.1 §17.6.2.1); a tie keeps this one.
  void MergeCollapsed(const BorderEdge& other);

  /// The style in which the edge is drawn between collapsed cells: outset as ridge, inset as groove.
  BorderStyle CollapsedStyle() const;

  friend bool operator==(const BorderEdge&, const BorderEdge&) = default;
};

}  // namespace torvi
