#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "images/pixel_format.h"
#include "platform/status_codes.h"
#include "vector/fillers/image_filler.h"

namespace torvi {

class Bitmap;

enum class TargetFormat : uint8_t {
  Argb = 0,       ///< One 32-bit Pixel each.
  AlphaOnly = 1,  ///< One coverage byte each, 0 transparent to 255 opaque.
};

/// Composites (red, green, blue) with partial coverage `alpha` (1..254) over `destination`, in integers.
Pixel BlendPixel(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, Pixel destination);

/// A rectangle of pixels that the renderer addresses row by row: pixel (x, y) lies at pixels + y * stride + 4 * x.
class VectorRenderTarget {
 public:
  virtual ~VectorRenderTarget() = default;

  /// Copies the w by h block at (sx, sy) to (dx, dy) of `bitmap`; 0 for w or h means the whole width or height.
  /// Refuses a block that sticks out of either side.
  [[nodiscard]] Status CopyToBitmap(Bitmap& bitmap, int w, int h, int sx, int sy, int dx, int dy) const;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual TargetFormat GetFormat() const = 0;
  /// Inclusive pixel bounds of an area that drawing changed.
  virtual void MarkDirty(int x0, int x1, int y0, int y1) = 0;
  virtual uint8_t* GetPixels() = 0;
  const uint8_t* GetPixels() const { return const_cast<VectorRenderTarget*>(this)->GetPixels(); }
  virtual int GetStride() const = 0;
  /// A filler that shows this target's pixels as an image, made on first use and kept until the target goes.
  /// STATUS_ERROR for an alpha-only target.
  [[nodiscard]] Status GetImageFiller(VectorImageFiller** filler);

  /// For 32-bit targets.
  Pixel* Row(int y) { return reinterpret_cast<Pixel*>(GetPixels() + static_cast<ptrdiff_t>(y) * GetStride()); }
  const Pixel* Row(int y) const { return const_cast<VectorRenderTarget*>(this)->Row(y); }

 private:
  std::unique_ptr<VectorImageFiller> image_filler_;
};

/// Draws into a platform bitmap: straight into its memory when it is 32-bit, else into a copy that is written back
/// when the target is destroyed.
class VectorBitmapTarget final : public VectorRenderTarget {
 public:
  ~VectorBitmapTarget() override;

  [[nodiscard]] Status Bind(Bitmap& bitmap);

  int GetWidth() const override;
  int GetHeight() const override;
  TargetFormat GetFormat() const override { return TargetFormat::Argb; }
  void MarkDirty(int, int, int, int) override {}
  uint8_t* GetPixels() override { return pixels_; }
  using VectorRenderTarget::GetPixels;
  int GetStride() const override { return stride_; }

 private:
  void Release();

  Bitmap* bitmap_ = nullptr;
  uint8_t* pixels_ = nullptr;
  std::unique_ptr<Pixel[]> copy_;  ///< Owns `pixels_` unless they are the bitmap's own.
  int stride_ = 0;
};

/// Pixels of its own; remembers the union of what was drawn.
class VectorBufferTarget final : public VectorRenderTarget {
 public:
  /// The pixels are not cleared.
  [[nodiscard]] Status Allocate(int width, int height, TargetFormat format);

  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  TargetFormat GetFormat() const override { return format_; }
  void MarkDirty(int x0, int x1, int y0, int y1) override;
  uint8_t* GetPixels() override { return pixels_.get(); }
  using VectorRenderTarget::GetPixels;
  int GetStride() const override { return format_ == TargetFormat::AlphaOnly ? width_ : 4 * width_; }

  /// Where pixel (0, 0) lies in the target that this buffer masks.
  int origin_x = 0;
  int origin_y = 0;

  struct DirtyBox {
    int min_x = std::numeric_limits<int32_t>::max();
    int max_x = 0;
    int min_y = std::numeric_limits<int32_t>::max();
    int max_y = 0;
    bool IsEmpty() const { return max_x < min_x || max_y < min_y; }
  };
  /// Never reset here: owners read it to learn what was drawn.
  const DirtyBox& GetDirtyBox() const { return dirty_; }

 private:
  std::unique_ptr<uint8_t[]> pixels_;
  int width_ = 0;
  int height_ = 0;
  TargetFormat format_ = TargetFormat::Argb;
  DirtyBox dirty_;
};

/// Room for `count` items of `bytes` each, or null when the product passes 30 bits or memory is short.
std::unique_ptr<uint8_t[]> AllocatePixelBytes(int64_t count, int bytes);

}  // namespace torvi
