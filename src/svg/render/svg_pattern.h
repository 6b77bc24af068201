#pragma once

#include <memory>

#include "platform/status_codes.h"
#include "svg/values/svg_geometry.h"
#include "vector/render_target.h"

namespace torvi {

class HtmlElement;
struct SvgVisitInfo;

/// A pattern's tile drawn once for the element it paints: pixels to repeat, and where they lie in user units.
struct SvgPatternTile {
  VectorBufferTarget pixels;
  /// Tile pixels to the painted element's user units.
  SvgMatrix tile_to_user;
};

/// Draws the tile of `pattern` (following its xlink:href chain) for the visit's element, whose box is `box`.
/// Null, with STATUS_OK, when the pattern paints nothing.
[[nodiscard]] Status SvgMakePatternTile(SvgVisitInfo& visit, HtmlElement& pattern, const SvgRect& box,
                                        std::shared_ptr<const SvgPatternTile>& out);

}  // namespace torvi
