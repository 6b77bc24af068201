#pragma once

#include <span>
#include <vector>

#include "images/pixel_format.h"
#include "platform/geometry.h"

namespace torvi {

class Bitmap;

/// A frame of an animation as it came: palette indices, packed at 1, 2, 4 or 8 bits.
class SoftwareBitmap {
 public:
  /// Rows that never arrive stay transparent.
  SoftwareBitmap(Size size, std::span<const Pixel> palette);

  void AddIndexedLine(std::span<const uint8_t> indices, int y);
  /// Whether every pixel hides what lies below it.
  bool IsOpaque() const;
  /// Writes the pixels that are not transparent into a 32-bit bitmap.
  void DrawInto(Bitmap& target, Point position) const;
  size_t ByteCount() const { return rows_.size() + palette_.size() * sizeof(Pixel); }

 private:
  Size size_;
  int bits_;
  size_t stride_;
  std::vector<Pixel> palette_;
  std::vector<uint8_t> rows_;
  std::vector<bool> arrived_;
};

}  // namespace torvi
