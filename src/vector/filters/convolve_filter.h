#pragma once

#include <memory>
#include <span>

#include "images/pixel_format.h"
#include "vector/filters/vector_filter.h"

namespace torvi {

/// What happens to kernel cells that fall outside the rectangle; any other value duplicates the edge.
enum class ConvolveEdgeMode : int32_t { Duplicate = 0, Wrap = 1, None = 2 };

struct ConvolveSettings {
  int target_x = 0, target_y = 0;  ///< The kernel cell over the pixel being computed.
  float divisor = 1;
  float bias = 0;
  ConvolveEdgeMode edge_mode = ConvolveEdgeMode::None;
  bool preserve_alpha = true;
};

/// A convolution matrix over the rectangle: the kernel is applied turned by 180 degrees, the colours premultiplied
/// unless alpha is kept.
class VectorConvolveFilter final : public VectorFilter {
 public:
  /// Larger kernels are refused, so that one filter stays within seconds on the largest target.
  static constexpr int kMaxKernelCells = 64 * 64;

  /// STATUS_ERROR for no values, an order below 1 or fewer values than cells; STATUS_BAD_ARGUMENT for a kernel
  /// past the limit.
  [[nodiscard]] Status SetKernel(std::span<const float> values, int order_x, int order_y);
  void SetSettings(const ConvolveSettings& settings) { settings_ = settings; }

  [[nodiscard]] Status Apply(uint8_t* pixels, int width, int height, int stride, int x, int y, int w, int h) override;

 private:
  int order_x_ = 0, order_y_ = 0;
  std::unique_ptr<float[]> kernel_;
  ConvolveSettings settings_;
};

enum class MorphologyOperator : int32_t { Erode = 0, Dilate = 1 };

/// Erodes (the smallest of each channel) or dilates (the largest) over a window of 2r samples each way, first
/// along rows, then along columns.
class VectorMorphologyFilter final : public VectorFilter {
 public:
  VectorMorphologyFilter(MorphologyOperator op, int radius_x, int radius_y, bool wrap)
      : operator_(op), radius_x_(radius_x), radius_y_(radius_y), wrap_(wrap) {}

  /// STATUS_ERROR for an operator that is neither, which writes nothing.
  [[nodiscard]] Status Apply(uint8_t* pixels, int width, int height, int stride, int x, int y, int w, int h) override;

 private:
  /// One pass over `count` lines of `length` pixels, a line's pixels `step` apart and the lines `line_step` apart;
  /// its work grows with the pixels alone, whatever the radius.
  [[nodiscard]] Status Pass(const Pixel* in, Pixel* out, int length, int count, ptrdiff_t step, ptrdiff_t line_step,
                            ptrdiff_t out_step, ptrdiff_t out_line_step, int radius) const;

  MorphologyOperator operator_;
  int radius_x_, radius_y_;
  bool wrap_;
};

}  // namespace torvi
