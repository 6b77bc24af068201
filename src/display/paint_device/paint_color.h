#pragma once

#include <cstdint>

#include "images/pixel_format.h"
#include "style/css_color.h"

namespace torvi {

constexpr Pixel ToPixel(CssColor color) { return PackPixel(color.red, color.green, color.blue, color.alpha); }

/// What a line is drawn with: a colour, the device's current colour, or the inverse of what is there.
class PaintColor {
 public:
  constexpr PaintColor(CssColor color) : color_(color) {}
  static constexpr PaintColor Current() { return PaintColor(Kind::Current); }
  static constexpr PaintColor Invert() { return PaintColor(Kind::Invert); }

  constexpr bool Inverts() const { return kind_ == Kind::Invert; }
  constexpr CssColor Resolve(CssColor current) const { return kind_ == Kind::Plain ? color_ : current; }

 private:
  enum class Kind : uint8_t { Plain, Current, Invert };
  constexpr explicit PaintColor(Kind kind) : kind_(kind) {}

  CssColor color_;
  Kind kind_ = Kind::Plain;
};

}  // namespace torvi
