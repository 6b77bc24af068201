#pragma once

#include <cstdint>
#include <memory>

#include "platform/status_codes.h"
#include "vector/fillers/span_filler.h"

namespace torvi {

class Bitmap;

/// How a filler takes pixels that it is given.
struct PixelOptions {
  bool premultiplied = false;  ///< The colour channels are already multiplied by alpha.
  bool copy = false;           ///< Keep a copy; else the pixels are used in place and must outlive the filler.
};

/// Paints with the pixels of an image, mapped through the inverse transform: bilinear unless the mapping keeps the
/// pixel grid, and repeated, mirrored, padded or cut at the edges per axis.
class VectorImageFiller final : public VectorSpanFiller {
 public:
  /// Uses a 32-bit bitmap's memory in place and copies any other.
  [[nodiscard]] Status SetBitmap(Bitmap& bitmap, bool premultiplied);
  [[nodiscard]] Status SetPixels(const uint8_t* pixels, int width, int height, int stride, PixelOptions options);
  /// Premultiplies the inclusive rectangle grown by a pixel on every side, and from then on samples only inside
  /// it, so that a fresh copy's pixels outside it are never read.
  [[nodiscard]] Status PremultiplyRegion(int x0, int y0, int x1, int y1);

  void Fill(Pixel* row, int y, int x0, int x1, const uint16_t* coverage, int shift) override;
  bool IsPremultiplied() const override { return premultiplied_; }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  struct Region {
    int x0, y0, x1, y1;
  };
  /// The pixels in premultiplied form, in a copy of its own unless they already are; false when memory is short.
  bool MakePremultiplied();
  Pixel Texel(int x, int y) const;
  void DropPixels();

  const uint8_t* pixels_ = nullptr;
  std::unique_ptr<uint8_t[]> owned_;  ///< When set, `pixels_` points into it.
  bool premultiplied_ = false;
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;
  Region region_{0, 0, -1, -1};  ///< Where samples may be taken.
};

/// Each colour channel times alpha, in the renderer's integer rule.
Pixel PremultiplyPixel(Pixel pixel);
Pixel UnpremultiplyPixel(Pixel pixel);

}  // namespace torvi
