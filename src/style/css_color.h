#pragma once

#include <cstdint>

namespace torvi {

/// A resolved colour with its opacity. The default is transparent.
struct CssColor {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 0;

  /// An opaque colour from a plain colour value, 0x00BBGGRR.
  static constexpr CssColor FromRgb(uint32_t rgb) {
    return {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb >> 16), 255};
  }
  /// The plain colour value, 0x00BBGGRR, as the paint device takes it.
  constexpr uint32_t Rgb() const { return red | green << 8 | blue << 16; }
  /// The same with the opacity in the top byte.
  constexpr uint32_t Rgba() const { return Rgb() | uint32_t{alpha} << 24; }
  constexpr bool IsTransparent() const { return alpha == 0; }
  constexpr bool IsOpaque() const { return alpha == 255; }

  /// What is seen when this colour is painted over an opaque one.
  constexpr CssColor Over(CssColor backdrop) const {
    const auto mix = [this](int front, int back) {
      return static_cast<uint8_t>((front * alpha + back * (255 - alpha) + 127) / 255);
    };
    return {mix(red, backdrop.red), mix(green, backdrop.green), mix(blue, backdrop.blue), 255};
  }

  friend constexpr bool operator==(CssColor, CssColor) = default;
};

inline constexpr CssColor kCssBlack = CssColor::FromRgb(0);
inline constexpr CssColor kCssWhite = CssColor::FromRgb(0xFFFFFF);

}  // namespace torvi
