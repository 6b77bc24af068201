/*
 * Blurs a rectangle of 32-bit pixels with separate horizontal and vertical passes. SetStdDeviation
 * must come first: it gives each axis either a Gaussian kernel, for small deviations, or a box
 * width. Apply reads source rows, blurs them into the target, then blurs the target's columns in
 * place. BlurLine runs one weighted pass or three box passes on a line, depending on whether the
 * axis has a kernel. Colours are weighed by alpha throughout, so transparent pixels do not tint
 * their neighbours.
 */
#include "vector/filters/blur_filter.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

namespace torvi {
namespace {

// Beyond this a box is wider than any line the renderer can hold; it keeps the box arithmetic in range.
constexpr double kMaxBoxSize = 1 << 24;

constexpr int kColumnStrip = 16;

/// Colours weighed by their alpha, kept whole: rounding them to 8 bits at every pass would darken a translucent
/// colour by a level a pass, which gamma makes plain in dark linear colours.
struct Premultiplied {
  // 64 bits are needed: a channel times alpha reaches 65025, and a window may span millions of
  // pixels.
  int64_t alpha = 0, red = 0, green = 0, blue = 0;

  static Premultiplied Of(Pixel pixel) {
    const int64_t a = AlphaOf(pixel);
    if (a == 0) return {};
    return {a, RedOf(pixel) * a, GreenOf(pixel) * a, BlueOf(pixel) * a};
  }
  void Add(const Premultiplied& other, int64_t times = 1) {
    alpha += other.alpha * times;
    red += other.red * times;
    green += other.green * times;
    blue += other.blue * times;
  }
  void Subtract(const Premultiplied& other) {
    alpha -= other.alpha;
    red -= other.red;
    green -= other.green;
    blue -= other.blue;
  }
};

// % keeps the sign of the position, so -1 in a line of 10 leaves -1 and is moved up to 9.
int Wrapped(int64_t position, int length) {
  const int64_t rest = position % length;
  return static_cast<int>(rest < 0 ? rest + length : rest);
}

uint32_t RoundedChannel(double value) { return static_cast<uint32_t>(std::min(value + 0.5, 255.0)); }

}  // namespace

// `s` must be above 0, as it is divided by. The outputs are written only on success.
Status GaussianKernel(float s, std::unique_ptr<float[]>* kernel, int* length) {
  if (!kernel || !length) return STATUS_ERROR;
  // Three deviations to each side: s = 1 gives r = 3 and 7 weights. The length is odd, so
  // WeightedPass finds the centre at half of it.
  const int r = static_cast<int>(std::ceil(3.0f * s) + 0.5f);
  const int n = 2 * r + 1;
  std::unique_ptr<float[]> weights(new (std::nothrow) float[n]);
  if (!weights) return STATUS_NO_MEMORY;
  const float norm = 1 / (std::sqrt(2 * std::numbers::pi_v<float>) * s);
  const float g = 1 / (2 * s * s);
  float sum = 0;
  for (int i = -r; i <= 0; ++i) {
    const float v = std::exp(-static_cast<float>(i * i) * g) * norm;
    weights[r + i] = weights[r - i] = v;
    // Each weight off the centre is stored twice, hence counted twice.
    sum += i == 0 ? v : 2 * v;
  }
  // Cutting off the tails leaves a sum other than 1; dividing by it keeps a flat colour at its
  // level.
  for (int i = 0; i < n; ++i) weights[i] *= 1 / sum;
  *kernel = std::move(weights);
  *length = n;
  return STATUS_OK;
}

Status VectorBlurFilter::SetAxis(Axis& axis, float deviation) {
  // BlurLine chooses its method by this pointer, so an old kernel must go before a box size is
  // set.
  axis.kernel.reset();
  // The negated test turns away NaN along with zero and negative values.
  if (!(deviation > 0)) return STATUS_BAD_ARGUMENT;
  if (deviation >= 2.0f) {
    // The box width whose three passes come close to the Gaussian: a deviation of 2 gives
    // floor(3.76 + 0.5) = 4, and 10 gives 19.
    const double box = std::floor(deviation * 3 * std::sqrt(2 * std::numbers::pi) / 4 + 0.5);
    axis.size = static_cast<int>(std::min(box, kMaxBoxSize));
    return STATUS_OK;
  }
  return GaussianKernel(deviation, &axis.kernel, &axis.size);
}

Status VectorBlurFilter::SetStdDeviation(float sx, float sy) {
  RETURN_IF_ERROR(SetAxis(x_, sx));
  return SetAxis(y_, sy);
}

// Keeps a running sum, so the cost for a pixel does not grow with the window. `in` and `out` must
// be separate buffers, since pixels behind the current one are read again when they leave the
// window.
void VectorBlurFilter::BoxPass(std::span<const Pixel> in, std::span<Pixel> out, int left, int right) const {
  const int length = static_cast<int>(in.size());
  const int64_t window = int64_t{left} + right + 1;
  const bool wrap = edge_mode_ == BlurEdgeMode::Wrap;
  const auto at = [&](int64_t position) -> Premultiplied {
    if (wrap) return Premultiplied::Of(in[Wrapped(position, length)]);
    return position < 0 || position >= length ? Premultiplied{} : Premultiplied::Of(in[position]);
  };

  // The window of the first pixel; a wrapping window wider than the line holds whole copies of it.
  Premultiplied sum;
  if (wrap) {
    Premultiplied whole;
    for (const Pixel pixel : in) whole.Add(Premultiplied::Of(pixel));
    // In a line of 10, a window of 25 holds two whole copies and 5 more pixels, counted from its
    // left end.
    sum.Add(whole, window / length);
    for (int64_t p = -left; p < -left + window % length; ++p) sum.Add(at(p));
  } else {
    for (int64_t p = std::max(-left, 0); p <= std::min<int64_t>(right, length - 1); ++p) sum.Add(at(p));
  }

  for (int i = 0; i < length; ++i) {
    // Leaves out a window without any alpha, which the colour average would divide by.
    if (sum.alpha <= 0) {
      out[i] = 0;
    } else if (alpha_only()) {
      // The divisor is the whole window, including positions past the ends of the line, so without
      // wrapping the image fades out at its edges.
      out[i] = static_cast<Pixel>(std::min<int64_t>(255, sum.alpha / window)) << 24;
    } else {
      const auto colour = [&](int64_t channel) {
        // Dividing by the summed alpha restores straight colour: red 200 at alpha 255 beside a
        // transparent pixel sums to 51000 / 255 = 200, while alpha drops to 127.
        return std::min<int64_t>(255, (channel + sum.alpha / 2) / sum.alpha);
      };
      out[i] =
          PackPixel(colour(sum.red), colour(sum.green), colour(sum.blue), std::min<int64_t>(255, sum.alpha / window));
    }
    // Moves the window on to pixel i + 1. The sums are integers, so adding and subtracting leaves
    // no drift along the line.
    sum.Add(at(int64_t{i} + right + 1));
    sum.Subtract(at(int64_t{i} - left));
  }
}

void VectorBlurFilter::WeightedPass(std::span<const Pixel> in, std::span<Pixel> out,
                                    std::span<const float> kernel) const {
  const int length = static_cast<int>(in.size());
  const int r = static_cast<int>(kernel.size()) / 2;
  const bool wrap = edge_mode_ == BlurEdgeMode::Wrap;
  for (int i = 0; i < length; ++i) {
    double alpha = 0, red = 0, green = 0, blue = 0;
    for (int k = -r; k <= r; ++k) {
      const int64_t position = int64_t{i} + k;
      // Skipped positions are not made up for in the weights, so they count as transparent.
      if (!wrap && (position < 0 || position >= length)) continue;
      const Pixel pixel = in[wrap ? Wrapped(position, length) : position];
      const double a = AlphaOf(pixel);
      if (a == 0) continue;
      const double w = kernel[r + k];
      alpha += a * w;
      // The factor 255 cancels out below, where the colour is multiplied by 255 and divided by the
      // summed alpha.
      const double weight = a / 255 * w;
      red += RedOf(pixel) * weight;
      green += GreenOf(pixel) * weight;
      blue += BlueOf(pixel) * weight;
    }
    const uint32_t out_alpha = RoundedChannel(alpha);
    // Also keeps a zero alpha from being divided by.
    if (out_alpha == 0) {
      out[i] = 0;
    } else if (alpha_only()) {
      out[i] = out_alpha << 24;
    } else {
      const auto colour = [&](double channel) { return RoundedChannel(channel * 255 / alpha); };
      out[i] = PackPixel(colour(red), colour(green), colour(blue), out_alpha);
    }
  }
}

/// Blurs `line` along one axis; `scratch` is as long as the line.
void VectorBlurFilter::BlurLine(const Axis& axis, std::span<Pixel> line, std::span<Pixel> scratch) const {
  if (axis.kernel) {
    WeightedPass(line, scratch, std::span<const float>(axis.kernel.get(), axis.size));
    std::copy(scratch.begin(), scratch.end(), line.begin());
    return;
  }
  // Three boxes approximate the Gaussian; an even box is off centre, so the first two lean opposite ways.
  const int e = axis.size / 2;
  // A size of 4 gives windows of 2 left and 1 right, then 1 left and 2 right, then 2 on both
  // sides: the two leanings cancel and the last box is 5 wide. An odd size uses the same centred
  // box three times.
  const bool even = axis.size % 2 == 0;
  BoxPass(line, scratch, e, even ? e - 1 : e);
  BoxPass(scratch, line, even ? e - 1 : e, e);
  BoxPass(line, scratch, e, e);
  std::copy(scratch.begin(), scratch.end(), line.begin());
}

Status VectorBlurFilter::Apply(uint8_t* pixels, int width, int height, int stride, int x, int y, int w, int h) {
  // A size of 0 means that no deviation has been set for that axis.
  if (!HasSource() || !pixels || x_.size == 0 || y_.size == 0) return STATUS_ERROR;
  const auto placed = ClipRects(x, y, w, h, width, height, false);
  if (!placed) return STATUS_ERROR;
  stride = stride / 4 * 4;
  const auto target = [&](int column, int row) -> Pixel& {
    return reinterpret_cast<Pixel*>(pixels + static_cast<ptrdiff_t>(row) * stride)[column];
  };

  // Each line is read whole before it is written, so the source may be the target itself.
  const size_t longest = static_cast<size_t>(std::max(placed->width, placed->height));
  // Two line buffers followed by the columns of one strip, all `longest` apart so that they serve
  // rows and columns alike.
  std::unique_ptr<Pixel[]> buffers(new (std::nothrow) Pixel[(2 + kColumnStrip) * longest]);
  if (!buffers) return STATUS_NO_MEMORY;

  const std::span<Pixel> row(buffers.get(), placed->width);
  const std::span<Pixel> row_scratch(buffers.get() + longest, placed->width);
  // All rows must be finished before the columns start, because the vertical pass takes its input
  // from the target.
  for (int j = 0; j < placed->height; ++j) {
    for (int i = 0; i < placed->width; ++i) row[i] = SourcePixel(placed->source_x + i, placed->source_y + j);
    BlurLine(x_, row, row_scratch);
    for (int i = 0; i < placed->width; ++i) target(placed->target_x + i, placed->target_y + j) = row[i];
  }

  // Columns go in strips as wide as a cache line, so that each row of the target is fetched once a strip.
  Pixel* const columns = buffers.get() + 2 * longest;
  // Shares its memory with `row_scratch`, which is no longer needed by now.
  const std::span<Pixel> column_scratch(buffers.get() + longest, placed->height);
  for (int first = 0; first < placed->width; first += kColumnStrip) {
    // The last strip may be narrower: a width of 40 gives 16, 16 and 8.
    const int strip = std::min(kColumnStrip, placed->width - first);
    for (int j = 0; j < placed->height; ++j)
      for (int k = 0; k < strip; ++k)
        columns[k * longest + j] = target(placed->target_x + first + k, placed->target_y + j);
    // Each gathered column lies contiguous in memory, so BlurLine treats it like a row.
    for (int k = 0; k < strip; ++k)
      BlurLine(y_, std::span<Pixel>(columns + k * longest, placed->height), column_scratch);
    for (int j = 0; j < placed->height; ++j)
      for (int k = 0; k < strip; ++k)
        target(placed->target_x + first + k, placed->target_y + j) = columns[k * longest + j];
  }
  return STATUS_OK;
}

}  // namespace torvi
