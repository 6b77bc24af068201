/*
 * Declares the incremental PNG decoder, whose chunk readers and row handling share the parsing
 * position, the pixel layout and the row buffers kept here. Depending on the layout, rows leave as
 * palette indices or as 32-bit pixels, each kind with its own output buffers.
 */
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "images/decoders/image_decoder.h"
#include "images/decoders/png_rows.h"

namespace torvi {

inline constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";

/// Decodes PNG. Checksums are not verified, and of the ancillary chunks only tRNS is read.
class PngDecoder final : public ImageDecoder {
 public:
  explicit PngDecoder(ImageDecoderListener& listener);
  ~PngDecoder() override;

 private:
  enum class State { Header, ChunkHeader, Palette, Transparency, ImageData };
  class Inflater;

  /// The converted row, and for an interlaced picture everything received so far.
  template <typename Sample>
  struct Output {
    std::vector<Sample> row;
    std::vector<Sample> picture;
  };

  DecodeStep Step(DecoderInput& input) override;
  void Flush() override;

  DecodeStep ReadHeader(DecoderInput& input);
  DecodeStep ReadChunkHeader(DecoderInput& input);
  DecodeStep ReadPalette(DecoderInput& input);
  DecodeStep ReadTransparency(DecoderInput& input);
  DecodeStep ReadImageData(DecoderInput& input);
  DecodeStep SkipRestOfChunk();
  DecodeStep PrepareImageData();
  bool BeginPass(int first_candidate);
  bool FinishRow();
  template <typename Sample>
  void DeliverRow(Output<Sample>& output);
  void AnnounceFrame();
  void Send(std::span<const uint8_t> row, int line) { listener().OnIndexedLineReady(row, line, 1); }
  void Send(std::span<const uint32_t> row, int line) { listener().OnLineReady(row, line); }

  State state_ = State::Header;
  // Counts down only while image data is inflated; the other readers leave it for SkipRestOfChunk.
  uint32_t chunk_remaining_ = 0;
  uint64_t skip_ = 0;

  Size size_;
  PngPixelLayout layout_;
  bool interlaced_ = false;
  // Selects which of the two outputs is used, and must not change once rows are delivered.
  bool indexed_ = false;
  bool first_entry_transparent_ = false;
  bool has_alpha_ = false;

  std::unique_ptr<Inflater> inflater_;
  std::vector<uint8_t> row_;  ///< The filter byte and the samples.
  std::vector<uint8_t> prior_row_;
  // Lets a row resume where the input ran out.
  size_t row_filled_ = 0;
  int pass_ = 0;
  int pass_width_ = 0;
  int line_ = 0;

  Output<uint8_t> indices_;
  Output<uint32_t> pixels_;
  // Lines from top up to but excluding bottom await Flush; equal values mean none.
  int changed_top_ = 0;
  int changed_bottom_ = 0;
};

}  // namespace torvi
