/*
 * Gives filters their view of the source image: SetSource records its pixels, size and format,
 * ClipRects fits a rectangle to source and target, and CopySource and SourcePixel read through
 * that view. The readers check no bounds, so coordinates must come from a Placement that ClipRects
 * returned. The pixels are borrowed, and SetSource has to be called again if the source's storage
 * changes.
 */
#include "vector/filters/vector_filter.h"

#include <algorithm>
#include <new>

#include "vector/render_target.h"

namespace torvi {

void VectorFilter::SetSource(const VectorRenderTarget& source, bool alpha_only) {
  source_pixels_ = source.GetPixels();
  source_width_ = static_cast<uint32_t>(source.GetWidth());
  source_height_ = static_cast<uint32_t>(source.GetHeight());
  source_stride_ = source.GetStride() / 4 * 4;
  source_is_bytes_ = source.GetFormat() == TargetFormat::AlphaOnly;
  // Byte rows need no 4-byte alignment, so their stride is kept exact: rounding 10 down to 8 would
  // skew the rows.
  if (source_is_bytes_) source_stride_ = source.GetStride();
  alpha_only_ = alpha_only || source_is_bytes_;
}

void VectorFilter::SetSourceOffset(int dx, int dy) {
  offset_x_ = dx;
  offset_y_ = dy;
}

std::optional<VectorFilter::Placement> VectorFilter::ClipRects(int x, int y, int w, int h, int target_width,
                                                               int target_height, bool use_offset) const {
  // 64-bit sums cannot overflow for int inputs.
  int64_t sx = x, sy = y, tx = x, ty = y;
  if (use_offset) {
    // A negative offset moves the reading position instead: -3 reads from x + 3 and writes at x.
    if (offset_x_ > 0)
      tx += offset_x_;
    else
      sx -= offset_x_;
    if (offset_y_ > 0)
      ty += offset_y_;
    else
      sy -= offset_y_;
  }
  // Negative positions fail along with those past the far edge.
  if (sx < 0 || sy < 0 || tx < 0 || ty < 0 || sx >= source_width_ || sy >= source_height_ || tx >= target_width ||
      ty >= target_height || w <= 0 || h <= 0)
    return std::nullopt;
  // With x = 90, w = 20, a source 100 wide and a target 95 wide, 5 columns remain.
  const int64_t width = std::min<int64_t>({w, source_width_ - sx, target_width - tx});
  const int64_t height = std::min<int64_t>({h, source_height_ - sy, target_height - ty});
  return Placement{static_cast<int>(sx), static_cast<int>(sy),    static_cast<int>(tx),
                   static_cast<int>(ty), static_cast<int>(width), static_cast<int>(height)};
}

std::unique_ptr<uint32_t[]> AllocateFilterPixels(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // A block of 16384 by 16384 pixels is exactly the limit and is refused. The memory is not
  // initialised.
  if (count >= kMaxFilterBytes / sizeof(uint32_t)) return nullptr;
  return std::unique_ptr<uint32_t[]>(new (std::nothrow) uint32_t[count]);
}

std::unique_ptr<uint32_t[]> VectorFilter::CopySource(const Placement& placed) const {
  std::unique_ptr<uint32_t[]> copy = AllocateFilterPixels(placed.width, placed.height);
  if (!copy) return nullptr;
  uint32_t* out = copy.get();
  for (int y = 0; y < placed.height; ++y)
    for (int x = 0; x < placed.width; ++x) *out++ = SourcePixel(placed.source_x + x, placed.source_y + y);
  return copy;
}

uint32_t VectorFilter::SourcePixel(int x, int y) const {
  const uint8_t* row = source_pixels_ + static_cast<ptrdiff_t>(y) * source_stride_;
  // Coverage becomes alpha over black: 0x80 reads as 0x80000000.
  if (source_is_bytes_) return uint32_t{row[x]} << 24;
  const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
  return alpha_only_ ? pixel & 0xFF000000u : pixel;
}

}  // namespace torvi
