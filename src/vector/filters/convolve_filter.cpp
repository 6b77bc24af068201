#include "vector/filters/convolve_filter.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace torvi {
namespace {

uint32_t RoundChannel(float value) {
  if (!(value > 0)) return 0;
  return value >= 255 ? 255 : static_cast<uint32_t>(std::min(value + 0.5f, 255.0f));
}

/// A position outside 0..length - 1 moved inside by the edge mode, or -1 when it is to be skipped.
int64_t EdgePosition(int64_t position, int length, ConvolveEdgeMode mode) {
  if (position >= 0 && position < length) return position;
  switch (mode) {
    case ConvolveEdgeMode::None: return -1;
    case ConvolveEdgeMode::Wrap: {
      const int64_t rest = position % length;
      return rest < 0 ? rest + length : rest;
    }
    case ConvolveEdgeMode::Duplicate:
    default: return std::clamp<int64_t>(position, 0, length - 1);
  }
}

}  // namespace

Status VectorConvolveFilter::SetKernel(std::span<const float> values, int order_x, int order_y) {
  if (values.empty() || order_x <= 0 || order_y <= 0) return STATUS_ERROR;
  const int64_t cells = int64_t{order_x} * order_y;
  if (cells > kMaxKernelCells) return STATUS_BAD_ARGUMENT;
  if (values.size() < static_cast<size_t>(cells)) return STATUS_ERROR;
  if (order_x != order_x_ || order_y != order_y_ || !kernel_) {
    kernel_.reset(new (std::nothrow) float[static_cast<size_t>(cells)]);
    if (!kernel_) {
      order_x_ = order_y_ = 0;
      return STATUS_NO_MEMORY;
    }
    order_x_ = order_x;
    order_y_ = order_y;
  }
  std::copy_n(values.begin(), cells, kernel_.get());
  return STATUS_OK;
}

Status VectorConvolveFilter::Apply(uint8_t* pixels, int width, int height, int stride, int x, int y, int w, int h) {
  if (!HasSource() || !pixels || !kernel_) return STATUS_ERROR;
  const auto placed = ClipRects(x, y, w, h, width, height, false);
  if (!placed) return STATUS_ERROR;
  const std::unique_ptr<Pixel[]> source = CopySource(*placed);
  if (!source) return STATUS_NO_MEMORY;
  const int pw = placed->width, ph = placed->height;
  const float divisor = settings_.divisor == 0 || !std::isfinite(settings_.divisor) ? 1 : settings_.divisor;
  const bool keep_alpha = settings_.preserve_alpha;
  const int cells = order_x_ * order_y_;
  stride = stride / 4 * 4;
  for (int row = 0; row < ph; ++row) {
    auto* out =
        reinterpret_cast<Pixel*>(pixels + static_cast<ptrdiff_t>(placed->target_y + row) * stride) + placed->target_x;
    for (int column = 0; column < pw; ++column) {
      float sum[4] = {0, 0, 0, 0};  // red, green, blue, alpha
      for (int i = 0; i < order_y_; ++i) {
        const int64_t sy = EdgePosition(int64_t{row} - settings_.target_y + i, ph, settings_.edge_mode);
        if (sy < 0) continue;
        for (int j = 0; j < order_x_; ++j) {
          const int64_t sx = EdgePosition(int64_t{column} - settings_.target_x + j, pw, settings_.edge_mode);
          if (sx < 0) continue;
          const float weight = kernel_[cells - 1 - (i * order_x_ + j)];
          const Pixel pixel = source[sy * pw + sx];
          const uint32_t a = AlphaOf(pixel);
          const uint32_t colour[] = {RedOf(pixel), GreenOf(pixel), BlueOf(pixel)};
          for (int c = 0; c < 3; ++c)
            sum[c] += weight * static_cast<float>(keep_alpha ? colour[c] : (colour[c] * (a + 1)) >> 8);
          sum[3] += weight * static_cast<float>(a);
        }
      }
      float colour[3];
      for (int c = 0; c < 3; ++c) colour[c] = sum[c] / divisor + settings_.bias * 255;
      if (keep_alpha) {
        out[column] = PackPixel(RoundChannel(colour[0]), RoundChannel(colour[1]), RoundChannel(colour[2]),
                                AlphaOf(source[static_cast<size_t>(row) * pw + column]));
        continue;
      }
      const float alpha = sum[3] / divisor + settings_.bias;
      const uint32_t rounded = RoundChannel(alpha);
      if (rounded == 0) {
        out[column] = 0;
        continue;
      }
      const float scale = 255 / std::min(alpha, 255.0f);
      out[column] = PackPixel(RoundChannel(colour[0] * scale), RoundChannel(colour[1] * scale),
                              RoundChannel(colour[2] * scale), rounded);
    }
  }
  return STATUS_OK;
}

Status VectorMorphologyFilter::Apply(uint8_t* pixels, int width, int height, int stride, int x, int y, int w, int h) {
  if (!HasSource() || !pixels) return STATUS_ERROR;
  if (operator_ != MorphologyOperator::Erode && operator_ != MorphologyOperator::Dilate) return STATUS_ERROR;
  const auto placed = ClipRects(x, y, w, h, width, height, false);
  if (!placed) return STATUS_ERROR;
  const std::unique_ptr<Pixel[]> source = CopySource(*placed);
  const std::unique_ptr<Pixel[]> rows = AllocateFilterPixels(placed->width, placed->height);
  if (!source || !rows) return STATUS_NO_MEMORY;
  const int pw = placed->width, ph = placed->height;
  RETURN_IF_ERROR(Pass(source.get(), rows.get(), pw, ph, 1, pw, 1, pw, radius_x_));
  stride = stride / 4 * 4;
  Pixel* out = reinterpret_cast<Pixel*>(pixels + static_cast<ptrdiff_t>(placed->target_y) * stride) + placed->target_x;
  return Pass(rows.get(), out, ph, pw, pw, 1, stride / 4, 1, radius_y_);
}

namespace {

/// The smaller, or with `dilate` the larger, of each channel of two pixels.
Pixel Extreme(Pixel a, Pixel b, bool dilate) {
  Pixel result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t first = a >> shift & 0xFF, second = b >> shift & 0xFF;
    result |= (dilate ? std::max(first, second) : std::min(first, second)) << shift;
  }
  return result;
}

}  // namespace

// The window of pixel i covers i - r ... i + r - 1. Each line is laid out padded (with the empty value, or with the
// line itself when it wraps) and cut into blocks as long as the window; a window then spans at most two blocks, and
// its extreme is that of the rest of the first block and of the start of the second, kept for every position in one
// sweep each way. So the work does not grow with the radius.
Status VectorMorphologyFilter::Pass(const Pixel* in, Pixel* out, int length, int count, ptrdiff_t step,
                                    ptrdiff_t line_step, ptrdiff_t out_step, ptrdiff_t out_line_step,
                                    int radius) const {
  const bool dilate = operator_ == MorphologyOperator::Dilate;
  const Pixel empty = dilate ? 0 : 0xFFFFFFFF;
  // An alpha-only source keeps colour 0.
  const Pixel kept = alpha_only() ? 0xFF000000 : 0xFFFFFFFF;
  const auto write_line = [&](int line, const auto& value_at) {
    Pixel* line_out = out + line * out_line_step;
    for (int i = 0; i < length; ++i) line_out[i * out_step] = value_at(i) & kept;
  };
  // A radius with bit 30 set, or none at all, takes no samples.
  if ((radius & (1 << 30)) || radius <= 0) {
    for (int line = 0; line < count; ++line) write_line(line, [&](int) { return empty; });
    return STATUS_OK;
  }
  // A window as long as the line covers all of it, however often it would wrap; one that reaches past both ends of
  // the line from every pixel does so too.
  if ((wrap_ && int64_t{2} * radius >= length) || (!wrap_ && radius >= length)) {
    for (int line = 0; line < count; ++line) {
      const Pixel* line_in = in + line * line_step;
      Pixel whole = empty;
      for (int i = 0; i < length; ++i) whole = Extreme(whole, line_in[i * step], dilate);
      write_line(line, [&](int) { return whole; });
    }
    return STATUS_OK;
  }
  const int window = 2 * radius;
  const int padded = length + window - 1;
  const std::unique_ptr<Pixel[]> buffers = AllocateFilterPixels(padded, 3);
  if (!buffers) return STATUS_NO_MEMORY;
  Pixel* const line_pixels = buffers.get();
  Pixel* const block_start = line_pixels + padded;  // From the start of its block to each position.
  Pixel* const block_end = block_start + padded;    // From each position to the end of its block.
  for (int line = 0; line < count; ++line) {
    const Pixel* line_in = in + line * line_step;
    for (int j = 0; j < padded; ++j) {
      int position = j - radius;
      if (wrap_) {
        position %= length;
        if (position < 0) position += length;
      }
      line_pixels[j] = position >= 0 && position < length ? line_in[position * step] : empty;
    }
    for (int j = 0; j < padded; ++j)
      block_start[j] = j % window == 0 ? line_pixels[j] : Extreme(block_start[j - 1], line_pixels[j], dilate);
    for (int j = padded - 1; j >= 0; --j)
      block_end[j] =
          j == padded - 1 || (j + 1) % window == 0 ? line_pixels[j] : Extreme(block_end[j + 1], line_pixels[j], dilate);
    write_line(line, [&](int i) { return Extreme(block_end[i], block_start[i + window - 1], dilate); });
  }
  return STATUS_OK;
}

}  // namespace torvi
