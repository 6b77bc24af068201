#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "images/pixels/software_bitmap_data.h"

namespace torvi {

/// A picture in memory. To draw into it, make a Painter over its Surface().
class Bitmap {
 public:
  /// All bytes start as zero, and a palette as white. Null when the size is negative or memory is short.
  static std::unique_ptr<Bitmap> Create(Size size, PixelFormat format = PixelFormat::Argb8888);

  int Width() const { return surface_.GetSize().width; }
  int Height() const { return surface_.GetSize().height; }
  Size GetSize() const { return surface_.GetSize(); }
  Rect Bounds() const { return Rect::At({}, GetSize()); }
  PixelFormat Format() const { return surface_.Format(); }
  int BitsPerPixel() const { return 8 * BytesPerPixel(Format()); }
  int GetBytesPerLine() const { return surface_.Stride(); }
  size_t ByteCount() const { return sizeof(uint32_t) * (storage_.size() + palette_.size()); }
  bool IsIndexed() const { return Format() == PixelFormat::Index8; }
  /// Whether some pixels may be less than opaque.
  bool HasAlpha() const { return has_alpha_; }

  const SoftwareBitmapData& Surface() const { return surface_; }
  uint8_t* GetPointer() { return reinterpret_cast<uint8_t*>(storage_.data()); }
  /// A row in place, for a bitmap of Argb8888.
  std::span<Pixel> Row(int y) { return std::span(storage_).subspan(size_t{1} * y * Width(), Width()); }

  // Rows outside the bitmap, and pixels beyond its width, are left alone.

  /// Stores a row, converting it; nothing for an indexed bitmap.
  void AddLine(std::span<const Pixel> pixels, int y);
  void GetLine(std::span<Pixel> pixels, int y) const;
  void AddIndexedLine(std::span<const uint8_t> indices, int y);
  std::span<const uint8_t> GetIndexedLine(int y) const;
  /// Entries may be transparent.
  void SetPalette(std::span<const Pixel> palette);
  std::span<const Pixel> GetPalette() const { return palette_; }

  /// Stores a colour, or for an indexed bitmap an index, without blending.
  void Fill(Pixel value, const Rect& rect) { surface_.FillRect(rect, value); }
  /// A bitmap of `size` covered with copies of this one; null when memory is short.
  std::unique_ptr<Bitmap> CreateTiled(Size size) const;

 private:
  Bitmap(Size size, PixelFormat format, int stride);

  std::vector<uint32_t> storage_;
  std::vector<Pixel> palette_;
  SoftwareBitmapData surface_;
  bool has_alpha_;
};

}  // namespace torvi
