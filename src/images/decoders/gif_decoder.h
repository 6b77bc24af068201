#pragma once

#include <memory>
#include <vector>

#include "images/decoders/gif_lzw_decoder.h"
#include "images/decoders/image_decoder.h"

namespace torvi {

/// Decodes GIF87a and GIF89a into frames of palette indices; composing an animation is the listener's work.
class GifDecoder final : public ImageDecoder, private GifPixelSink {
 public:
  using ImageDecoder::ImageDecoder;

 private:
  enum class State { Header, Block, SkippedData, ImageDescriptor, CodeSize, ImageData };
  static constexpr int kDefaultDuration = 10;

  /// A graphic control extension, which applies to the next image only.
  struct Control {
    FrameDisposal disposal = FrameDisposal::Keep;
    int duration = kDefaultDuration;
    bool transparent = false;
    uint8_t transparent_index = 0;
  };

  DecodeStep Step(DecoderInput& input) override;
  void AddPixels(std::span<const uint8_t> indices) override;

  DecodeStep Enter(State state);
  DecodeStep ReadHeader(DecoderInput& input);
  DecodeStep ReadBlock(DecoderInput& input);
  DecodeStep ReadTrailer();
  DecodeStep ReadExtension(DecoderInput& input);
  DecodeStep ReadControl(DecoderInput& input);
  DecodeStep ReadImageDescriptor(DecoderInput& input);
  DecodeStep ReadCodeSize(DecoderInput& input);
  DecodeStep ReadSubBlock(DecoderInput& input);
  void SettleMainSize(Rect& first_image);
  void FinishRow();

  State state_ = State::Header;
  bool is_89a_ = false;
  Size screen_;
  std::vector<uint32_t> global_palette_;
  Control control_;

  ImageFrameData frame_;
  std::vector<uint32_t> palette_;
  /// The entries of the colour table itself, before room is made for a transparent index past its end.
  size_t color_count_ = 0;
  std::unique_ptr<GifLzwDecoder> lzw_;
  std::vector<uint8_t> row_;
  size_t column_ = 0;
  int line_ = 0;
  size_t pass_ = 0;
  /// The call of `DecodeData` that last decoded image data.
  int pixels_call_ = 0;
};

}  // namespace torvi
