/*
 * Reads a GIF as a chain of blocks, with state_ naming the structure that the next Step expects. A
 * control block only fills control_; the next image descriptor copies it into the frame and resets
 * it. The descriptor also opens the picture at the first image and settles the palette, then the
 * code size prepares the LZW decoder and sub-blocks feed it until an empty one leads back to the
 * block level. Decoded indices return through AddPixels, which gathers rows for the listener. A
 * reader that lacks bytes consumes nothing, so it can start again.
 */
#include "images/decoders/gif_decoder.h"

#include <algorithm>
#include <bit>

#include "images/decoders/decoder_input.h"
#include "images/pixel_format.h"

namespace torvi {
namespace {

constexpr uint8_t kPadding = 0x00;
constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kControlLabel = 0xF9;
constexpr uint8_t kApplicationLabel = 0xFF;
constexpr uint8_t kHasPalette = 0x80;
constexpr uint8_t kInterlaced = 0x40;
constexpr uint8_t kPaletteSizeBits = 0x07;
constexpr size_t kPaletteEntrySize = 3;

// Offsets of the fields that are read, from the start of each block.
namespace screen_descriptor {
constexpr size_t kSignatureSize = 6, kWidth = 6, kHeight = 8, kFlags = 10, kSize = 13;
}  // namespace screen_descriptor
namespace image_descriptor {
constexpr size_t kLeft = 0, kTop = 2, kWidth = 4, kHeight = 6, kFlags = 8, kSize = 9;
}  // namespace image_descriptor
/// A graphic control extension, with its introducer and label.
namespace control_block {
constexpr size_t kBlockSize = 2, kFlags = 3, kDelay = 4, kTransparentIndex = 6, kTerminator = 7, kSize = 8;
constexpr uint8_t kExpectedBlockSize = 4;
constexpr uint8_t kHasTransparency = 0x01;
constexpr int kDisposalShift = 2, kDisposalMask = 0x03;
}  // namespace control_block

/// Shorter delays are taken as the default: many files ask for none and mean a sensible pace.
constexpr int kShortestDelay = 2;
constexpr int kSmallestCodeSize = 2;
constexpr int kLargestCodeSize = 8;

// One pass over an interlaced image. Until later passes fill the gaps, each row stands in for
// `lines` rows: in the first pass row 8 covers rows 8 to 15.
struct InterlacePass {
  int first_row, row_step, lines;
};
constexpr InterlacePass kPasses[] = {{0, 8, 8}, {4, 8, 4}, {2, 4, 2}, {1, 2, 1}};

// Gives 2 to 256 entries, or 0 without a table: flags of 0x87 give 2 << 7 = 256, and 0x80 gives 2.
size_t PaletteEntries(uint8_t flags) { return flags & kHasPalette ? size_t{2} << (flags & kPaletteSizeBits) : 0; }

// The caller must have checked that three bytes for each entry are here, because Take does not
// check.
std::vector<uint32_t> ReadPalette(DecoderInput& input, size_t entries) {
  std::vector<uint32_t> palette(entries);
  for (uint32_t& color : palette) {
    const auto rgb = input.Take(kPaletteEntrySize);
    color = PackPixel(rgb[0], rgb[1], rgb[2]);
  }
  return palette;
}

}  // namespace

GifDecoder::DecodeStep GifDecoder::Step(DecoderInput& input) {
  switch (state_) {
    case State::Header: return ReadHeader(input);
    case State::Block: return ReadBlock(input);
    case State::ImageDescriptor: return ReadImageDescriptor(input);
    case State::CodeSize: return ReadCodeSize(input);
    case State::SkippedData:
    case State::ImageData: return ReadSubBlock(input);
  }
  return DecodeStep::Corrupt;
}

GifDecoder::DecodeStep GifDecoder::Enter(State state) {
  state_ = state;
  return DecodeStep::Continue;
}

GifDecoder::DecodeStep GifDecoder::ReadHeader(DecoderInput& input) {
  using namespace screen_descriptor;
  if (!input.Has(kSignatureSize)) return DecodeStep::NeedMoreData;
  is_89a_ = input.Matches(0, "GIF89a");
  if (!is_89a_ && !input.Matches(0, "GIF87a")) return DecodeStep::Corrupt;
  if (!input.Has(kSize)) return DecodeStep::NeedMoreData;
  const size_t entries = PaletteEntries(input[kFlags]);
  // The table must be here too before anything is consumed, at most 13 + 3 * 256 = 781 bytes,
  // because the next call starts again at the signature.
  if (!input.Has(kSize + kPaletteEntrySize * entries)) return DecodeStep::NeedMoreData;
  screen_ = {input.Little16(kWidth), input.Little16(kHeight)};
  input.Skip(kSize);
  global_palette_ = ReadPalette(input, entries);
  return Enter(State::Block);
}

GifDecoder::DecodeStep GifDecoder::ReadBlock(DecoderInput& input) {
  if (!input.Has(1)) return DecodeStep::NeedMoreData;
  switch (input[0]) {
    case kPadding: input.Skip(1); return DecodeStep::Continue;
    case kExtensionIntroducer: return ReadExtension(input);
    case kImageSeparator: input.Skip(1); return Enter(State::ImageDescriptor);
    case kTrailer: return ReadTrailer();
    default: return DecodeStep::Corrupt;
  }
}

/// A file may hold no image at all: it is then a picture of the logical screen's size with nothing drawn.
GifDecoder::DecodeStep GifDecoder::ReadTrailer() {
  if (HasFrame()) return DecodeStep::Finished;
  if (const DecodeStep step = BeginPicture(screen_.width, screen_.height); step != DecodeStep::Continue) return step;
  AllowEndWithoutFrame();
  return DecodeStep::Finished;
}

GifDecoder::DecodeStep GifDecoder::ReadExtension(DecoderInput& input) {
  constexpr std::string_view kLoopExtension = "\x0BNETSCAPE2.0\x03\x01";
  if (!input.Has(2)) return DecodeStep::NeedMoreData;
  if (input[1] == kControlLabel) return ReadControl(input);
  if (input[1] == kApplicationLabel) {
    // The match begins at the first sub-block's length byte and the loop count follows the string,
    // so 2 + 14 + 2 = 18 bytes are needed.
    if (!input.Has(2 + kLoopExtension.size() + 2)) return DecodeStep::NeedMoreData;
    if (input.Matches(2, kLoopExtension)) listener().OnAnimationInfo(input.Little16(2 + kLoopExtension.size()));
  }
  // This leaves the cursor on the first sub-block's length, even after a match, so that
  // ReadSubBlock can step over the data up to the empty block.
  input.Skip(2);
  return Enter(State::SkippedData);
}

GifDecoder::DecodeStep GifDecoder::ReadControl(DecoderInput& input) {
  using namespace control_block;
  if (!input.Has(kSize)) return DecodeStep::NeedMoreData;
  const DecoderInput block(input.Take(kSize));
  if (block[kBlockSize] != kExpectedBlockSize || block[kTerminator] != 0) return DecodeStep::Corrupt;
  const auto disposal = static_cast<FrameDisposal>((block[kFlags] >> kDisposalShift) & kDisposalMask);
  const int delay = block.Little16(kDelay);
  // Disposal 0 becomes Keep, since the enumeration starts at 1. Flags of 0x09 give (9 >> 2) & 3 =
  // 2, RestoreBackground, and their lowest bit turns transparency on. A delay of 1 becomes 10,
  // while 2 stays.
  control_ = {.disposal = disposal < FrameDisposal::Keep ? FrameDisposal::Keep : disposal,
              .duration = delay < kShortestDelay ? kDefaultDuration : delay,
              .transparent = (block[kFlags] & kHasTransparency) != 0,
              .transparent_index = block[kTransparentIndex]};
  return DecodeStep::Continue;
}

GifDecoder::DecodeStep GifDecoder::ReadImageDescriptor(DecoderInput& input) {
  using namespace image_descriptor;
  if (!input.Has(kSize)) return DecodeStep::NeedMoreData;
  const uint8_t flags = input[kFlags];
  const size_t entries = PaletteEntries(flags);
  if (!input.Has(kSize + kPaletteEntrySize * entries)) return DecodeStep::NeedMoreData;
  Rect rect{input.Little16(kLeft), input.Little16(kTop), input.Little16(kWidth), input.Little16(kHeight)};
  // Only the first image opens the picture. SettleMainSize may move rect, so it has to run before
  // rect goes into the frame.
  if (!HasFrame()) {
    SettleMainSize(rect);
    if (const DecodeStep step = BeginPicture(screen_.width, screen_.height); step != DecodeStep::Continue) return step;
  }
  if (!IsDecodableSize(rect.width, rect.height)) return DecodeStep::OutOfMemory;
  input.Skip(kSize);
  palette_ = entries ? ReadPalette(input, entries) : global_palette_;

  frame_ = {};
  frame_.rect = rect;
  frame_.interlaced = (flags & kInterlaced) != 0;
  // Table sizes are powers of two: 256 has a bit width of 9 and gives 8. An empty palette gives 1.
  frame_.bits_per_pixel = std::max(static_cast<int>(std::bit_width(palette_.size())) - 1, 1);
  frame_.duration = control_.duration;
  frame_.disposal = control_.disposal;
  frame_.transparent = control_.transparent;
  // Indices past the colour table are drawn as the control's index, which is transparent only when the control says so.
  frame_.transparent_index = control_.transparent_index;
  // Counted before the palette grows: with 4 colours and transparent index 9 the palette gets 10
  // entries, yet the LZW decoder must still turn indices from 4 up into 9.
  color_count_ = palette_.size();
  if (control_.transparent && !palette_.empty()) {
    palette_.resize(std::max<size_t>(palette_.size(), control_.transparent_index + 1), 0);
    palette_[control_.transparent_index] = 0;
  }
  // The span is taken after the resize, which may move the entries.
  frame_.palette = palette_;
  control_ = {};

  row_.resize(rect.width);
  column_ = pass_ = 0;
  line_ = 0;
  BeginFrame(frame_);
  state_ = State::CodeSize;
  // One image's pixels to a call, so that a long animation is spread over several decoding steps.
  return input.more() && pixels_call_ == call_number() ? DecodeStep::NeedMoreData : DecodeStep::Continue;
}

/// Encoders disagree about the logical screen, so the first image has a say in the size of the picture.
void GifDecoder::SettleMainSize(Rect& first_image) {
  const Size size{first_image.width, first_image.height};
  if (size.width == 0 || size.height == 0) return;
  const int right = first_image.x + size.width;
  const int bottom = first_image.y + size.height;
  const bool sticks_out = right > screen_.width || bottom > screen_.height;
  const bool fills_corner = right == screen_.width && bottom == screen_.height;
  const bool at_origin = first_image.x == 0 && first_image.y == 0;
  // An image of the screen's size loses its offset: 20 by 20 at (5, 5) on a 20 by 20 screen moves
  // to the origin. In GIF87a an image that touches the origin or the far corner becomes the whole
  // picture, so 50 by 50 at (50, 50) on a 100 by 100 screen gives a picture of 50 by 50.
  if (size == screen_ || (!is_89a_ && (at_origin || fills_corner))) {
    first_image.x = first_image.y = 0;
    screen_ = size;
  } else if (sticks_out) {
    screen_ = size;
  }
}

GifDecoder::DecodeStep GifDecoder::ReadCodeSize(DecoderInput& input) {
  if (!input.Has(1)) return DecodeStep::NeedMoreData;
  const int code_size = input.Take(1)[0];
  const auto substitute = static_cast<uint8_t>(frame_.transparent_index);
  // With an unusable code size the frame stays announced, its data is stepped over and decoding
  // goes on with the next block.
  if (code_size < kSmallestCodeSize || code_size > kLargestCodeSize) {
    // Spacer images are often written with a code size of 1.
    const uint8_t spacer = frame_.transparent ? substitute : 0;
    if (code_size == 1 && frame_.rect.width == 1 && frame_.rect.height == 1) AddPixels({&spacer, 1});
    return Enter(State::SkippedData);
  }
  if (!lzw_) lzw_ = std::make_unique<GifLzwDecoder>();
  lzw_->Reset(code_size, static_cast<int>(color_count_), substitute);
  return Enter(State::ImageData);
}

GifDecoder::DecodeStep GifDecoder::ReadSubBlock(DecoderInput& input) {
  if (!input.Has(1) || !input.Has(1 + input[0])) return DecodeStep::NeedMoreData;
  const auto bytes = input.Take(1 + input[0]).subspan(1);
  if (bytes.empty()) return Enter(State::Block);
  // ReadImageDescriptor compares this with the current call to put off the next image's pixels.
  if (state_ == State::ImageData) pixels_call_ = call_number();
  // The state is tested first because lzw_ may still be null while data is skipped.
  return state_ == State::SkippedData || lzw_->Decode(bytes, *this) ? DecodeStep::Continue : DecodeStep::Corrupt;
}

void GifDecoder::AddPixels(std::span<const uint8_t> indices) {
  // One string may cross rows: with 3 of 5 columns filled, 4 indices complete the row with 2 and
  // start the next with 2. Indices past the last row are dropped, and a frame of width 0 sends no
  // rows.
  while (!indices.empty() && !row_.empty() && line_ < frame_.rect.height) {
    const size_t count = std::min(indices.size(), row_.size() - column_);
    std::copy_n(indices.begin(), count, row_.begin() + column_);
    indices = indices.subspan(count);
    column_ += count;
    if (column_ == row_.size()) FinishRow();
  }
}

void GifDecoder::FinishRow() {
  // Without any palette the row is not sent, but the position still moves on.
  if (!palette_.empty()) listener().OnIndexedLineReady(row_, line_, frame_.interlaced ? kPasses[pass_].lines : 1);
  column_ = 0;
  if (!frame_.interlaced) {
    ++line_;
    return;
  }
  // At height 10 the passes send rows 0 and 8, then 4, then 2 and 6, then the odd ones. The loop
  // can pass over whole passes: at height 3, row 0 is followed by row 2, as 8 and 4 are both
  // outside. After the last pass line_ stays past the end, which stops AddPixels.
  line_ += kPasses[pass_].row_step;
  while (line_ >= frame_.rect.height && pass_ + 1 < std::size(kPasses)) line_ = kPasses[++pass_].first_row;
}

}  // namespace torvi
