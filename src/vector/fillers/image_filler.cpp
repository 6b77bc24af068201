/*
 * Paints a row with pixels of an image, stepping through texel space in 16.16 fixed point.
 * SetBitmap or SetPixels attaches the image, in place or as an owned copy, and Fill maps the two
 * ends of the span through the inverse transform and walks between them. ResolveAxis applies the
 * spread method to each coordinate, and Texel reads within `region_`. Bilinear sampling needs
 * premultiplied pixels, which Fill has made on first need; the sampled colour is turned back to
 * straight alpha before Composite lays it down.
 */
#include "vector/fillers/image_filler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "images/bitmap.h"
#include "vector/render_target.h"

namespace torvi {
namespace {

constexpr int64_t kOne = 65536;  // One texel in 16.16.
// Texel coordinates are clamped here before they become 16.16 values: far enough out to tile any image.
constexpr double kCoordinateLimit = 1e12;

// Rounds towards minus infinity where plain division rounds towards zero: -1 by 4 gives -1, so
// coordinates left of the image fall in tile -1 and not in tile 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// Clamping does not remove a NaN, so callers test for finite values first. 1.5 texels become
// 98304.
int64_t ToFixed(float texel) {
  const double clamped = std::clamp(static_cast<double>(texel), -kCoordinateLimit, kCoordinateLimit);
  return static_cast<int64_t>(std::floor(clamped * kOne) + 0.5);
}

/// Where one coordinate lands in the image along one axis.
struct AxisSample {
  int index = 0;
  int next = 0;  ///< The neighbour that bilinear sampling blends towards.
  uint32_t weight = 0;
  bool outside = false;
};

// Splits u into a tile number and a position inside that tile; `size` must be positive. For size 4
// and u at -0.5 texels, tile is -1 and local 3.5 texels: a repeating image gets index 3, weight
// 128 and next 0.
AxisSample ResolveAxis(int64_t u, int size, SpreadMethod spread) {
  const int64_t span = int64_t{size} * kOne;
  const int64_t tile = FloorDiv(u, span);
  int64_t local = u - tile * span;
  AxisSample sample;
  switch (spread) {
    case SpreadMethod::Repeat: break;
    case SpreadMethod::Reflect:
      if (tile & 1) {
        // Odd tiles are mirrored: with size 4, 5.25 texels lie 1.25 into tile 1 and become 2.75.
        local = span - local;
        if (local >= span) local -= span;
      }
      break;
    case SpreadMethod::Pad:
      if (tile < 0) local = 0;
      // The start of the last texel, with weight 0, so the edge colour goes on unblended.
      if (tile > 0) local = span - kOne;
      break;
    case SpreadMethod::None: sample.outside = tile != 0; break;
  }
  sample.index = static_cast<int>(local >> 16);
  sample.weight = static_cast<uint32_t>((local >> 8) & 255);
  sample.next = sample.index + 1;
  if (sample.next == size) {
    // Only a repeating image blends its last column with the first of the next tile.
    sample.next = spread == SpreadMethod::Repeat ? 0 : sample.index;
    if (spread != SpreadMethod::Repeat) sample.weight = 0;
  }
  return sample;
}

}  // namespace

// Multiplies by alpha + 1 and shifts, avoiding a division: a channel of 200 at alpha 128 gives 200
// * 129 >> 8 = 100.
Pixel PremultiplyPixel(Pixel pixel) {
  const uint32_t alpha = AlphaOf(pixel);
  if (alpha == 0) return 0;
  if (alpha == 255) return pixel;
  const uint32_t l = alpha + 1;
  return PackPixel((RedOf(pixel) * l) >> 8, (GreenOf(pixel) * l) >> 8, (BlueOf(pixel) * l) >> 8, alpha);
}

Pixel UnpremultiplyPixel(Pixel pixel) {
  const uint32_t alpha = AlphaOf(pixel);
  if (alpha == 0 || alpha == 255) return pixel;
  // The inverse is not exact: 100 at alpha 128 comes back as 198, not 200. The cap is for channels
  // larger than their alpha allows, which would run past 255.
  const auto channel = [&](uint32_t v) { return std::min<uint32_t>(255, v * 256 / (alpha + 1)); };
  return PackPixel(channel(RedOf(pixel)), channel(GreenOf(pixel)), channel(BlueOf(pixel)), alpha);
}

void VectorImageFiller::DropPixels() {
  owned_.reset();
  pixels_ = nullptr;
  width_ = height_ = stride_ = 0;
  // An empty rectangle, which makes Fill return until an image is attached.
  region_ = {0, 0, -1, -1};
}

Status VectorImageFiller::SetBitmap(Bitmap& bitmap, bool premultiplied) {
  opacity = 255;
  DropPixels();
  premultiplied_ = premultiplied;
  const int width = bitmap.Width(), height = bitmap.Height();
  if (bitmap.Format() == PixelFormat::Argb8888) {
    // The pixels stay in the bitmap's memory, so the bitmap has to outlive this use of them.
    pixels_ = bitmap.GetPointer();
    stride_ = bitmap.GetBytesPerLine();
  } else {
    owned_ = AllocatePixelBytes(int64_t{width} * height, 4);
    if (!owned_) return STATUS_NO_MEMORY;
    for (int y = 0; y < height; ++y)
      bitmap.GetLine(std::span<Pixel>(reinterpret_cast<Pixel*>(owned_.get()) + static_cast<ptrdiff_t>(y) * width,
                                      static_cast<size_t>(width)),
                     y);
    pixels_ = owned_.get();
    stride_ = 4 * width;
  }
  width_ = width;
  height_ = height;
  region_ = {0, 0, width - 1, height - 1};
  return STATUS_OK;
}

Status VectorImageFiller::SetPixels(const uint8_t* pixels, int width, int height, int stride, PixelOptions options) {
  opacity = 255;
  // The former image goes before the arguments are checked, so after a failure nothing is painted
  // rather than stale pixels.
  DropPixels();
  premultiplied_ = options.premultiplied;
  if (!pixels || width <= 0 || height <= 0) return STATUS_BAD_ARGUMENT;
  if (options.copy) {
    // The count is 64-bit because width * height may overflow an int. The copy is packed to 4 *
    // width bytes a row, whatever the source stride.
    owned_ = AllocatePixelBytes(int64_t{width} * height, 4);
    if (!owned_) return STATUS_NO_MEMORY;
    for (int y = 0; y < height; ++y)
      std::memcpy(owned_.get() + static_cast<ptrdiff_t>(y) * width * 4, pixels + static_cast<ptrdiff_t>(y) * stride,
                  4 * static_cast<size_t>(width));
    pixels_ = owned_.get();
    stride_ = 4 * width;
  } else {
    pixels_ = pixels;
    stride_ = stride;
  }
  width_ = width;
  height_ = height;
  region_ = {0, 0, width - 1, height - 1};
  return STATUS_OK;
}

Status VectorImageFiller::PremultiplyRegion(int x0, int y0, int x1, int y1) {
  if (!pixels_) return STATUS_ERROR;
  // The extra pixel on each side serves bilinear sampling, which also reads the next column and
  // row; the clamps keep it inside the image.
  const Region grown{std::clamp(x0 - 1, 0, width_ - 1), std::clamp(y0 - 1, 0, height_ - 1),
                     std::clamp(x1 + 1, 0, width_ - 1), std::clamp(y1 + 1, 0, height_ - 1)};
  // Pixels that are premultiplied already leave `region_` as it was, so a second call does not
  // move the rectangle.
  if (premultiplied_) return STATUS_OK;
  uint8_t* destination = owned_.get();
  std::unique_ptr<uint8_t[]> fresh;
  if (!destination) {
    fresh = AllocatePixelBytes(int64_t{width_} * height_, 4);
    if (!fresh) return STATUS_NO_MEMORY;
    destination = fresh.get();
  }
  // With an owned buffer the conversion runs in place, so input and output must share its stride;
  // a fresh one is packed.
  const int destination_stride = owned_ ? stride_ : 4 * width_;
  for (int y = grown.y0; y <= grown.y1; ++y) {
    const auto* in = reinterpret_cast<const Pixel*>(pixels_ + static_cast<ptrdiff_t>(y) * stride_);
    auto* out = reinterpret_cast<Pixel*>(destination + static_cast<ptrdiff_t>(y) * destination_stride);
    for (int x = grown.x0; x <= grown.x1; ++x) out[x] = PremultiplyPixel(in[x]);
  }
  if (fresh) {
    owned_ = std::move(fresh);
    pixels_ = owned_.get();
    stride_ = 4 * width_;
  }
  // The rest of a fresh copy holds nothing: sampling stays inside the rectangle.
  region_ = grown;
  // From here the flag holds for the pixels inside `region_` only; an owned buffer still has
  // straight colours around it.
  premultiplied_ = true;
  return STATUS_OK;
}

// Converts the whole image once; later calls return at the flag. Pixels used in place are copied
// first, so the caller's memory is not written.
bool VectorImageFiller::MakePremultiplied() {
  if (premultiplied_) return true;
  if (!owned_) {
    auto copy = AllocatePixelBytes(int64_t{width_} * height_, 4);
    if (!copy) return false;
    for (int y = 0; y < height_; ++y)
      std::memcpy(copy.get() + static_cast<ptrdiff_t>(y) * width_ * 4, pixels_ + static_cast<ptrdiff_t>(y) * stride_,
                  4 * static_cast<size_t>(width_));
    owned_ = std::move(copy);
    pixels_ = owned_.get();
    stride_ = 4 * width_;
  }
  for (int y = 0; y < height_; ++y) {
    auto* row = reinterpret_cast<Pixel*>(owned_.get() + static_cast<ptrdiff_t>(y) * stride_);
    for (int x = 0; x < width_; ++x) row[x] = PremultiplyPixel(row[x]);
  }
  premultiplied_ = true;
  return true;
}

Pixel VectorImageFiller::Texel(int x, int y) const {
  // The clamp applies after ResolveAxis, so even a wrapped or neighbouring index cannot leave the
  // converted rectangle.
  x = std::clamp(x, region_.x0, region_.x1);
  y = std::clamp(y, region_.y0, region_.y1);
  return reinterpret_cast<const Pixel*>(pixels_ + static_cast<ptrdiff_t>(y) * stride_)[x];
}

void VectorImageFiller::Fill(Pixel* row, int y, int x0, int x1, const uint16_t* coverage, int shift) {
  if (!pixels_ || region_.x1 < region_.x0 || region_.y1 < region_.y0 || x1 < x0) return;
  // Without memory for a premultiplied copy, nearest sampling still shows the image.
  const bool bilinear = smooth && !inverse_.IsPixelAligned() && MakePremultiplied();

  float fx0 = static_cast<float>(x0) + 0.5f, fy0 = static_cast<float>(y) + 0.5f;
  inverse_.Apply(fx0, fy0);
  if (!std::isfinite(fx0) || !std::isfinite(fy0)) return;
  // Texel centres are shifted onto whole numbers, which makes the bilinear weight 0 at a centre:
  // under the identity, pixel 3 maps to 3.5 and u becomes 3.0.
  int64_t u = ToFixed(fx0 - 0.5f), v = ToFixed(fy0 - 0.5f);
  int64_t du = 0, dv = 0;
  if (x1 > x0) {
    float fx1 = static_cast<float>(x1) + 0.5f, fy1 = static_cast<float>(y) + 0.5f;
    inverse_.Apply(fx1, fy1);
    // With an end that is not finite the steps stay 0, and the whole span samples the first point.
    if (std::isfinite(fx1) && std::isfinite(fy1)) {
      du = static_cast<int64_t>(static_cast<double>(ToFixed(fx1 - 0.5f) - u) / (x1 - x0) + 0.5);
      dv = static_cast<int64_t>(static_cast<double>(ToFixed(fy1 - 0.5f) - v) / (x1 - x0) + 0.5);
    }
  }
  if (!bilinear) {
    // Nearest sampling takes back the half texel: 3.0 becomes 3.5, and index 3 then holds for
    // anything from 3.0 up to 4.0.
    u += kOne / 2;
    v += kOne / 2;
  }
  for (int x = x0; x <= x1; ++x, u += du, v += dv) {
    const uint32_t cover = coverage[x] >> shift;
    if (!cover) continue;
    const AxisSample sx = ResolveAxis(u, width_, spread_x);
    const AxisSample sy = ResolveAxis(v, height_, spread_y);
    Pixel colour;
    if (sx.outside || sy.outside) {
      colour = outside_colour;
    } else if (bilinear) {
      // A weight of 0 skips the neighbour, saving reads and a blend.
      const Pixel top = sx.weight ? InterpolatePixel(Texel(sx.index, sy.index), Texel(sx.next, sy.index), sx.weight)
                                  : Texel(sx.index, sy.index);
      Pixel sample = top;
      if (sy.weight) {
        const Pixel bottom = sx.weight ? InterpolatePixel(Texel(sx.index, sy.next), Texel(sx.next, sy.next), sx.weight)
                                       : Texel(sx.index, sy.next);
        sample = InterpolatePixel(top, bottom, sy.weight);
      }
      // Blending premultiplied values keeps the hidden colour of transparent texels out of the
      // result; Composite weighs by alpha itself and needs straight colours.
      colour = UnpremultiplyPixel(sample);
    } else {
      colour = Texel(sx.index, sy.index);
      if (premultiplied_) colour = UnpremultiplyPixel(colour);
    }
    Composite(row[x], colour, cover);
  }
}

}  // namespace torvi
