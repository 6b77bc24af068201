// The device-independent bitmap headers that BMP files, and the images inside icon files, begin with. Offsets count
// from the start of each header; all fields are little-endian.
#pragma once

#include <cstddef>

namespace torvi::bitmap_header {

/// The oldest form, with 16-bit sides and three-byte palette entries.
namespace core {
constexpr size_t kSize = 12, kWidth = 4, kHeight = 6, kBitCount = 10;
constexpr size_t kPaletteEntrySize = 3;
}  // namespace core

/// The common form and those that extend it: 32-bit sides (a negative height runs top down) and four-byte palette
/// entries. The bit-field masks, when used, follow it.
namespace info {
constexpr size_t kHeaderSize = 0, kWidth = 4, kHeight = 8, kBitCount = 14, kCompression = 16, kColorsUsed = 32;
constexpr size_t kSize = 40;
constexpr size_t kPaletteEntrySize = 4;
constexpr size_t kMaskSize = 4, kMasksSize = 3 * kMaskSize;
}  // namespace info

}  // namespace torvi::bitmap_header
