#pragma once

#include <memory>
#include <span>

#include "images/pixel_format.h"
#include "vector/filters/vector_filter.h"

namespace torvi {

enum class BlurEdgeMode : int32_t {
  None = 0,  ///< Pixels outside the rectangle count as transparent black.
  Wrap = 1,  ///< The rectangle's rows and columns wrap around.
};

/// A normalised Gaussian of deviation `s`, 2r + 1 weights with r = ceil(3s); they sum to 1.
[[nodiscard]] Status GaussianKernel(float s, std::unique_ptr<float[]>* kernel, int* length);

/// Blurs with separate deviations along x and y: a true kernel below 2 pixels, three box blurs from 2 on, so that
/// the cost per pixel does not grow with the deviation. The source may be the target itself.
class VectorBlurFilter final : public VectorFilter {
 public:
  explicit VectorBlurFilter(BlurEdgeMode edge_mode) : edge_mode_(edge_mode) {}

  /// Both deviations must be above 0.
  [[nodiscard]] Status SetStdDeviation(float sx, float sy);

  [[nodiscard]] Status Apply(uint8_t* pixels, int width, int height, int stride, int x, int y, int w, int h) override;

  struct Axis {
    int size = 0;                     ///< The box size d, or the kernel's length.
    std::unique_ptr<float[]> kernel;  ///< Null for a box blur.
  };
  const Axis& axis_x() const { return x_; }
  const Axis& axis_y() const { return y_; }

 private:
  [[nodiscard]] static Status SetAxis(Axis& axis, float deviation);
  void BlurLine(const Axis& axis, std::span<Pixel> line, std::span<Pixel> scratch) const;
  void BoxPass(std::span<const Pixel> in, std::span<Pixel> out, int left, int right) const;
  void WeightedPass(std::span<const Pixel> in, std::span<Pixel> out, std::span<const float> kernel) const;

  BlurEdgeMode edge_mode_;
  Axis x_;
  Axis y_;
};

}  // namespace torvi
