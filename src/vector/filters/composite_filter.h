#pragma once

#include "images/pixel_format.h"
#include "vector/filters/composite_mode.h"
#include "vector/filters/vector_filter.h"

namespace torvi {

/// Combines its source with the target's pixels by a Porter-Duff operator, a blend mode, a constant opacity, an
/// arithmetic combination, a copy or an addition. Pixels are not premultiplied on either side.
class VectorCompositeFilter final : public VectorFilter {
 public:
  explicit VectorCompositeFilter(CompositeMode mode) : mode_(mode) {}

  /// Used by OverWithOpacity only.
  void SetOpacity(uint8_t opacity) { opacity_ = opacity; }
  /// Used by Arithmetic only: k1 * source * target + k2 * source + k3 * target + k4.
  void SetArithmetic(float k1, float k2, float k3, float k4) {
    k1_ = k1;
    k2_ = k2;
    k3_ = k3;
    k4_ = k4;
  }

  [[nodiscard]] Status Apply(uint8_t* pixels, int width, int height, int stride, int x, int y, int w, int h) override;

  /// The result of one source pixel over one target pixel.
  Pixel Combine(Pixel source, Pixel target) const;

 private:
  Pixel Arithmetic(Pixel source, Pixel target) const;

  CompositeMode mode_;
  uint8_t opacity_ = 255;
  float k1_ = 0, k2_ = 0, k3_ = 0, k4_ = 0;
};

}  // namespace torvi
