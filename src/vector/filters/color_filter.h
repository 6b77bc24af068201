#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "images/pixel_format.h"
#include "vector/filters/vector_filter.h"

namespace torvi {

enum class ColorFilterKind : int32_t {
  Matrix = 0,             ///< A 4 by 5 colour matrix.
  LuminanceToAlpha = 1,   ///< Alpha from the luminance, colour 0.
  ComponentTransfer = 2,  ///< A table for each channel.
  ColourSpace = 3,        ///< One table for red, green and blue; alpha kept.
};

/// A channel's transfer function; any other value is the identity.
enum class TransferFunction : int32_t { Identity = 0, Table = 1, Discrete = 2, Linear = 3, Gamma = 4 };

enum class ColourSpace : int32_t { Srgb = 0, LinearRgb = 1 };

/// A pixel's luminance: its channels weighted 54, 183 and 18 out of 255, so 0 to 255 * 255.
constexpr uint32_t WeightedLuminance(Pixel pixel) {
  return 54 * RedOf(pixel) + 183 * GreenOf(pixel) + 18 * BlueOf(pixel);
}

/// A function with its parameters: the table's values; slope and intercept; amplitude, exponent and offset.
struct TransferFunctionSpec {
  TransferFunction type = TransferFunction::Identity;
  std::span<const float> values;
};

/// Changes each pixel on its own, the colour operations of filter effects. Functions of one channel are evaluated
/// into tables once, so that only the matrix computes per pixel in floating point.
class VectorColorFilter final : public VectorFilter {
 public:
  static constexpr int kMatrixSize = 20;
  enum Channel { kRed = 0, kGreen = 1, kBlue = 2, kAlpha = 3 };

  explicit VectorColorFilter(ColorFilterKind kind);

  /// Rows for red, green, blue and alpha, each the weights of red, green, blue and alpha and a constant.
  std::span<float, kMatrixSize> Matrix() { return matrix_; }
  /// A table or discrete function needs at least one value, else it is the identity.
  void SetChannelFunction(Channel channel, const TransferFunctionSpec& function);
  /// STATUS_ERROR for anything but one space to the other.
  [[nodiscard]] Status SetColourSpaceConversion(ColourSpace from, ColourSpace to);

  [[nodiscard]] Status Apply(uint8_t* pixels, int width, int height, int stride, int x, int y, int w, int h) override;

 private:
  Pixel Filter(Pixel pixel) const;
  Pixel ApplyMatrix(Pixel pixel) const;

  ColorFilterKind kind_;
  std::array<float, kMatrixSize> matrix_{};
  std::array<std::array<uint8_t, 256>, 4> tables_{};
};

}  // namespace torvi
