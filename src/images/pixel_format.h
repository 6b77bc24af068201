#pragma once

#include <cstdint>

namespace torvi {

/// How a pixel is stored. The numbers are those of the embedding API.
enum class PixelFormat : uint8_t {
  Argb8888 = 0,  ///< The word 0xAARRGGBB, not premultiplied.
  Rgb888 = 1,    ///< Bytes blue, green, red.
  Rgba4444 = 2,
  Rgb565 = 3,
  Abgr1555 = 4,
  Bgra8888 = 7,
  Abgr8888 = 8,
  Index8 = 9,  ///< An index into a palette, or the coverage of a mask.
};

constexpr int BytesPerPixel(PixelFormat format) {
  using enum PixelFormat;
  if (format == Argb8888 || format == Bgra8888 || format == Abgr8888) return 4;
  if (format == Rgba4444 || format == Rgb565 || format == Abgr1555) return 2;
  return format == Rgb888 ? 3 : format == Index8 ? 1 : 0;
}

constexpr bool HasAlphaChannel(PixelFormat format) {
  return BytesPerPixel(format) == 4 || format == PixelFormat::Rgba4444;
}

/// A colour as 0xAARRGGBB, not premultiplied.
using Pixel = uint32_t;

inline constexpr Pixel kOpaqueBlack = 0xFF000000;
inline constexpr Pixel kOpaqueWhite = 0xFFFFFFFF;

constexpr Pixel PackPixel(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha = 255) {
  return alpha << 24 | red << 16 | green << 8 | blue;
}
constexpr uint32_t AlphaOf(Pixel pixel) { return pixel >> 24; }
constexpr uint32_t RedOf(Pixel pixel) { return (pixel >> 16) & 255; }
constexpr uint32_t GreenOf(Pixel pixel) { return (pixel >> 8) & 255; }
constexpr uint32_t BlueOf(Pixel pixel) { return pixel & 255; }
constexpr Pixel WithAlpha(Pixel pixel, uint32_t alpha) { return (pixel & 0xFFFFFF) | alpha << 24; }

}  // namespace torvi
