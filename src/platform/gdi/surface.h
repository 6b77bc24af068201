#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/geometry.h"

namespace torvi::platform {

/// RGB565 pixels that belong to somebody else.
struct SurfaceView {
  uint16_t* pixels = nullptr;
  Size size;
  int stride = 0;  ///< Pixels from one row to the next.

  Rect Bounds() const { return Rect::At({}, size); }
  uint16_t* Row(int y) const { return pixels + ptrdiff_t{y} * stride; }
};

/// A block of RGB565 pixels, black at first.
class Surface {
 public:
  Surface() = default;
  explicit Surface(Size size) : size_(size), pixels_(static_cast<size_t>(size.width) * size.height) {}

  Size GetSize() const { return size_; }
  SurfaceView View() { return {pixels_.data(), size_, size_.width}; }
  uint16_t PixelAt(Point point) const { return pixels_[static_cast<size_t>(point.y) * size_.width + point.x]; }
  bool operator==(const Surface&) const = default;

 private:
  Size size_;
  std::vector<uint16_t> pixels_;
};

}  // namespace torvi::platform
