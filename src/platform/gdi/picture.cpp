/*
 * Copies the caller's pixels into premultiplied form and resamples them. The constructor converts
 * according to the kind of alpha and then shares the finished copy. Scaled runs the same row pass
 * twice: the first leaves the picture transposed, and the second scales the other direction and
 * turns it back.
 */
#include "platform/gdi/picture.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace torvi::platform {
namespace {

uint32_t Premultiply(uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  // Adding 127 rounds to nearest: 101 at alpha 128 gives 13055 / 255 = 51, where plain division
  // gives 50.
  const auto channel = [&](int shift) { return ((pixel >> shift & 255) * alpha + 127) / 255 << shift; };
  return alpha << 24 | channel(16) | channel(8) | channel(0);
}

/// Resamples each row to `new_width` with a tent filter, and transposes, so that two passes scale both ways.
std::vector<uint32_t> ScaleRowsIntoColumns(const std::vector<uint32_t>& pixels, Size size, int new_width) {
  std::vector<uint32_t> result(static_cast<size_t>(new_width) * size.height);
  const float step = static_cast<float>(size.width) / new_width;
  // When shrinking, the tent widens with the step so that no source pixel is skipped; when
  // enlarging, it spans one pixel to each side.
  const float reach = std::max(step, 1.0f);
  for (int x = 0; x < new_width; ++x) {
    const float center = (x + 0.5f) * step - 0.5f;
    const int first = std::max(0, static_cast<int>(std::ceil(center - reach)));
    const int last = std::min(size.width - 1, static_cast<int>(center + reach));
    for (int y = 0; y < size.height; ++y) {
      std::array<float, 4> sums{};
      float total = 0;
      for (int source = first; source <= last; ++source) {
        const float weight = std::max(0.0f, 1 - std::abs(source - center) / reach);
        const uint32_t pixel = pixels[static_cast<size_t>(y) * size.width + source];
        for (int i = 0; i < 4; ++i) sums[i] += weight * (pixel >> 8 * i & 255);
        total += weight;
      }
      uint32_t& target = result[static_cast<size_t>(x) * size.height + y];
      // Dividing by the summed weights keeps the brightness at the edges, where part of the tent
      // is cut off.
      for (int i = 0; i < 4; ++i) target |= static_cast<uint32_t>(sums[i] / total + 0.5f) << 8 * i;
    }
  }
  return result;
}

}  // namespace

Picture::Picture(Size size, std::span<const uint32_t> pixels, Alpha alpha) {
  // The emptiness test comes first because a width of 0 must not reach the division.
  if (size.IsEmpty() || pixels.size() / size.width < static_cast<size_t>(size.height)) return;
  std::vector<uint32_t> copy(pixels.begin(), pixels.begin() + ptrdiff_t{size.width} * size.height);
  if (alpha == Alpha::Straight) std::ranges::transform(copy, copy.begin(), Premultiply);
  constexpr uint32_t kOpaqueAlpha = 0xFF000000;
  if (alpha == Alpha::Opaque) std::ranges::for_each(copy, [](uint32_t& pixel) { pixel |= kOpaqueAlpha; });
  size_ = size;
  pixels_ = std::make_shared<const std::vector<uint32_t>>(std::move(copy));
}

Picture Picture::Scaled(Size size) const {
  if (!pixels_ || size.IsEmpty()) return {};
  if (size == size_) return *this;
  const auto columns = ScaleRowsIntoColumns(*pixels_, size_, size.width);
  // The result is already premultiplied; saying otherwise would darken it a second time.
  return {size, ScaleRowsIntoColumns(columns, {size_.height, size.width}, size.height), Alpha::Premultiplied};
}

}  // namespace torvi::platform
