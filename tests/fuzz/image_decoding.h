// Runs one image decoder over the input, in pieces, as the image loader does, and checks that every row it delivers
// lies within the picture.
#pragma once

#include "fuzz_support.h"
#include "images/decoders/image_decoder_factory.h"

namespace torvi::fuzz {

class RowChecker final : public ImageDecoderListener {
 public:
  bool OnInitMainFrame(Size size) override {
    // The loader refuses what would not fit its memory; so as to keep runs quick, this refuses less.
    return int64_t{size.width} * size.height <= 1'000'000;
  }
  void OnNewFrame(const ImageFrameData& frame) override {
    frame_ = frame.rect.GetSize();
    for (volatile uint32_t entry : frame.palette) (void)entry;
  }
  void OnLineReady(std::span<const uint32_t> row, int line) override {
    Check(row.size(), line, 1);
    for (volatile uint32_t pixel : row) (void)pixel;
  }
  void OnIndexedLineReady(std::span<const uint8_t> row, int line, int lines) override {
    Check(row.size(), line, lines);
    for (volatile uint8_t index : row) (void)index;
  }

 private:
  void Check(size_t width, int line, int lines) const {
    if (width > static_cast<size_t>(frame_.width) || line < 0 || lines < 1 || line >= frame_.height) __builtin_trap();
  }

  Size frame_;
};

inline int DecodeImage(ContentType type, const uint8_t* data, size_t size) {
  const Pieces input(data, size);
  RowChecker checker;
  const auto decoder = FindFactory(type)->CreateImageDecoder(checker);
  const std::span<const uint8_t> file = input.All();
  size_t consumed = 0;
  size_t arrived = 0;
  do {
    arrived += std::min(input.PieceSize(), file.size() - arrived);
    const DecodeResult result = decoder->DecodeData(file.subspan(consumed, arrived - consumed), arrived < file.size());
    if (result.unconsumed > arrived - consumed) __builtin_trap();
    if (IsError(result.status)) break;
    consumed = arrived - result.unconsumed;
  } while (arrived < file.size());
  const ImageDecoderFactory* sniffed = nullptr;
  (void)SniffType(file, type, sniffed);
  return 0;
}

}  // namespace torvi::fuzz
