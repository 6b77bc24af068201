/*
 * Picks one image from an icon's directory, waits for all its bytes and sends it in a single step.
 * ReadDirectory sets entry_, which switches Step from the directory to the image, and skip_, the
 * distance still to go. ReadImage then works on a cursor limited to the entry's bytes, so anything
 * missing there is corruption and not a reason to wait.
 */
#include "images/decoders/ico_decoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "images/decoders/bitmap_info_header.h"
#include "images/decoders/decoder_input.h"
#include "images/pixel_format.h"

namespace torvi {
namespace {

namespace info_header = bitmap_header::info;

namespace directory {
constexpr size_t kSize = 6, kCount = 4;
}  // namespace directory
/// One directory entry. A colour count of 0 means a palette of 256 or none.
namespace entry_field {
constexpr size_t kSize = 16, kWidth = 0, kHeight = 1, kColors = 2, kPlanes = 4, kBitCount = 6, kLength = 8,
                 kOffset = 12;
}  // namespace entry_field

constexpr int kMostColors = 255;
constexpr Size kPreferredSize{16, 16};

/// A side of 0 in the directory stands for 256, which does not fit its byte.
int SideOf(uint8_t byte) {
  constexpr int kLargestSide = 256;
  return byte ? byte : kLargestSide;
}

// Bytes in a row, padded to a multiple of four: 17 pixels at 1 bit take 4 bytes, 33 take 8, and 17
// at 24 bits take 52.
size_t Stride(int width, int bits) { return (static_cast<size_t>(width) * bits + 31) / 32 * 4; }

// Pixels of 24 and 32 bits are stored blue first, hence the reversed offsets. Without `alpha` the
// fourth byte is ignored and the pixel is opaque.
uint32_t ColorAt(const uint8_t* row, size_t x, int bits, const std::array<uint32_t, 256>& palette, bool alpha) {
  if (bits <= 8) return palette[PackedSample(row, x, bits)];
  const uint8_t* const pixel = row + x * (bits / 8);
  return PackPixel(pixel[2], pixel[1], pixel[0], alpha ? pixel[3] : 255);
}

}  // namespace

IcoDecoder::DecodeStep IcoDecoder::Step(DecoderInput& input) {
  if (!entry_) return ReadDirectory(input);
  // The chosen image is decoded only once all of it is here: an icon cut short shows nothing.
  if (!input.SkipPending(skip_) || !input.Has(entry_->length)) return DecodeStep::NeedMoreData;
  return ReadImage(DecoderInput(input.Take(entry_->length)));
}

IcoDecoder::DecodeStep IcoDecoder::ReadDirectory(const DecoderInput& input) {
  using namespace entry_field;
  if (!input.Has(directory::kSize)) return DecodeStep::NeedMoreData;
  const size_t count = input.Little16(directory::kCount);
  if (count == 0) return DecodeStep::Corrupt;
  if (!input.Has(directory::kSize + count * kSize)) return DecodeStep::NeedMoreData;
  for (size_t i = 0, at = directory::kSize; i < count; ++i, at += kSize) {
    const Entry entry{.size = {SideOf(input[at + kWidth]), SideOf(input[at + kHeight])},
                      .colors = input[at + kColors] ? input[at + kColors] : kMostColors,
                      .planes = input.Little16(at + kPlanes),
                      .bits = input.Little16(at + kBitCount),
                      .length = input.Little32(at + kLength),
                      .offset = input.Little32(at + kOffset)};
    // The first entry is the starting choice, so one is set even if none has the preferred size.
    // Among equals the later entry wins.
    if (!entry_ || (entry.size == kPreferredSize && (entry.colors >= entry_->colors || entry.bits >= entry_->bits))) {
      entry_ = entry;
    }
  }
  // The directory was read without moving the cursor, so the offset, which counts from the start
  // of the file, can be skipped as it stands.
  skip_ = entry_->offset;
  return BeginPicture(entry_->size.width, entry_->size.height);
}

IcoDecoder::DecodeStep IcoDecoder::ReadImage(DecoderInput image) {
  if (!image.Has(info_header::kSize)) return DecodeStep::Corrupt;
  const uint32_t header_size = image.Little32(info_header::kHeaderSize);
  if (!image.Has(header_size)) return DecodeStep::Corrupt;
  const int bits = image.Little16(info_header::kBitCount);
  constexpr int kDepths[] = {1, 2, 4, 8, 24, 32};
  if (std::ranges::count(kDepths, bits) == 0) return DecodeStep::Corrupt;
  const uint32_t colors_used = image.Little32(info_header::kColorsUsed);
  // A count of 0 means the full palette for the depth, such as 16 colours at 4 bits. Above 8 bits
  // no palette is expected.
  const uint64_t colors = bits > 8 ? 0 : colors_used ? colors_used : 1u << bits;
  image.Skip(header_size);

  const auto [width, height] = entry_->size;
  const size_t stride = Stride(width, bits);
  const size_t mask_stride = Stride(width, 1);
  const uint64_t palette_size = colors * info_header::kPaletteEntrySize;
  // Every row of colour, and of the mask where the picture has one, must be in the entry.
  const uint64_t pixel_size = static_cast<uint64_t>(height) * (stride + (bits == 32 ? 0 : mask_stride));
  // The sum is made in 64 bits, so even the largest colour count in a header cannot wrap it. The
  // row loop below relies on this check and makes none of its own.
  if (!image.Has(palette_size + pixel_size)) return DecodeStep::Corrupt;
  std::array<uint32_t, 256> palette;
  // Indices beyond a short palette come out as opaque black, and the |= below makes the stored
  // entries opaque as well. Entries past 256 are skipped with the rest but not kept.
  palette.fill(kOpaqueBlack);
  for (size_t i = 0; i < std::min<uint64_t>(colors, palette.size()); ++i)
    palette[i] |= image.Little32(info_header::kPaletteEntrySize * i);
  image.Skip(palette_size);

  ImageFrameData frame;
  frame.rect = {0, 0, width, height};
  frame.transparent = bits != 32;
  frame.alpha = bits == 32 && (entry_->planes >= 1 || entry_->bits == 0);
  frame.bottom_up = true;
  frame.bits_per_pixel = bits;
  BeginFrame(frame);

  std::vector<uint32_t> row(width);
  for (int i = 0; i < height; ++i) {
    // The mask rows follow all the colour rows: at 16 by 16 and 24 bits the colour rows take 48
    // bytes each, so the mask starts at 768.
    const size_t mask = height * stride + i * mask_stride;
    const bool masked = frame.transparent;
    for (size_t x = 0; x < row.size(); ++x) {
      row[x] = ColorAt(image.data() + i * stride, x, bits, palette, frame.alpha);
      // A set mask bit clears the alpha and leaves the colour bits alone.
      if (masked && PackedSample(image.data() + mask, x, 1)) row[x] &= ~kOpaqueBlack;
    }
    listener().OnLineReady(row, height - 1 - i);
  }
  return DecodeStep::Finished;
}

}  // namespace torvi
