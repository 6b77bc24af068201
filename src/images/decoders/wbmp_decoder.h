#pragma once

#include <vector>

#include "images/decoders/image_decoder.h"

namespace torvi {

/// Decodes WAP bitmaps of type 0: black pixels on a transparent ground.
class WbmpDecoder final : public ImageDecoder {
 public:
  using ImageDecoder::ImageDecoder;

 private:
  DecodeStep Step(DecoderInput& input) override;
  DecodeStep ReadHeader(DecoderInput& input);

  std::vector<uint32_t> row_;
  int height_ = 0;
  int line_ = 0;
};

}  // namespace torvi
