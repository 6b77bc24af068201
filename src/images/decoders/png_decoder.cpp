/*
 * Decodes PNG incrementally as a state machine: Step runs the reader for the current state, which
 * either makes progress or asks for more data. Header, palette and transparency chunks fill in the
 * pixel layout, and the first IDAT chunk freezes it and creates the zlib stream. Image data is
 * inflated straight into a row buffer, and each full row is unfiltered, converted and delivered.
 * Plain pictures send rows at once, while interlaced ones paint blocks into a whole picture, from
 * which Flush sends the changed lines.
 */
#include "images/decoders/png_decoder.h"

#include <zlib.h>

#include <algorithm>

#include "images/decoders/decoder_input.h"
#include "images/pixel_format.h"

namespace torvi {
namespace {

/// A chunk's length and type; its data and a checksum follow.
namespace chunk_header {
constexpr size_t kLength = 0, kType = 4, kSize = 8;
}  // namespace chunk_header
constexpr size_t kChecksumSize = 4;
namespace image_header {
constexpr uint32_t kWidth = 0, kHeight = 4, kBitDepth = 8, kColorType = 9, kCompression = 10, kFilter = 11,
                   kInterlace = 12, kSize = 13;
}  // namespace image_header
constexpr uint8_t kStandardMethod = 0;
constexpr size_t kPaletteEntrySize = 3;
constexpr size_t kMaxPaletteEntries = 256;
// Sides up to this fit an int, and a row of 8-byte pixels takes 2^28 bytes, which fits zlib's
// 32-bit counts.
constexpr uint32_t kMaxSide = 1 << 25;

/// Where the pixels of one pass lie, and the block that each stands in for until later passes arrive.
struct Pass {
  int first_row, row_step, block_height;
  int first_column, column_step, block_width;
};
constexpr Pass kSinglePass[] = {{0, 1, 1, 0, 1, 1}};
// Each later pass overwrites part of the blocks painted before it. The second starts at column 4
// with blocks 4 wide and 8 high, and so replaces the right half of each 8 by 8 block of the first.
constexpr Pass kAdam7[] = {{0, 8, 8, 0, 8, 8}, {0, 8, 8, 4, 8, 4}, {4, 8, 4, 0, 4, 4}, {0, 4, 4, 2, 4, 2},
                           {2, 4, 2, 0, 2, 2}, {0, 2, 2, 1, 2, 1}, {1, 2, 1, 0, 1, 1}};

std::span<const Pass> Passes(bool interlaced) {
  if (interlaced) return kAdam7;
  return kSinglePass;
}

}  // namespace

/// Owns the zlib stream of the image data.
class PngDecoder::Inflater {
 public:
  Inflater() {
    if (inflateInit(&stream) != Z_OK) RaiseError(STATUS_NO_MEMORY);
  }
  ~Inflater() { inflateEnd(&stream); }

  // Must be zeroed before inflateInit, which reads the allocator fields; null ones select zlib's
  // own allocator.
  z_stream stream{};
};

PngDecoder::PngDecoder(ImageDecoderListener& listener) : ImageDecoder(listener) {}
// Defined here because destroying the unique_ptr needs the complete Inflater.
PngDecoder::~PngDecoder() = default;

PngDecoder::DecodeStep PngDecoder::Step(DecoderInput& input) {
  // Skipped bytes may span many deliveries of input, so no state runs until they have all gone by.
  if (!input.SkipPending(skip_)) return DecodeStep::NeedMoreData;
  switch (state_) {
    case State::Header: return ReadHeader(input);
    case State::ChunkHeader: return ReadChunkHeader(input);
    case State::Palette: return ReadPalette(input);
    case State::Transparency: return ReadTransparency(input);
    case State::ImageData: return ReadImageData(input);
  }
  return DecodeStep::Corrupt;
}

PngDecoder::DecodeStep PngDecoder::ReadHeader(DecoderInput& input) {
  using namespace image_header;
  // Nothing is announced before the header's checksum and the next chunk's header are here too.
  constexpr size_t kHeaderAndNextChunkHeader = kPngSignature.size() + 2 * chunk_header::kSize + kSize + kChecksumSize;
  // Waits for 8 + 16 + 13 + 4 = 41 bytes before consuming any, so a short input leaves nothing
  // half read.
  if (!input.Has(kHeaderAndNextChunkHeader)) return DecodeStep::NeedMoreData;
  if (!input.Matches(0, kPngSignature)) return DecodeStep::Corrupt;
  input.Skip(kPngSignature.size());
  if (input.Big32(chunk_header::kLength) != kSize || !input.Matches(chunk_header::kType, "IHDR"))
    return DecodeStep::Corrupt;
  input.Skip(chunk_header::kSize);

  const DecoderInput header(input.Take(kSize));
  const uint32_t width = header.Big32(kWidth);
  const uint32_t height = header.Big32(kHeight);
  // Checked while still unsigned, before the casts to int could turn a huge side negative.
  if (width > kMaxSide || height > kMaxSide) return DecodeStep::OutOfMemory;
  size_ = {static_cast<int>(width), static_cast<int>(height)};
  layout_.depth = header[kBitDepth];
  layout_.color_type = static_cast<PngColorType>(header[kColorType]);
  const bool standard_methods = header[kCompression] == kStandardMethod && header[kFilter] == kStandardMethod;
  // The colour type is an unchecked byte until here. BitsPerPixel uses it as an array index, so it
  // may only be called after this test.
  if (!layout_.IsValid() || !standard_methods) return DecodeStep::Corrupt;
  interlaced_ = header[kInterlace] != 0;
  has_alpha_ = layout_.color_type == PngColorType::GreyAlpha || layout_.color_type == PngColorType::Rgba;
  // Provisional: transparency that needs an alpha channel clears it again in ReadTransparency.
  indexed_ = layout_.BitsPerPixel() <= 8;

  // No chunk bytes remain to be counted here, so this skips just the checksum.
  SkipRestOfChunk();
  return BeginPicture(width, height);
}

PngDecoder::DecodeStep PngDecoder::SkipRestOfChunk() {
  // Widened first, since a length near 2^32 plus the checksum would wrap in 32 bits.
  skip_ = uint64_t{chunk_remaining_} + kChecksumSize;
  chunk_remaining_ = 0;
  state_ = State::ChunkHeader;
  return DecodeStep::Continue;
}

PngDecoder::DecodeStep PngDecoder::ReadChunkHeader(DecoderInput& input) {
  using namespace chunk_header;
  if (!input.Has(kSize)) return DecodeStep::NeedMoreData;
  const DecoderInput header(input.Take(kSize));
  chunk_remaining_ = header.Big32(kLength);
  if (header.Matches(kType, "IDAT")) {
    state_ = State::ImageData;
    // Further IDAT chunks continue the same zlib stream, even in the middle of a row.
    return inflater_ ? DecodeStep::Continue : PrepareImageData();
  }
  // Once rows are flowing their format is settled.
  if (inflater_) return SkipRestOfChunk();
  if (header.Matches(kType, "PLTE") && layout_.color_type == PngColorType::Palette && layout_.palette.empty()) {
    state_ = State::Palette;
  } else if (header.Matches(kType, "tRNS")) {
    state_ = State::Transparency;
  } else {
    SkipRestOfChunk();
  }
  return DecodeStep::Continue;
}

PngDecoder::DecodeStep PngDecoder::ReadPalette(DecoderInput& input) {
  // The division drops an incomplete last entry, and a length of 800 gives 266 entries, capped to
  // 256. The bytes are only looked at, not consumed, so SkipRestOfChunk still passes over the
  // whole chunk.
  const size_t count = std::min<size_t>(chunk_remaining_ / kPaletteEntrySize, kMaxPaletteEntries);
  if (!input.Has(count * kPaletteEntrySize)) return DecodeStep::NeedMoreData;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kPaletteEntrySize * i;
    layout_.palette.push_back(PackPixel(input[at], input[at + 1], input[at + 2]));
  }
  return SkipRestOfChunk();
}

PngDecoder::DecodeStep PngDecoder::ReadTransparency(DecoderInput& input) {
  const size_t length = std::min<size_t>(chunk_remaining_, kMaxPaletteEntries);
  if (!input.Has(length)) return DecodeStep::NeedMoreData;
  if (layout_.color_type == PngColorType::Palette) {
    // Alpha values beyond the palette are ignored, and entries without one stay opaque.
    for (size_t i = 0; i < std::min(length, layout_.palette.size()); ++i) {
      layout_.palette[i] = (layout_.palette[i] & ~kOpaqueBlack) | uint32_t{input[i]} << 24;
    }
    // When the chunk holds a single zero, only entry 0 is transparent. A flag on the frame can
    // express that, so the picture may stay indexed.
    first_entry_transparent_ = length == 1 && input[0] == 0;
    has_alpha_ = !first_entry_transparent_;
  } else if (layout_.color_type == PngColorType::Grey && length >= 2) {
    layout_.transparent_key = {{input.Big16(0), 0, 0}};
    has_alpha_ = true;
  } else if (layout_.color_type == PngColorType::Rgb && length >= 6) {
    layout_.transparent_key = {{input.Big16(0), input.Big16(2), input.Big16(4)}};
    has_alpha_ = true;
  }
  if (has_alpha_) indexed_ = false;
  return SkipRestOfChunk();
}

PngDecoder::DecodeStep PngDecoder::PrepareImageData() {
  if (layout_.color_type == PngColorType::Palette) {
    if (layout_.palette.empty()) return DecodeStep::Corrupt;
    // Every index a row can hold must find an entry. An indexed picture gets exactly as many as
    // its depth can address, 4 for 2 bits, and one expanded to pixels gets 256.
    layout_.palette.resize(indexed_ ? size_t{1} << layout_.depth : kMaxPaletteEntries, kOpaqueBlack);
  } else if (indexed_) {
    const uint32_t last = (1u << layout_.depth) - 1;
    // Spreads the grey levels over the full range: at 2 bits, level 1 becomes 255 / 3 = 85, or
    // 0x555555.
    for (uint32_t i = 0; i <= last; ++i) layout_.palette.push_back(kOpaqueBlack | i * 255 / last * 0x010101);
  }
  // From here on ReadChunkHeader passes over palette and transparency chunks, so the layout must
  // be complete by now.
  inflater_ = std::make_unique<Inflater>();
  BeginPass(0);
  return DecodeStep::Continue;
}

/// Moves to the first pass from `first_candidate` on that has pixels; false when none is left.
bool PngDecoder::BeginPass(int first_candidate) {
  const auto passes = Passes(interlaced_);
  for (pass_ = first_candidate; pass_ < std::ssize(passes); ++pass_) {
    const Pass& pass = passes[pass_];
    // A pass without pixels has no rows in the data: at a width of 3, the second pass, which
    // starts at column 4, is left out.
    if (pass.first_column >= size_.width || pass.first_row >= size_.height) continue;
    // Rounds up: a width of 10 gives the second pass (10 - 4 + 7) / 8 = 1 pixel.
    pass_width_ = (size_.width - pass.first_column + pass.column_step - 1) / pass.column_step;
    line_ = pass.first_row;
    row_.assign(1 + layout_.RowBytes(pass_width_), 0);
    // Each pass is filtered as a picture of its own, so its first row sees zeros above it.
    prior_row_ = row_;
    return true;
  }
  return false;
}

PngDecoder::DecodeStep PngDecoder::ReadImageData(DecoderInput& input) {
  z_stream& stream = inflater_->stream;
  // Limited to this chunk, so that the checksum and the next header never reach zlib.
  const auto offered = static_cast<uInt>(std::min<size_t>(chunk_remaining_, input.size()));
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = offered;
  stream.next_out = row_.data() + row_filled_;
  stream.avail_out = static_cast<uInt>(row_.size() - row_filled_);
  const int result = inflate(&stream, Z_NO_FLUSH);
  input.Skip(offered - stream.avail_in);
  chunk_remaining_ -= offered - stream.avail_in;
  row_filled_ = row_.size() - stream.avail_out;

  // Tested before the result, because the last row can fill up in the same call that reports
  // Z_STREAM_END.
  if (row_filled_ == row_.size()) return FinishRow() ? DecodeStep::Continue : DecodeStep::Finished;
  if (result == Z_MEM_ERROR) return DecodeStep::OutOfMemory;
  if (result == Z_STREAM_END) return DecodeStep::Finished;
  // Z_BUF_ERROR only means that no progress was possible, for instance without input, and the
  // stream can go on.
  if (result != Z_OK && result != Z_BUF_ERROR) return DecodeStep::Corrupt;
  return chunk_remaining_ == 0 ? SkipRestOfChunk() : DecodeStep::NeedMoreData;
}

/// Returns whether more rows follow.
bool PngDecoder::FinishRow() {
  PngUnfilterRow(row_[0], std::span(row_).subspan(1), prior_row_.data() + 1, (layout_.BitsPerPixel() + 7) / 8);
  if (!HasFrame()) AnnounceFrame();
  if (indexed_) {
    DeliverRow(indices_);
  } else {
    DeliverRow(pixels_);
  }
  // Only after delivery, which reads row_. The unfiltered row becomes the one above the next, and
  // the old buffer is refilled from its start.
  row_.swap(prior_row_);
  row_filled_ = 0;
  line_ += Passes(interlaced_)[pass_].row_step;
  return line_ < size_.height || BeginPass(pass_ + 1);
}

void PngDecoder::AnnounceFrame() {
  ImageFrameData frame;
  frame.rect = {0, 0, size_.width, size_.height};
  frame.interlaced = interlaced_;
  frame.transparent = indexed_ && first_entry_transparent_;
  frame.alpha = has_alpha_;
  frame.bits_per_pixel = layout_.BitsPerPixel();
  if (indexed_) frame.palette = layout_.palette;
  BeginFrame(frame);
}

template <typename Sample>
void PngDecoder::DeliverRow(Output<Sample>& output) {
  output.row.resize(pass_width_);
  PngConvertRow(layout_, row_.data() + 1, std::span<Sample>(output.row));
  if (!interlaced_) return Send(std::span<const Sample>(output.row), line_);

  const Pass& pass = kAdam7[pass_];
  const size_t width = size_.width;
  // Allocates on the first row only; later calls ask for the same size and keep what earlier
  // passes painted.
  output.picture.resize(width * size_.height);
  Sample* const top = output.picture.data() + line_ * width;
  size_t x = pass.first_column;
  for (const Sample pixel : output.row) {
    std::fill(top + x, top + std::min(x + pass.block_width, width), pixel);
    x += pass.column_step;
  }
  // The rows of a block are all alike until a later pass reaches them.
  const int bottom = std::min(line_ + pass.block_height, size_.height);
  for (int y = line_ + 1; y < bottom; ++y) std::copy_n(top, width, output.picture.data() + y * width);

  // Equal bounds mean nothing is waiting. Then the range starts afresh, as the minimum with a top
  // of 0 would resend every line from the picture's top.
  changed_top_ = changed_top_ == changed_bottom_ ? line_ : std::min(changed_top_, line_);
  changed_bottom_ = std::max(changed_bottom_, bottom);
}

void PngDecoder::Flush() {
  const size_t width = size_.width;
  // Lines touched by several passes since the last flush are sent once, in their latest state.
  for (int y = changed_top_; y < changed_bottom_; ++y) {
    if (indexed_) {
      Send(std::span<const uint8_t>(indices_.picture).subspan(y * width, width), y);
    } else {
      Send(std::span<const uint32_t>(pixels_.picture).subspan(y * width, width), y);
    }
  }
  changed_top_ = changed_bottom_ = 0;
}

}  // namespace torvi
