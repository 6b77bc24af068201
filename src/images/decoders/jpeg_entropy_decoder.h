#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "images/decoders/decoder_input.h"
#include "images/decoders/jpeg_frame.h"

namespace torvi {

/// A Huffman table (T.81 annex C). One that was never defined matches no code.
struct JpegHuffmanTable {
  static constexpr int kLookaheadBits = 10;

  /// False when the counts of the 16 lengths describe more codes than there are.
  bool Define(std::span<const uint8_t> counts, std::span<const uint8_t> values);

  std::array<uint16_t, 1 << kLookaheadBits> lookahead{};  ///< Length << 8 | symbol; 0 for a longer code.
  std::array<int, 17> code_limit{};                       ///< By length: one more than the last code.
  std::array<int, 17> symbol_offset{};
  std::array<uint8_t, 256> symbols{};
};

/// Which bits of which coefficients a scan carries.
struct JpegBand {
  int first = 0;
  int last = kJpegBlockSize - 1;
  int shift = 0;
  bool refines = false;
  bool progressive = false;
};

/// Reads the Huffman-coded blocks of a scan (T.81 annexes F and G).
class JpegEntropyDecoder {
 public:
  enum class Result { Done, NeedMoreData, AtMarker, Corrupt };

  /// What the blocks of one component are coded with.
  struct Channel {
    const JpegHuffmanTable* dc = nullptr;
    const JpegHuffmanTable* ac = nullptr;
    int16_t predictor = 0;
  };

  /// For the start of a scan or a restart interval.
  void Reset() { *this = {}; }
  /// All or nothing: unless the result is Done no input is consumed, and the call can be repeated.
  Result DecodeBlock(DecoderInput& input, const JpegBand& band, Channel& channel, JpegBlock& block);

 private:
  uint64_t bits_ = 0;
  int bit_count_ = 0;
  int end_of_band_run_ = 0;
};

}  // namespace torvi
