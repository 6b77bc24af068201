#pragma once

#include <cstddef>

#include "foundation/singleton.h"
#include "platform/geometry.h"

namespace torvi {

/// The screen as pages see it. The embedding layer keeps it up to date.
class ScreenInfo : public Singleton<ScreenInfo> {
 public:
  static constexpr int kDpi = 96;

  /// `size` is in device pixels, which pages see divided by the screen's scale.
  void SetScreen(Size size, int bits_per_pixel, int scale_percent = 100) {
    size_ = scale_percent > 0 ? Size{size.width * 100 / scale_percent, size.height * 100 / scale_percent} : size;
    bits_per_pixel_ = bits_per_pixel;
  }

  int GetWidth() const { return size_.width; }
  int GetHeight() const { return size_.height; }
  Rect GetRect() const { return {0, 0, size_.width, size_.height}; }
  int GetBitsPerPixel() const { return bits_per_pixel_; }
  static constexpr int GetDpi() { return kDpi; }
  /// What a bitmap of that size is taken to cost: four bytes a pixel, and a header as large as 33 pixels.
  static constexpr size_t GetBitmapMemory(size_t width, size_t height) {
    constexpr size_t kBytesPerPixel = 4;
    constexpr size_t kHeaderPixels = 33;
    return (width * height + kHeaderPixels) * kBytesPerPixel;
  }

 private:
  Size size_{480, 800};
  int bits_per_pixel_ = 16;
};

}  // namespace torvi
