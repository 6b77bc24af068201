#pragma once

#include <memory>

#include "display/painter/painter.h"
#include "images/bitmap.h"

namespace torvi {

/// An off-screen bitmap that takes a device's drawing for a while.
struct PaintLayer {
  std::unique_ptr<Bitmap> bitmap;
  Painter painter;
  Painter* outer_painter = nullptr;
  Point position;  ///< In the outer painter.
  uint8_t opacity = 255;
  int blur_radius = 0;
};

}  // namespace torvi
