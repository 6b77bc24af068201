#pragma once

#include <cstdint>

#include "images/pixel_format.h"
#include "vector/vector_transform.h"

namespace torvi {

/// What a filler paints outside its paint area, per axis.
enum class SpreadMethod : uint8_t {
  Pad = 0,   ///< The edge colour goes on.
  None = 1,  ///< `outside_colour`.
  Repeat = 2,
  Reflect = 3,
};

/// Paints the covered span of a row with something other than one colour.
class VectorSpanFiller {
 public:
  virtual ~VectorSpanFiller() = default;

  /// Composites pixels x0..x1 (inclusive) of `row`, the address of pixel (0, y) of a 32-bit target. The coverage of
  /// pixel x is coverage[x] >> shift, 0 to 255; pixels with coverage 0 are left alone.
  virtual void Fill(Pixel* row, int y, int x0, int x1, const uint16_t* coverage, int shift) = 0;
  /// The caller supplies the inverse, the identity when the matrix has none.
  virtual void SetTransform(const VectorTransform& transform, const VectorTransform& inverse) {
    transform_ = transform;
    inverse_ = inverse;
  }
  virtual bool IsPremultiplied() const { return false; }

  /// Applied by the renderer, which scales the coverage before calling Fill.
  uint8_t opacity = 255;
  SpreadMethod spread_x = SpreadMethod::Pad;
  SpreadMethod spread_y = SpreadMethod::Pad;
  /// Bilinear sampling of images.
  bool smooth = true;
  Pixel outside_colour = 0;

  const VectorTransform& transform() const { return transform_; }
  const VectorTransform& inverse() const { return inverse_; }

 protected:
  /// Lays `colour` over `destination` with the given coverage, as every filler does.
  static void Composite(Pixel& destination, Pixel colour, uint32_t coverage);

  VectorTransform transform_;
  VectorTransform inverse_;  ///< Device pixels back into paint space.
};

/// Mixes two packed colours channel by channel, `weight` of 256 parts towards `to`.
Pixel InterpolatePixel(Pixel from, Pixel to, uint32_t weight);

}  // namespace torvi
