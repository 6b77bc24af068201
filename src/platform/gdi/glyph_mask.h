#pragma once

#include <cstdint>
#include <functional>

#include "platform/geometry.h"

namespace torvi::platform {

/// What the coverage bytes of a glyph stand for.
enum class GlyphCoverage : uint8_t {
  Grey,     ///< One byte a pixel, for the whole pixel.
  Stripes,  ///< Three bytes a pixel, one for each colour stripe of the screen: blue, green and red in that order, as a
            ///< 24-bit bitmap keeps its colours. The red stripe lies on the left.
};

constexpr int BytesPerPixel(GlyphCoverage kind) { return kind == GlyphCoverage::Stripes ? 3 : 1; }

/// The shape of a glyph as coverage bytes, 255 for full ink. It is valid only while it is being painted.
struct GlyphMask {
  Rect bounds;              ///< Where it goes; already clipped.
  const uint8_t* coverage;  ///< The top left pixel of `bounds`.
  int pitch;                ///< Bytes from one row to the next.
  GlyphCoverage kind = GlyphCoverage::Grey;
};

using GlyphPainter = std::function<void(const GlyphMask&)>;

}  // namespace torvi::platform
