#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace torvi {

enum class PngColorType : uint8_t { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

/// How the samples of a PNG row become colours: the contents of IHDR, PLTE and tRNS.
struct PngPixelLayout {
  PngColorType color_type = PngColorType::Grey;
  int depth = 0;
  std::vector<uint32_t> palette;
  std::optional<std::array<uint16_t, 3>> transparent_key;

  bool IsValid() const;
  int BitsPerPixel() const;
  size_t RowBytes(int width) const { return (static_cast<size_t>(width) * BitsPerPixel() + 7) / 8; }
};

/// Undoes the row filter in place (PNG §9). `prior` is the unfiltered row above, or zeros.
void PngUnfilterRow(uint8_t filter, std::span<uint8_t> row, const uint8_t* prior, size_t pixel_bytes);

/// Expands a row to 0xAARRGGBB pixels. A palette must have been padded to 256 entries.
void PngConvertRow(const PngPixelLayout& layout, const uint8_t* row, std::span<uint32_t> pixels);
/// Expands a row of 1 to 8 bits a sample to one index a byte.
void PngConvertRow(const PngPixelLayout& layout, const uint8_t* row, std::span<uint8_t> indices);

}  // namespace torvi
