/*
 * Runs the loop that the derived decoders share. DecodeData wraps the bytes in a cursor and
 * repeats Step until it returns something other than Continue. At NeedMoreData the unread byte
 * count goes back to the caller; every other outcome ends the decoder, and later calls only repeat
 * its status.
 */
#include "images/decoders/image_decoder.h"

#include <bit>

#include "images/decoders/decoder_input.h"

namespace torvi {

bool IsDecodableSize(int64_t width, int64_t height) {
  // The bit widths keep the product below 2^30, so it cannot overflow. A size of 32767 by 32767
  // passes with 15 + 15 bits but fails the pixel limit.
  constexpr int kMaxSizeBits = 30;
  constexpr int64_t kMaxPixels = 500'000'000;
  if (width < 0 || height < 0) return false;
  const auto bits = std::bit_width(static_cast<uint64_t>(width)) + std::bit_width(static_cast<uint64_t>(height));
  return bits <= kMaxSizeBits && width * height <= kMaxPixels;
}

DecodeResult ImageDecoder::DecodeData(std::span<const uint8_t> data, bool more) {
  if (ended_) return {end_status_};
  ++call_number_;
  DecoderInput input(data, more);
  // This value stands if a raised error leaves Run before step is assigned.
  DecodeStep step = DecodeStep::OutOfMemory;
  const Status raised = TrapFrame::Run([&] { step = Run(input); });
  if (step == DecodeStep::NeedMoreData) return {STATUS_OK, input.size()};

  ended_ = true;
  if (step == DecodeStep::Corrupt) end_status_ = STATUS_ERROR;
  if (step == DecodeStep::OutOfMemory) end_status_ = IsError(raised) ? raised : STATUS_NO_MEMORY;
  return {end_status_};
}

ImageDecoder::DecodeStep ImageDecoder::Run(DecoderInput& input) {
  DecodeStep step = DecodeStep::Continue;
  while (step == DecodeStep::Continue) step = Step(input);
  Flush();
  // Input that ends early counts as finished, provided a frame began, so the rows already sent are
  // kept.
  if (step == DecodeStep::NeedMoreData && !input.more()) step = DecodeStep::Finished;
  if (step != DecodeStep::Finished) return step;
  if (!HasFrame() && !may_end_without_frame_) return DecodeStep::Corrupt;
  listener_.OnDecodingFinished();
  return step;
}

ImageDecoder::DecodeStep ImageDecoder::BeginPicture(int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) return DecodeStep::Corrupt;
  if (!IsDecodableSize(width, height)) return DecodeStep::OutOfMemory;
  const Size size{static_cast<int>(width), static_cast<int>(height)};
  return listener_.OnInitMainFrame(size) ? DecodeStep::Continue : DecodeStep::Stopped;
}

void ImageDecoder::BeginFrame(const ImageFrameData& frame) {
  ++frame_count_;
  listener_.OnNewFrame(frame);
}

}  // namespace torvi
