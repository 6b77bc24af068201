#pragma once

#include <optional>

#include "images/decoders/image_decoder.h"

namespace torvi {

/// Decodes one entry of an icon file, preferring the richest of 16 by 16 pixels.
class IcoDecoder final : public ImageDecoder {
 public:
  using ImageDecoder::ImageDecoder;

 private:
  struct Entry {
    Size size;
    int colors;
    int planes;
    int bits;
    uint32_t length;
    uint32_t offset;
  };

  DecodeStep Step(DecoderInput& input) override;
  DecodeStep ReadDirectory(const DecoderInput& input);
  DecodeStep ReadImage(DecoderInput image);

  std::optional<Entry> entry_;
  uint64_t skip_ = 0;
};

}  // namespace torvi
