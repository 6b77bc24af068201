/*
 * Stores an animation frame as packed palette indices and turns them into pixels only when the
 * frame is drawn. The constructor fixes the depth and row size, AddIndexedLine fills rows in any
 * order, and DrawInto skips those that never came.
 */
#include "images/store/software_bitmap.h"

#include <algorithm>

#include "images/bitmap.h"
#include "images/decoders/decoder_input.h"

namespace torvi {

// Three colours need 2 bits, so a row 5 pixels wide takes 10 bits, rounded up to 2 bytes.
SoftwareBitmap::SoftwareBitmap(Size size, std::span<const Pixel> palette)
    : size_(size),
      bits_(palette.size() <= 2    ? 1
            : palette.size() <= 4  ? 2
            : palette.size() <= 16 ? 4
                                   : 8),
      stride_((static_cast<size_t>(size.width) * bits_ + 7) / 8),
      palette_(palette.begin(), palette.end()),
      rows_(stride_ * size.height),
      arrived_(size.height) {
  // Filling the palette to a power of two gives every index that fits the depth an entry.
  palette_.resize(size_t{1} << bits_, kOpaqueBlack);
}

void SoftwareBitmap::AddIndexedLine(std::span<const uint8_t> indices, int y) {
  if (y < 0 || y >= size_.height) return;
  arrived_[y] = true;
  uint8_t* const row = rows_.data() + y * stride_;
  std::fill_n(row, stride_, 0);
  for (size_t x = 0; x < std::min<size_t>(indices.size(), size_.width); ++x) {
    // The leftmost pixel takes the highest bits: at 2 bits, x = 2 is shifted left by 2. The mask
    // keeps an oversized index out of its neighbours.
    row[x * bits_ / 8] |= (indices[x] & (palette_.size() - 1)) << (8 - bits_ - x * bits_ % 8);
  }
}

bool SoftwareBitmap::IsOpaque() const {
  return std::ranges::all_of(palette_, [](Pixel entry) { return AlphaOf(entry) == 255; }) &&
         std::find(arrived_.begin(), arrived_.end(), false) == arrived_.end();
}

void SoftwareBitmap::DrawInto(Bitmap& target, Point position) const {
  const Rect area = Rect::At(position, size_).Intersection(target.Bounds());
  if (area.IsEmpty()) return;
  for (int y = area.y; y < area.Bottom(); ++y) {
    if (!arrived_[y - position.y]) continue;
    const uint8_t* const source = rows_.data() + (y - position.y) * stride_;
    const std::span<Pixel> row = target.Row(y);
    for (int x = area.x; x < area.Right(); ++x) {
      const Pixel pixel = palette_[PackedSample(source, x - position.x, bits_)];
      if (AlphaOf(pixel) != 0) row[x] = pixel;
    }
  }
}

}  // namespace torvi
