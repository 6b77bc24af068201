#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/geometry.h"

namespace torvi::platform {

/// An unchanging image with alpha. Copies share the pixels, so it is passed by value; the default one is empty.
class Picture {
 public:
  enum class Alpha { Straight, Premultiplied, Opaque };

  Picture() = default;
  /// From rows of 0xAARRGGBB words, top first. Empty when there are too few of them.
  Picture(Size size, std::span<const uint32_t> pixels, Alpha alpha = Alpha::Straight);

  explicit operator bool() const { return pixels_ != nullptr; }
  Size GetSize() const { return size_; }
  /// Premultiplied 0xAARRGGBB.
  const uint32_t* Row(int y) const { return pixels_->data() + static_cast<size_t>(y) * size_.width; }

  /// Smoothly resampled.
  Picture Scaled(Size size) const;

 private:
  Size size_;
  std::shared_ptr<const std::vector<uint32_t>> pixels_;
};

}  // namespace torvi::platform
