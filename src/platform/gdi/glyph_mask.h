#pragma once

#include <cstdint>
#include <functional>

#include "platform/geometry.h"

namespace torvi::platform {

/// The shape of a glyph as one coverage byte per pixel, 255 for full ink. It is valid only while it is being painted.
struct GlyphMask {
  Rect bounds;              ///< Where it goes; already clipped.
  const uint8_t* coverage;  ///< The top left pixel of `bounds`.
  int pitch;                ///< Bytes from one row to the next.
};

using GlyphPainter = std::function<void(const GlyphMask&)>;

}  // namespace torvi::platform
