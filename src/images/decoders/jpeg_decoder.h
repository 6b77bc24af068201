/*
 * Declares the JPEG decoder, which keeps its whole state between calls so that input may arrive in
 * pieces of any size. The tables and the frame last for the whole picture, while the band,
 * channels and unit layout are rebuilt by each scan header and walked by ReadScanData.
 */
#pragma once

#include <optional>
#include <vector>

#include "images/decoders/image_decoder.h"
#include "images/decoders/jpeg_entropy_decoder.h"
#include "images/decoders/jpeg_idct.h"
#include "images/decoders/jpeg_output.h"

namespace torvi {

/// Decodes Huffman-coded JPEG with 8-bit samples: baseline, extended sequential and progressive (ITU-T T.81).
class JpegDecoder final : public ImageDecoder {
 public:
  using ImageDecoder::ImageDecoder;

 private:
  // Start leads to Markers, a scan header to ScanData, and a full restart interval to Restart and
  // back. The end of a scan returns to Markers.
  enum class State { Start, Markers, ScanData, Restart };

  /// One block of the scan's coding unit.
  struct UnitBlock {
    // Points into `frame_.components`, which is not resized once the frame header has been read.
    JpegComponent* component;
    // Index into `channels_`, by order in the scan rather than in the frame.
    size_t channel;
    Point offset;  ///< Within the unit, in blocks.
    Point unit_size;
  };

  DecodeStep Step(DecoderInput& input) override;
  void Flush() override;

  DecodeStep ReadMarker(DecoderInput& input);
  DecodeStep ReadSegment(uint8_t marker, DecoderInput segment);
  DecodeStep ReadFrameHeader(DecoderInput segment, bool progressive);
  DecodeStep ReadQuantTables(DecoderInput segment);
  DecodeStep ReadHuffmanTables(DecoderInput segment);
  DecodeStep ReadScanHeader(DecoderInput segment);
  JpegColorSpace ChooseColorSpace() const;
  void PrepareBuffers(bool whole_picture);
  void LayOutScan(std::span<JpegComponent* const> components);

  DecodeStep ReadScanData(DecoderInput& input);
  DecodeStep FinishUnit();
  DecodeStep ReadRestart(DecoderInput& input);
  DecodeStep EndScan();
  void TransformBlock(JpegComponent& component, const JpegBlock& block, Point position);
  void OutputBufferedBands(int from, int to);
  void SendRow(std::span<const uint32_t> pixels, int line);

  State state_ = State::Start;
  // Bytes of the last segment still to be passed over.
  uint64_t skip_ = 0;
  bool jfif_seen_ = false;
  // Empty until an Adobe segment is seen, which differs from a transform of 0.
  std::optional<uint8_t> adobe_transform_;
  int restart_interval_ = 0;
  std::array<JpegQuantTable, 4> quant_tables_;
  std::array<JpegHuffmanTable, 4> dc_tables_;
  std::array<JpegHuffmanTable, 4> ac_tables_;
  JpegFrame frame_;
  std::optional<JpegOutput> output_;
  // Set when one scan does not complete the picture; coefficients are then kept for all blocks.
  bool buffered_ = false;

  JpegBand band_;
  JpegEntropyDecoder entropy_;
  std::vector<JpegEntropyDecoder::Channel> channels_;
  std::vector<UnitBlock> unit_blocks_;
  Size scan_units_;
  // The unit being read, counted in `scan_units_`.
  Point unit_;
  size_t block_in_unit_ = 0;
  int units_since_restart_ = 0;
  int scan_count_ = 0;

  int bands_shown_ = 0;        ///< Of the running scan.
  bool needs_redraw_ = false;  ///< A finished scan has not been shown.
};

}  // namespace torvi
