/*
 * Restores filtered PNG rows and expands their samples to pixels or palette indices. Unfiltering
 * works on whole bytes in place and must come first, since conversion reads the restored samples.
 * The layout decides how samples are unpacked, scaled and matched against a transparent colour.
 */
#include "images/decoders/png_rows.h"

#include <algorithm>
#include <cstdlib>

#include "images/decoders/decoder_input.h"
#include "images/pixel_format.h"

namespace torvi {
namespace {

enum class Filter : uint8_t { None, Sub, Up, Average, Paeth };

// The estimate is left + above - corner, and the closest neighbour wins, with ties going to left,
// then above. For 10, 20 and 12 the estimate is 18 and the distances are 8, 2 and 6, so above is
// chosen.
int PaethPredictor(int left, int above, int corner) {
  const int from_left = std::abs(above - corner);
  const int from_above = std::abs(left - corner);
  const int from_corner = std::abs(left + above - 2 * corner);
  const int nearer = from_above <= from_corner ? above : corner;
  return from_left <= std::min(from_above, from_corner) ? left : nearer;
}

/// Works a pixel at a time, so that the neighbours to the left stay in registers.
template <size_t kPixelBytes, typename Predictor>
void Unfilter(std::span<uint8_t> row, const uint8_t* prior, Predictor predict) {
  // Neighbours to the left of the first pixel count as zero.
  uint8_t left[kPixelBytes] = {};
  uint8_t corner[kPixelBytes] = {};
  for (size_t i = 0; i < row.size(); i += kPixelBytes) {
#pragma GCC unroll 8
    for (size_t k = 0; k < kPixelBytes; ++k) {
      const uint8_t above = prior[i + k];
      // Sums wrap modulo 256, as the filters require: 200 + 100 is stored as 44.
      left[k] = static_cast<uint8_t>(row[i + k] + predict(left[k], above, corner[k]));
      row[i + k] = left[k];
      corner[k] = above;
    }
  }
}

template <size_t kPixelBytes>
void Unfilter(Filter filter, std::span<uint8_t> row, const uint8_t* prior) {
  switch (filter) {
    case Filter::Sub: return Unfilter<kPixelBytes>(row, prior, [](int left, int, int) { return left; });
    case Filter::Up: return Unfilter<kPixelBytes>(row, prior, [](int, int above, int) { return above; });
    case Filter::Average:
      // Added as ints, so the sum keeps its ninth bit: 200 and 100 average to 150.
      return Unfilter<kPixelBytes>(row, prior, [](int left, int above, int) { return (left + above) / 2; });
    case Filter::Paeth:
      return Unfilter<kPixelBytes>(row, prior, [](int a, int b, int c) { return PaethPredictor(a, b, c); });
    // None and unknown filter numbers leave the row as it is.
    default: return;
  }
}

uint16_t Sample(const uint8_t* row, size_t index, int depth) {
  return depth == 16 ? row[2 * index] << 8 | row[2 * index + 1] : PackedSample(row, index, depth);
}

void ConvertGrey(const PngPixelLayout& layout, const uint8_t* row, std::span<uint32_t> pixels) {
  for (size_t x = 0; x < pixels.size(); ++x) {
    const uint32_t sample = Sample(row, x, layout.depth);
    // Scales to the full range, so a 4-bit 7 becomes 7 * 255 / 15 = 119.
    const uint32_t grey = layout.depth == 16 ? sample >> 8 : sample * 255 / ((1u << layout.depth) - 1);
    // Compares the whole sample: 0x1234 and 0x1235 give the same grey, but only the one equal to
    // the key turns transparent.
    const bool keyed = layout.transparent_key && (*layout.transparent_key)[0] == sample;
    pixels[x] = PackPixel(grey, grey, grey, keyed ? 0 : 255);
  }
}

// Reads the source row again, because the pixels no longer hold the low bytes of 16-bit samples.
void ApplyRgbKey(const PngPixelLayout& layout, const uint8_t* row, std::span<uint32_t> pixels) {
  for (size_t x = 0; x < pixels.size(); ++x) {
    const std::array<uint16_t, 3> color{Sample(row, 3 * x, layout.depth), Sample(row, 3 * x + 1, layout.depth),
                                        Sample(row, 3 * x + 2, layout.depth)};
    if (color == *layout.transparent_key) pixels[x] &= ~kOpaqueBlack;
  }
}

}  // namespace

bool PngPixelLayout::IsValid() const {
  const bool packed = depth == 1 || depth == 2 || depth == 4;
  // The type may be any byte cast to the enum; values without a case fall through to false.
  switch (color_type) {
    case PngColorType::Grey: return packed || depth == 8 || depth == 16;
    case PngColorType::Palette: return packed || depth == 8;
    case PngColorType::Rgb:
    case PngColorType::GreyAlpha:
    case PngColorType::Rgba: return depth == 8 || depth == 16;
  }
  return false;
}

int PngPixelLayout::BitsPerPixel() const {
  // Indexed by colour type, with 0 for the unused numbers 1 and 5. Only a layout that passed
  // IsValid stays within the array.
  static constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
  return depth * kChannels[static_cast<int>(color_type)];
}

void PngUnfilterRow(uint8_t filter, std::span<uint8_t> row, const uint8_t* prior, size_t pixel_bytes) {
  const auto kind = static_cast<Filter>(filter);
  switch (pixel_bytes) {
    case 1: return Unfilter<1>(kind, row, prior);
    case 2: return Unfilter<2>(kind, row, prior);
    case 3: return Unfilter<3>(kind, row, prior);
    case 4: return Unfilter<4>(kind, row, prior);
    case 6: return Unfilter<6>(kind, row, prior);
    // Takes 16-bit RGBA, the one valid layout with 8 bytes a pixel.
    default: return Unfilter<8>(kind, row, prior);
  }
}

void PngConvertRow(const PngPixelLayout& layout, const uint8_t* row, std::span<uint32_t> pixels) {
  // Zero below 8 bits, but those depths occur only for grey and palette rows, which do not use
  // `convert`.
  const size_t step = layout.depth / 8;  // Of a 16-bit sample only the first, most significant byte is kept.
  const auto convert = [&](size_t channels, auto pixel_at) {
    const uint8_t* source = row;
    for (uint32_t& pixel : pixels) {
      pixel = pixel_at(source);
      source += channels * step;
    }
  };
  switch (layout.color_type) {
    case PngColorType::Grey: return ConvertGrey(layout, row, pixels);
    case PngColorType::Palette:
      // The index is not checked against the palette, hence the padding it needs beforehand.
      for (size_t x = 0; x < pixels.size(); ++x) pixels[x] = layout.palette[PackedSample(row, x, layout.depth)];
      return;
    case PngColorType::GreyAlpha:
      return convert(2, [=](const uint8_t* s) { return PackPixel(s[0], s[0], s[0], s[step]); });
    case PngColorType::Rgba:
      return convert(4, [=](const uint8_t* s) { return PackPixel(s[0], s[step], s[2 * step], s[3 * step]); });
    case PngColorType::Rgb:
      convert(3, [=](const uint8_t* s) { return PackPixel(s[0], s[step], s[2 * step]); });
      // Has to follow the conversion, which writes every pixel anew and would undo the cleared
      // alpha.
      if (layout.transparent_key) ApplyRgbKey(layout, row, pixels);
      return;
  }
}

void PngConvertRow(const PngPixelLayout& layout, const uint8_t* row, std::span<uint8_t> indices) {
  if (layout.depth == 8) {
    std::copy_n(row, indices.size(), indices.begin());
    return;
  }
  for (size_t x = 0; x < indices.size(); ++x) indices[x] = PackedSample(row, x, layout.depth);
}

}  // namespace torvi
