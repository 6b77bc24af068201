/*
 * Recolours pixels one at a time: a result depends on one source pixel and the filter's settings,
 * and the target is overwritten unread. Setup does the slow work, evaluating a transfer function
 * or a colour space conversion for the 256 possible inputs into tables_. Apply then clips the
 * rectangles, walks them row by row and hands each source pixel to Filter, which uses the tables,
 * the matrix or the luminance depending on kind_. The conversion is stored in the red table, so it
 * and a red transfer function replace each other.
 */
#include "vector/filters/color_filter.h"

#include <algorithm>
#include <cmath>

namespace torvi {
namespace {

/// Rounds a channel scaled to 0..255 and keeps it in range; NaN is 0.
uint8_t RoundChannel(double value) {
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  return static_cast<uint8_t>(std::min(value + 0.5, 255.0));
}

float ValueOr(std::span<const float> values, size_t index, float fallback) {
  return index < values.size() ? values[index] : fallback;
}

/// The function at input `i` (0..255), scaled back to 0..255.
double Evaluate(const TransferFunctionSpec& function, int i) {
  const float c = static_cast<float>(i) * (1.0f / 255);
  const std::span<const float> v = function.values;
  const size_t n = v.size();
  switch (function.type) {
    case TransferFunction::Table: {
      if (n == 0) break;
      // The n values split 0..1 into n - 1 equal segments: with {0, 1, 0}, input 51 gives p = 0.4
      // and the result 0.4 * 255 = 102.
      const float p = c * static_cast<float>(n - 1);
      const float k = std::floor(p);
      const size_t index = static_cast<size_t>(k);
      // The last value has no right neighbour, so the top input, or a table of one value, must not
      // interpolate.
      if (index < n - 1) return (v[index] + (p - k) * (v[index + 1] - v[index])) * 255;
      return v[n - 1] * 255.0;
    }
    case TransferFunction::Discrete: {
      if (n == 0) break;
      // Equal steps without interpolation: with four values, input 63 gives 252 / 255 = 0 and 64
      // gives 1. Input 255 gives n itself, hence the cap.
      const size_t index = std::min(static_cast<size_t>(i) * n / 255, n - 1);
      return v[index] * 255.0;
    }
    case TransferFunction::Linear: return (ValueOr(v, 0, 1) * c + ValueOr(v, 1, 0)) * 255;
    case TransferFunction::Gamma:
      return (ValueOr(v, 0, 1) * std::pow(static_cast<double>(c), static_cast<double>(ValueOr(v, 1, 1))) +
              ValueOr(v, 2, 0)) *
             255;
    case TransferFunction::Identity: break;
  }
  return i;
}

}  // namespace

VectorColorFilter::VectorColorFilter(ColorFilterKind kind) : kind_(kind) {
  for (auto& table : tables_)
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
}

void VectorColorFilter::SetChannelFunction(Channel channel, const TransferFunctionSpec& function) {
  auto& table = tables_[channel];
  for (int i = 0; i < 256; ++i) table[i] = RoundChannel(Evaluate(function, i));
}

Status VectorColorFilter::SetColourSpaceConversion(ColourSpace from, ColourSpace to) {
  const bool to_linear = from == ColourSpace::Srgb && to == ColourSpace::LinearRgb;
  if (!to_linear && !(from == ColourSpace::LinearRgb && to == ColourSpace::Srgb)) return STATUS_ERROR;
  auto& table = tables_[kRed];
  for (int i = 0; i < 256; ++i) {
    const float c = static_cast<float>(i) * (1.0f / 255);
    double linear;
    // Input 10 is the last on the straight part of the sRGB curve (10 / 255 = 0.039, below
    // 0.04045). The way back needs no straight part: even input 1, at 0.0039, lies above its end
    // at 0.0031 and becomes 13.
    if (to_linear)
      linear = i <= 10 ? c * 0.0773993805 : std::pow((c * 1000 + 55) * (1.0f / 1055), 2.4);
    else
      linear = i == 0 ? 0 : (1055 * std::pow(static_cast<double>(c), 1 / 2.4) - 55) * 0.001;
    table[i] = RoundChannel(linear * 255);
  }
  return STATUS_OK;
}

Pixel VectorColorFilter::ApplyMatrix(Pixel pixel) const {
  const float in[] = {static_cast<float>(RedOf(pixel)), static_cast<float>(GreenOf(pixel)),
                      static_cast<float>(BlueOf(pixel)), static_cast<float>(AlphaOf(pixel))};
  uint32_t out[4];
  for (int row = 0; row < 4; ++row) {
    const float* m = &matrix_[static_cast<size_t>(row) * 5];
    out[row] = RoundChannel(m[0] * in[0] + m[1] * in[1] + m[2] * in[2] + m[3] * in[3] + m[4] * 255);
  }
  // An alpha row that only keeps alpha keeps it exactly.
  const float* alpha_row = &matrix_[15];
  if (alpha_row[0] == 0 && alpha_row[1] == 0 && alpha_row[2] == 0 && alpha_row[3] == 1 && alpha_row[4] == 0)
    out[3] = AlphaOf(pixel);
  return PackPixel(out[0], out[1], out[2], out[3]);
}

Pixel VectorColorFilter::Filter(Pixel pixel) const {
  switch (kind_) {
    case ColorFilterKind::Matrix: return ApplyMatrix(pixel);
    // The weights add up to 255, so white gives 65025 >> 8 = 254. The source's own alpha plays no
    // part.
    case ColorFilterKind::LuminanceToAlpha: return (WeightedLuminance(pixel) >> 8) << 24;
    case ColorFilterKind::ComponentTransfer:
      return PackPixel(tables_[kRed][RedOf(pixel)], tables_[kGreen][GreenOf(pixel)], tables_[kBlue][BlueOf(pixel)],
                       tables_[kAlpha][AlphaOf(pixel)]);
    case ColorFilterKind::ColourSpace:
      return PackPixel(tables_[kRed][RedOf(pixel)], tables_[kRed][GreenOf(pixel)], tables_[kRed][BlueOf(pixel)],
                       AlphaOf(pixel));
  }
  return pixel;
}

Status VectorColorFilter::Apply(uint8_t* pixels, int width, int height, int stride, int x, int y, int w, int h) {
  if (!HasSource() || !pixels) return STATUS_ERROR;
  const auto placed = ClipRects(x, y, w, h, width, height, false);
  if (!placed) return STATUS_ERROR;
  // Rows are addressed in whole pixels: a stride of 1023 counts as 1020, and a negative one keeps
  // its sign.
  stride = stride / 4 * 4;
  for (int row = 0; row < placed->height; ++row) {
    auto* out =
        reinterpret_cast<Pixel*>(pixels + static_cast<ptrdiff_t>(placed->target_y + row) * stride) + placed->target_x;
    for (int column = 0; column < placed->width; ++column)
      out[column] = Filter(SourcePixel(placed->source_x + column, placed->source_y + row));
  }
  return STATUS_OK;
}

}  // namespace torvi
