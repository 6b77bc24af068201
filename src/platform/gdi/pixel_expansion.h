#pragma once

#include <cstdint>

#include "platform/gdi/surface.h"
#include "platform/geometry.h"

namespace torvi::platform {

/// Writes `area` of `frame`, which must lie inside it, as 32-bit pixels that hold, from the most significant byte,
/// 0xFF, red, green and blue: the format of a host's true-colour window. `target` is the pixel for the area's top left
/// corner and `pitch` the bytes from one target row to the next. Each channel widens as Color::From565 widens it, so
/// that white stays white.
void ExpandToXrgb8888(const SurfaceView& frame, const Rect& area, uint8_t* target, int pitch);

}  // namespace torvi::platform
