#include "images/decoders/bmp_decoder.h"

#include <algorithm>
#include <cstdlib>

#include "images/decoders/bitmap_info_header.h"
#include "images/decoders/decoder_input.h"
#include "images/pixel_format.h"

namespace torvi {
namespace {

namespace core = bitmap_header::core;
namespace info_header = bitmap_header::info;

namespace file_header {
constexpr size_t kSize = 14, kPixelOffset = 10;
}  // namespace file_header

constexpr int64_t kMaxSide = 32767;
constexpr int64_t kMaxPixels = 52'428'800;

enum RunEscape : uint8_t { kEndOfLine, kEndOfBitmap, kDelta };

}  // namespace

BmpDecoder::DecodeStep BmpDecoder::Step(DecoderInput& input) {
  if (!input.SkipPending(skip_)) return DecodeStep::NeedMoreData;
  switch (state_) {
    case State::Header: return ReadHeader(input);
    case State::Palette: return ReadPalette(input);
    case State::Rows: return ReadRow(input);
    case State::Runs: return ReadRun(input);
  }
  return DecodeStep::Corrupt;
}

BmpDecoder::DecodeStep BmpDecoder::ReadHeader(DecoderInput& input) {
  if (!input.Has(file_header::kSize + core::kSize)) return DecodeStep::NeedMoreData;
  DecoderInput info = input;
  info.Skip(file_header::kSize);
  uint64_t header_size = info.Little32(info_header::kHeaderSize);
  int64_t width = info.Little16(core::kWidth);
  int64_t height = info.Little16(core::kHeight);
  uint32_t colors_used = 0;
  if (header_size < info_header::kSize) {
    header_size = core::kSize;
    bits_ = info.Little16(core::kBitCount);
    palette_entry_size_ = core::kPaletteEntrySize;
  } else {
    if (!info.Has(info_header::kSize)) return DecodeStep::NeedMoreData;
    width = static_cast<int32_t>(info.Little32(info_header::kWidth));
    height = static_cast<int32_t>(info.Little32(info_header::kHeight));
    bits_ = info.Little16(info_header::kBitCount);
    compression_ = static_cast<Compression>(info.Little32(info_header::kCompression));
    colors_used = info.Little32(info_header::kColorsUsed);
  }
  if (compression_ == Compression::BitFields) {
    if (!info.Has(info_header::kSize + info_header::kMasksSize)) return DecodeStep::NeedMoreData;
    for (size_t i = 0; i < masks_.size(); ++i)
      masks_[i] = info.Little32(info_header::kSize + info_header::kMaskSize * i);
    header_size = std::max<uint64_t>(header_size, info_header::kSize + info_header::kMasksSize);
  }
  bottom_up_ = height > 0;
  height = std::abs(height);
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels || !IsSupported()) {
    return DecodeStep::Corrupt;
  }
  if (bits_ <= 8) {
    if (colors_used > 1u << bits_) return DecodeStep::Corrupt;
    palette_count_ = colors_used ? colors_used : 1u << bits_;
  }
  size_ = {static_cast<int>(width), static_cast<int>(height)};
  skip_ = file_header::kSize + header_size;
  const uint64_t palette_end = skip_ + palette_count_ * palette_entry_size_;
  gap_before_pixels_ = std::max<uint64_t>(input.Little32(file_header::kPixelOffset), palette_end) - palette_end;
  state_ = State::Palette;
  return BeginPicture(width, height);
}

bool BmpDecoder::IsSupported() const {
  if (compression_ == Compression::Rle4 || compression_ == Compression::Rle8) return bits_ == 4 || bits_ == 8;
  constexpr int kDepths[] = {1, 4, 8, 16, 24, 32};
  return compression_ <= Compression::BitFields && std::ranges::count(kDepths, bits_) != 0;
}

BmpDecoder::DecodeStep BmpDecoder::ReadPalette(DecoderInput& input) {
  if (!input.Has(palette_count_ * palette_entry_size_)) return DecodeStep::NeedMoreData;
  palette_.fill(kOpaqueBlack);
  for (size_t i = 0; i < palette_count_; ++i) {
    const auto entry = input.Take(palette_entry_size_);
    palette_[i] = PackPixel(entry[2], entry[1], entry[0]);
  }
  row_.assign(size_.width, kOpaqueBlack);

  ImageFrameData frame;
  frame.rect = {0, 0, size_.width, size_.height};
  frame.interlaced = true;
  frame.alpha = bits_ == 32;
  frame.bottom_up = bottom_up_;
  frame.bits_per_pixel = bits_;
  BeginFrame(frame);

  skip_ = gap_before_pixels_;
  state_ = compression_ == Compression::Rle4 || compression_ == Compression::Rle8 ? State::Runs : State::Rows;
  return DecodeStep::Continue;
}

uint32_t BmpDecoder::ColorOf16(uint32_t value) const {
  const int green_shift = masks_[1] == kMasks555[1] ? 5 : 6;
  const auto widen = [](uint32_t field) { return (field & 31) << 3 | (field & 31) >> 2; };
  return PackPixel(widen((value & masks_[0]) >> (green_shift + 5)), widen((value & masks_[1]) >> green_shift),
                   widen(value & masks_[2]));
}

BmpDecoder::DecodeStep BmpDecoder::ReadRow(DecoderInput& input) {
  const size_t stride = (row_.size() * bits_ + 31) / 32 * 4;
  if (!input.Has(stride)) return DecodeStep::NeedMoreData;
  const DecoderInput source(input.Take(stride));
  for (size_t x = 0; x < row_.size(); ++x) {
    if (bits_ <= 8) {
      row_[x] = palette_[PackedSample(source.data(), x, bits_)];
    } else if (bits_ == 16) {
      row_[x] = ColorOf16(source.Little16(2 * x));
    } else if (bits_ == 24) {
      row_[x] = PackPixel(source[3 * x + 2], source[3 * x + 1], source[3 * x]);
    } else {
      row_[x] = source.Little32(4 * x);
    }
  }
  if (bits_ == 32 && !alpha_seen_) ResolveAlpha();
  return FinishRow();
}

/// Many writers leave the fourth byte 0 and mean opaque. Rows are shown so until one proves that it is alpha.
void BmpDecoder::ResolveAlpha() {
  alpha_seen_ = std::ranges::any_of(row_, [](uint32_t pixel) { return (pixel & kOpaqueBlack) != 0; });
  if (!alpha_seen_) {
    for (uint32_t& pixel : row_) pixel |= kOpaqueBlack;
    return;
  }
  const std::vector<uint32_t> transparent(row_.size(), 0);
  for (int row = 0; row < rows_done_; ++row) listener().OnLineReady(transparent, LineOf(row));
}

BmpDecoder::DecodeStep BmpDecoder::FinishRow() {
  listener().OnLineReady(row_, LineOf(rows_done_));
  column_ = 0;
  return ++rows_done_ < size_.height ? DecodeStep::Continue : DecodeStep::Finished;
}

BmpDecoder::DecodeStep BmpDecoder::ReadRun(DecoderInput& input) {
  if (!input.Has(2)) return DecodeStep::NeedMoreData;
  if (input[0] > 0) {
    PutPixels(input.data() + 1, input[0], 8 / bits_);
    input.Skip(2);
    return DecodeStep::Continue;
  }
  const int code = input[1];
  if (code == kDelta) return ReadDelta(input);
  if (code == kEndOfLine || code == kEndOfBitmap) {
    input.Skip(2);
    return FinishRow();
  }
  const size_t padded_size = (code * bits_ + 15) / 16 * 2;
  if (!input.Has(2 + padded_size)) return DecodeStep::NeedMoreData;
  PutPixels(input.data() + 2, code, code);
  input.Skip(2 + padded_size);
  return DecodeStep::Continue;
}

BmpDecoder::DecodeStep BmpDecoder::ReadDelta(DecoderInput& input) {
  if (!input.Has(4)) return DecodeStep::NeedMoreData;
  const auto delta = input.Take(4);
  const int column = std::min(column_ + delta[2], size_.width);
  for (int i = 0; i < delta[3]; ++i) {
    FillTo(size_.width);
    if (FinishRow() == DecodeStep::Finished) return DecodeStep::Finished;
  }
  FillTo(column);
  return DecodeStep::Continue;
}

/// Writes `count` pixels, cycling through the first `period` indices of `packed`.
void BmpDecoder::PutPixels(const uint8_t* packed, int count, int period) {
  for (int i = 0; i < count && column_ < size_.width; ++i) {
    row_[column_++] = palette_[PackedSample(packed, i % period, bits_)];
  }
}

void BmpDecoder::FillTo(int column) {
  while (column_ < column) row_[column_++] = palette_[0];
}

}  // namespace torvi
