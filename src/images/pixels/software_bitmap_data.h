#pragma once

#include <cstddef>
#include <cstdint>

#include "images/pixels/pixel_rows.h"
#include "platform/geometry.h"

namespace torvi::platform {
class GdiTextDevice;
}  // namespace torvi::platform

namespace torvi {

/// A drawing surface: a view of pixels that somebody else owns, with an origin and a clip of its own.
class SoftwareBitmapData {
 public:
  SoftwareBitmapData() = default;
  SoftwareBitmapData(Size size, int stride, PixelFormat format, void* pixels, const Pixel* palette = nullptr);

  Size GetSize() const { return size_; }
  int Stride() const { return stride_; }
  PixelFormat Format() const { return format_; }
  bool HasPixels() const { return pixels_ != nullptr; }
  /// The point must lie in VisibleRect().
  uint8_t* GetPixelAddress(Point point) const {
    return pixels_ + ptrdiff_t{point.y + origin_.y} * stride_ + (point.x + origin_.x) * BytesPerPixel(format_);
  }
  Pixel GetPixel(Point point) const;

  /// The part that exists in the underlying buffer; the clip always lies inside it.
  const Rect& VisibleRect() const { return visible_; }
  const Rect& Clip() const { return clip_; }
  void SetClip(const Rect& clip) { clip_ = clip.Intersection(visible_); }
  /// Whether blending into this surface accumulates alpha, as a translucent layer needs.
  void SetKeepsAlpha(bool keeps) { keeps_alpha_ = keeps; }
  bool KeepsAlpha() const { return keeps_alpha_; }
  /// Where (0, 0) lies in the underlying buffer.
  Point Origin() const { return origin_; }
  /// The text device whose bitmap the underlying buffer is, when it is one; text then goes straight into it.
  platform::GdiTextDevice* TextDevice() const { return text_device_; }
  void SetTextDevice(platform::GdiTextDevice* device) { text_device_ = device; }

  /// The same pixels with the origin at the corner of `rect`, and nothing visible outside it and the present clip.
  [[nodiscard]] SoftwareBitmapData Narrow(const Rect& rect) const;

  /// Stores the colour as it is, alpha included.
  void FillRect(const Rect& rect, Pixel color) const;
  /// Paints the colour over what is there.
  void BlendRect(const Rect& rect, Pixel color) const;
  void InvertRect(const Rect& rect) const;
  /// Draws `source`, from `from` on, into `destination`.
  void Blit(const SoftwareBitmapData& source, const Rect& destination, Point from, BlitMode mode = {}) const;
  void BlitScaled(const SoftwareBitmapData& source, const Rect& destination, const Rect& from,
                  BlitMode mode = {}) const;
  /// Moves into `destination` the pixels that lie `delta` before it.
  void MovePixels(const Rect& destination, Point delta) const;

 private:
  void ApplyToRows(const Rect& rect, FillRowFunction function, Pixel color) const;

  uint8_t* pixels_ = nullptr;
  const Pixel* palette_ = nullptr;
  Size size_;
  int stride_ = 0;
  PixelFormat format_ = PixelFormat::Argb8888;
  bool keeps_alpha_ = false;
  platform::GdiTextDevice* text_device_ = nullptr;
  Point origin_;
  Rect visible_;
  Rect clip_;
};

}  // namespace torvi
