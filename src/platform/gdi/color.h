/*
 * Holds a colour in 8 bits a channel and converts it to and from 16-bit pixels with 5 bits of red,
 * 6 of green and 5 of blue.
 */
#pragma once

#include <cstdint>

namespace torvi::platform {

/// A colour whose channels are not premultiplied.
struct Color {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 255;

  /// From 0xRRGGBB.
  static constexpr Color Rgb(uint32_t rgb) {
    return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
  }
  /// From 0xRRGGBBAA.
  static constexpr Color Rgba(uint32_t rgba) { return Rgb(rgba >> 8).WithAlpha(static_cast<uint8_t>(rgba)); }
  // The high bits are repeated in the low ones, so 31 becomes 248 | 7 = 255, and `To565` gives
  // back the same pixel.
  static constexpr Color From565(uint16_t pixel) {
    const int r = pixel >> 11, g = pixel >> 5 & 63, b = pixel & 31;
    return Rgb((r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2));
  }

  constexpr Color WithAlpha(uint8_t value) const { return {red, green, blue, value}; }
  constexpr uint16_t To565() const { return static_cast<uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3); }
  constexpr bool operator==(const Color&) const = default;
};

}  // namespace torvi::platform
