#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/geometry.h"
#include "platform/kernel/virtual_memory.h"

namespace torvi::platform {

/// RGB565 pixels that belong to somebody else.
struct SurfaceView {
  uint16_t* pixels = nullptr;
  Size size;
  int stride = 0;  ///< Pixels from one row to the next.

  Rect Bounds() const { return Rect::At({}, size); }
  uint16_t* Row(int y) const { return pixels + ptrdiff_t{y} * stride; }
};

/// A block of RGB565 pixels, black at first. A surface is a picture of the screen that is drawn whole, so its pages
/// are committed when it is made.
class Surface {
 public:
  Surface() = default;
  explicit Surface(Size size);
  Surface(const Surface& other);
  Surface& operator=(const Surface& other) { return *this = Surface(other); }
  Surface(Surface&&) = default;
  Surface& operator=(Surface&&) = default;

  Size GetSize() const { return size_; }
  SurfaceView View() { return {Pixels(), size_, size_.width}; }
  uint16_t PixelAt(Point point) const { return Pixels()[static_cast<size_t>(point.y) * size_.width + point.x]; }
  bool operator==(const Surface& other) const;

 private:
  uint16_t* Pixels() const { return reinterpret_cast<uint16_t*>(pixels_.data()); }

  Size size_;
  CommittedBuffer pixels_;
};

}  // namespace torvi::platform
