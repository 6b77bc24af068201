#pragma once

#include "platform/status_codes.h"

namespace torvi {

class SvgCanvas;
struct SvgBounds;
struct SvgVisitInfo;

/// Lays out the characters of a text element, with those of its tspan and a descendants, glyph by glyph in the
/// built-in outline fonts: x, y, dx, dy and rotate per character, chunks placed by their text-anchor, spacing and
/// baseline shifts; each element's glyphs are drawn with its own paint. With no canvas nothing is drawn. `box`
/// gets the cells of the glyphs, in user units.
[[nodiscard]] Status SvgDrawText(SvgVisitInfo& visit, SvgCanvas* canvas, SvgBounds& box);

}  // namespace torvi
