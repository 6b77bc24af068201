#pragma once

#include <cstdint>
#include <memory>

#include "embedding/api/types.h"

namespace torvi {

class DibSection;

/// A picture for the user interface's own use. Copies share their pixels.
class ZupoBitmap {
 public:
  /// Without pixels.
  ZupoBitmap() = default;
  /// Filled with 0xAARRGGBB. A side of -1 counts as 1; when memory is out it has no pixels.
  ZupoBitmap(Size size, uint32_t color);
  explicit ZupoBitmap(std::shared_ptr<DibSection> section) : section_(std::move(section)) {}
  /// Copies the pixels.
  static ZupoBitmap FromPixels(const ZupoPixels& pixels);

  explicit operator bool() const { return section_ != nullptr; }
  Size GetSize() const { return Pixels().size; }
  /// Always Argb8888.
  ZupoPixels Pixels() const;
  /// Blends the part `from`, or all when that is empty, scaled into `to` and clipped to `clip` if that is not empty.
  void Draw(const ZupoPixels& target, const Rect& to, const Rect& from = {}, const Rect& clip = {}) const;

 private:
  std::shared_ptr<DibSection> section_;
};

}  // namespace torvi
