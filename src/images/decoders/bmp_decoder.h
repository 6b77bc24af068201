#pragma once

#include <array>
#include <vector>

#include "images/decoders/bitmap_info_header.h"
#include "images/decoders/image_decoder.h"

namespace torvi {

/// Decodes BMP files: 1 to 32 bits a pixel, plain, with bit fields or run-length coded.
class BmpDecoder final : public ImageDecoder {
 public:
  using ImageDecoder::ImageDecoder;

 private:
  enum class State { Header, Palette, Rows, Runs };
  enum class Compression : uint32_t { None, Rle8, Rle4, BitFields };
  /// The red, green and blue of 16-bit pixels when the file gives no masks: five bits each.
  static constexpr std::array<uint32_t, 3> kMasks555{0x7C00, 0x03E0, 0x001F};

  DecodeStep Step(DecoderInput& input) override;

  DecodeStep ReadHeader(DecoderInput& input);
  bool IsSupported() const;
  DecodeStep ReadPalette(DecoderInput& input);
  DecodeStep ReadRow(DecoderInput& input);
  DecodeStep ReadRun(DecoderInput& input);
  DecodeStep ReadDelta(DecoderInput& input);
  uint32_t ColorOf16(uint32_t value) const;
  void ResolveAlpha();
  void PutPixels(const uint8_t* packed, int count, int period);
  void FillTo(int column);
  int LineOf(int row) const { return bottom_up_ ? size_.height - 1 - row : row; }
  DecodeStep FinishRow();

  State state_ = State::Header;
  uint64_t skip_ = 0;
  uint64_t gap_before_pixels_ = 0;
  Size size_;
  int bits_ = 0;
  Compression compression_ = Compression::None;
  bool bottom_up_ = true;
  bool alpha_seen_ = false;
  std::array<uint32_t, 3> masks_ = kMasks555;
  size_t palette_count_ = 0;
  size_t palette_entry_size_ = bitmap_header::info::kPaletteEntrySize;
  std::array<uint32_t, 256> palette_{};

  std::vector<uint32_t> row_;
  int rows_done_ = 0;
  int column_ = 0;
};

}  // namespace torvi
