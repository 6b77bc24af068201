#include "images/decoders/ico_decoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "images/decoders/decoder_input.h"

namespace torvi {
namespace {

constexpr size_t kDirectoryHeaderSize = 6;
constexpr size_t kEntrySize = 16;
constexpr size_t kInfoHeaderSize = 40;
constexpr Size kPreferredSize{16, 16};

size_t Stride(int width, int bits) { return (static_cast<size_t>(width) * bits + 31) / 32 * 4; }

uint32_t ColorAt(const uint8_t* row, size_t x, int bits, const std::array<uint32_t, 256>& palette, bool alpha) {
  if (bits <= 8) return palette[PackedSample(row, x, bits)];
  const uint8_t* const pixel = row + x * (bits / 8);
  return PackPixel(pixel[2], pixel[1], pixel[0], alpha ? pixel[3] : 255);
}

}  // namespace

IcoDecoder::DecodeStep IcoDecoder::Step(DecoderInput& input) {
  if (!entry_) return ReadDirectory(input);
  if (!input.SkipPending(skip_)) return DecodeStep::NeedMoreData;
  if (!input.Has(entry_->length) && input.more()) return DecodeStep::NeedMoreData;
  return ReadImage(DecoderInput(input.Take(std::min<size_t>(entry_->length, input.size()))));
}

IcoDecoder::DecodeStep IcoDecoder::ReadDirectory(const DecoderInput& input) {
  if (!input.Has(kDirectoryHeaderSize)) return DecodeStep::NeedMoreData;
  const size_t count = input.Little16(4);
  if (count == 0) return DecodeStep::Corrupt;
  if (!input.Has(kDirectoryHeaderSize + count * kEntrySize)) return DecodeStep::NeedMoreData;
  for (size_t i = 0, at = kDirectoryHeaderSize; i < count; ++i, at += kEntrySize) {
    const Entry entry{.size = {input[at], input[at + 1]},
                      .colors = input[at + 2] ? input[at + 2] : 255,
                      .planes = input.Little16(at + 4),
                      .bits = input.Little16(at + 6),
                      .length = input.Little32(at + 8),
                      .offset = input.Little32(at + 12)};
    if (!entry_ || (entry.size == kPreferredSize && (entry.colors >= entry_->colors || entry.bits >= entry_->bits))) {
      entry_ = entry;
    }
  }
  skip_ = entry_->offset;
  return BeginPicture(entry_->size.width, entry_->size.height);
}

IcoDecoder::DecodeStep IcoDecoder::ReadImage(DecoderInput image) {
  if (!image.Has(kInfoHeaderSize) || !image.Has(image.Little32(0))) return DecodeStep::Corrupt;
  const int bits = image.Little16(14);
  constexpr int kDepths[] = {1, 2, 4, 8, 24, 32};
  if (std::ranges::count(kDepths, bits) == 0) return DecodeStep::Corrupt;
  const uint64_t colors = bits > 8 ? 0 : image.Little32(32) ? image.Little32(32) : 1u << bits;
  image.Skip(image.Little32(0));

  const auto [width, height] = entry_->size;
  const size_t stride = Stride(width, bits);
  if (!image.Has(colors * 4 + stride)) return DecodeStep::Corrupt;
  std::array<uint32_t, 256> palette;
  palette.fill(kOpaqueBlack);
  for (size_t i = 0; i < std::min<uint64_t>(colors, palette.size()); ++i) palette[i] |= image.Little32(4 * i);
  image.Skip(colors * 4);

  ImageFrameData frame;
  frame.rect = {0, 0, width, height};
  frame.transparent = bits != 32;
  frame.alpha = bits == 32 && (entry_->planes >= 1 || entry_->bits == 0);
  frame.bottom_up = true;
  frame.bits_per_pixel = bits;
  BeginFrame(frame);

  const size_t mask_stride = Stride(width, 1);
  std::vector<uint32_t> row(width);
  for (int i = 0; i < height && image.Has((i + 1) * stride); ++i) {
    const size_t mask = height * stride + i * mask_stride;
    const bool masked = frame.transparent && image.Has(mask + mask_stride);
    for (size_t x = 0; x < row.size(); ++x) {
      row[x] = ColorAt(image.data() + i * stride, x, bits, palette, frame.alpha);
      if (masked && PackedSample(image.data() + mask, x, 1)) row[x] &= ~kOpaqueBlack;
    }
    listener().OnLineReady(row, height - 1 - i);
  }
  return DecodeStep::Finished;
}

}  // namespace torvi
