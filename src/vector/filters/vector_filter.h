#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/status_codes.h"

namespace torvi {

class VectorRenderTarget;

/// Working memory of a filter stays below 30 bits of bytes.
inline constexpr size_t kMaxFilterBytes = size_t{1} << 30;
/// Room for a block of pixels, or null when it is too large or memory is short.
std::unique_ptr<uint32_t[]> AllocateFilterPixels(int width, int height);

/// A pixel operation that reads a source image and writes into a rectangle of a 32-bit target.
class VectorFilter {
 public:
  virtual ~VectorFilter() = default;

  /// Borrows the target's pixels: it must outlive every Apply that reads them. With `alpha_only` only the source's
  /// alpha is read, and colours come out as 0.
  void SetSource(const VectorRenderTarget& source, bool alpha_only);
  /// Source pixel (sx, sy) lies over target pixel (sx + dx, sy + dy).
  void SetSourceOffset(int dx, int dy);

  /// Writes only the rectangle's pixels. STATUS_ERROR without a source or target, or when nothing of the
  /// rectangle remains once clipped to both.
  [[nodiscard]] virtual Status Apply(uint8_t* pixels, int width, int height, int stride, int x, int y, int w,
                                     int h) = 0;

 protected:
  struct Placement {
    int source_x, source_y;
    int target_x, target_y;
    int width, height;
  };
  /// The rectangle cut to the source and the target, read from the source at the same place unless `use_offset`.
  std::optional<Placement> ClipRects(int x, int y, int w, int h, int target_width, int target_height,
                                     bool use_offset) const;

  /// The placed block of the source, row by row, so that a filter may read it while it writes over its own source.
  /// Null when memory is short.
  std::unique_ptr<uint32_t[]> CopySource(const Placement& placed) const;

  /// The source's pixel (x, y); only its alpha is meaningful for an alpha-only source.
  uint32_t SourcePixel(int x, int y) const;

  /// A row of a 32-bit source.
  const uint32_t* SourceRow(int y) const {
    return reinterpret_cast<const uint32_t*>(source_pixels_ + static_cast<ptrdiff_t>(y) * source_stride_);
  }
  bool HasSource() const { return source_pixels_ != nullptr; }
  bool alpha_only() const { return alpha_only_; }

 private:
  const uint8_t* source_pixels_ = nullptr;
  uint32_t source_width_ = 0;
  uint32_t source_height_ = 0;
  int source_stride_ = 0;
  bool source_is_bytes_ = false;  ///< One coverage byte a pixel rather than a 32-bit pixel.
  bool alpha_only_ = false;
  int offset_x_ = 0;
  int offset_y_ = 0;
};

}  // namespace torvi
