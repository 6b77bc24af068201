#include "images/decoders/wbmp_decoder.h"

#include <algorithm>
#include <optional>

#include "images/decoders/decoder_input.h"
#include "images/pixel_format.h"

namespace torvi {
namespace {

constexpr uint32_t kMaxSide = 65534;
constexpr uint32_t kTransparentWhite = 0x00FFFFFF;

/// Reads seven bits a byte, up to the first byte without its top bit. Large values saturate.
std::optional<uint32_t> ReadMultiByteInteger(DecoderInput& input) {
  uint32_t value = 0;
  while (input.Has(1)) {
    const uint8_t byte = input.Take(1)[0];
    value = std::min(value, kMaxSide) << 7 | (byte & 0x7F);
    if (!(byte & 0x80)) return value;
  }
  return std::nullopt;
}

}  // namespace

WbmpDecoder::DecodeStep WbmpDecoder::Step(DecoderInput& input) {
  if (!HasFrame()) return ReadHeader(input);
  const size_t stride = (row_.size() + 7) / 8;
  if (!input.Has(stride)) return DecodeStep::NeedMoreData;
  const auto bits = input.Take(stride);
  for (size_t x = 0; x < row_.size(); ++x) row_[x] = PackedSample(bits.data(), x, 1) ? kTransparentWhite : kOpaqueBlack;
  listener().OnLineReady(row_, line_);
  return ++line_ < height_ ? DecodeStep::Continue : DecodeStep::Finished;
}

WbmpDecoder::DecodeStep WbmpDecoder::ReadHeader(DecoderInput& input) {
  DecoderInput header = input;
  if (ReadMultiByteInteger(header).value_or(0) != 0) return DecodeStep::Corrupt;
  ReadMultiByteInteger(header);  // The fixed header says nothing for type 0.
  const auto width = ReadMultiByteInteger(header);
  const auto height = ReadMultiByteInteger(header);
  // While more may come, the picture is announced with its first pixel byte: a bare header is not a picture yet.
  if (!width || !height || (!header.Has(1) && input.more())) return DecodeStep::NeedMoreData;
  if (*width > kMaxSide || *height > kMaxSide) return DecodeStep::Corrupt;
  if (const DecodeStep step = BeginPicture(*width, *height); step != DecodeStep::Continue) return step;
  input = header;
  row_.resize(*width);
  height_ = static_cast<int>(*height);

  ImageFrameData frame;
  frame.rect = {0, 0, static_cast<int>(*width), height_};
  frame.transparent = true;
  frame.bits_per_pixel = 1;
  BeginFrame(frame);
  return DecodeStep::Continue;
}

}  // namespace torvi
