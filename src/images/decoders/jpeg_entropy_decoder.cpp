/*
 * Decodes the Huffman-coded blocks of a JPEG scan, one block per call. DecodeBlock works on a copy
 * of the bit state in BlockReader and writes it back only when the block is complete, so a block
 * cut off by the end of the data can be tried again from its start. The same reader serves
 * sequential scans and both first and refining progressive ones, steered by JpegBand. Define
 * builds the tables that it looks codes up in.
 */
#include "images/decoders/jpeg_entropy_decoder.h"

#include <algorithm>

namespace torvi {
namespace {

constexpr int kMaxCodeLength = 16;
// The run in a symbol of size 0 that stands for 16 zeros instead of an end of band.
constexpr int kSixteenZeros = 15;

/// Reads one block on a copy of the decoder's state. Past the end of the data it reads zeros and lets `count` go
/// negative, so that the loops need no checks.
struct BlockReader {
  /// Afterwards there are bits for a code and its extra bits, unless the data has run out.
  void Fill() {
    // 32 bits cover the longest code, 16, and up to 16 extra bits after it.
    if (count >= 2 * kMaxCodeLength) return;
    while (count <= 56 && next != end) {
      const uint8_t byte = *next;
      // Stops at a marker, and at a lone last 0xFF that cannot yet be told from one. FF 00 stands
      // for a data byte of 0xFF and takes two bytes of input.
      if (byte == 0xFF && (next + 1 == end || next[1] != 0)) return;
      next += byte == 0xFF ? 2 : 1;
      bits |= uint64_t{byte} << (56 - count);
      count += 8;
    }
  }

  int Take(int length) {
    // Shifting in two steps keeps a length of 0 defined, as one shift by 64 would not be. The
    // result is then 0.
    const int value = static_cast<int>(bits >> 1 >> (63 - length));
    bits <<= length;
    count -= length;
    return value;
  }

  bool TakeBit() {
    Fill();
    return Take(1);
  }

  int TakeSigned(int length) {
    const int value = Take(length);
    // The lower half of the range stands for negative numbers. With three bits, 5 stays 5, while 2
    // becomes 2 - 8 + 1 = -5.
    return value < (1 << length >> 1) ? value - (1 << length) + 1 : value;
  }

  /// Negative when no code matches.
  int TakeSymbol(const JpegHuffmanTable& table) {
    Fill();
    if (const uint16_t entry = table.lookahead[bits >> (64 - JpegHuffmanTable::kLookaheadBits)]) {
      Take(entry >> 8);
      return entry & 255;
    }
    for (int length = JpegHuffmanTable::kLookaheadBits + 1; length <= kMaxCodeLength; ++length) {
      // Codes of one length are consecutive and longer ones begin above them, so the first length
      // whose limit exceeds the bits is the right one.
      if (static_cast<int>(bits >> (64 - length)) >= table.code_limit[length]) continue;
      return table.symbols[Take(length) + table.symbol_offset[length]];
    }
    // Takes the longest length, so that a mismatch caused by zeros past the end makes `count`
    // negative and passes for missing data, not corruption.
    Take(kMaxCodeLength);
    return -1;
  }

  bool ReadDc(const JpegBand& band, const JpegHuffmanTable& table, int16_t& predictor, JpegBlock& block) {
    if (band.refines) {
      block[0] = static_cast<int16_t>(block[0] | TakeBit() << band.shift);
      return true;
    }
    const int size = TakeSymbol(table);
    if (size < 0 || size > kMaxCodeLength) return false;
    predictor = static_cast<int16_t>(predictor + TakeSigned(size));
    // The predictor stays unshifted: 10 with a difference of -5 becomes 5, stored as 10 when the
    // shift is 1.
    block[0] = static_cast<int16_t>(predictor << band.shift);
    return true;
  }

  bool ReadAc(const JpegBand& band, const JpegHuffmanTable& table, JpegBlock& block) {
    if (end_of_band_run > 0) {
      --end_of_band_run;
      return true;
    }
    for (int k = std::max(band.first, 1); k <= band.last; ++k) {
      const int symbol = TakeSymbol(table);
      if (symbol < 0) return false;
      const int run = symbol >> 4;
      const int size = symbol & 15;
      if (size == 0 && run != kSixteenZeros) {
        // Counts the blocks after this one. A run of 3 with extra bits 5 gives 7 + 5 = 12 more.
        // Sequential scans may only end their own block, with run 0.
        end_of_band_run = (1 << run) - 1 + Take(run);
        return run == 0 || band.progressive;
      }
      // For sixteen zeros this adds 15 and the loop adds the last one.
      k += run;
      if (size != 0) block[kJpegZigzag[std::min(k, band.last)]] = static_cast<int16_t>(TakeSigned(size) << band.shift);
    }
    return true;
  }

  /// Gives the coefficients that are not zero their next bit, up to the zero one that follows `zeros` others.
  int RefineUntilZero(const JpegBand& band, int k, int zeros, JpegBlock& block) {
    for (; k <= band.last; ++k) {
      int16_t& coefficient = block[kJpegZigzag[k]];
      if (coefficient == 0) {
        if (zeros-- == 0) break;
      } else if (TakeBit()) {
        // Moves away from zero: -4 with a shift of 1 becomes -6.
        coefficient = static_cast<int16_t>(coefficient + ((coefficient > 0 ? 1 : -1) << band.shift));
      }
    }
    return k;
  }

  bool RefineAc(const JpegBand& band, const JpegHuffmanTable& table, JpegBlock& block) {
    int k = std::max(band.first, 1);
    for (; end_of_band_run == 0 && k <= band.last; ++k) {
      const int symbol = TakeSymbol(table);
      if (symbol < 0) return false;
      const int run = symbol >> 4;
      const int size = symbol & 15;
      if (size == 0 && run != kSixteenZeros) {
        // Unlike in ReadAc this includes the current block, which is refined and counted off
        // below.
        end_of_band_run = (1 << run) + Take(run);
        break;
      }
      // The sign bit comes before the correction bits in the stream, so it is read first and
      // stored after them.
      const int value = TakeSigned(size) << band.shift;
      k = RefineUntilZero(band, k, run, block);
      if (size != 0) block[kJpegZigzag[std::min(k, band.last)]] = static_cast<int16_t>(value);
    }
    if (end_of_band_run > 0) {
      // Blocks inside a run still carry bits for their nonzero coefficients. With 64 zeros
      // allowed, the walk goes on to the end of the band.
      RefineUntilZero(band, k, static_cast<int>(block.size()), block);
      --end_of_band_run;
    }
    return true;
  }

  const uint8_t* next;
  const uint8_t* end;
  uint64_t bits;  ///< The next bit is the highest.
  int count;
  int end_of_band_run;
};

}  // namespace

bool JpegHuffmanTable::Define(std::span<const uint8_t> counts, std::span<const uint8_t> values) {
  *this = {};
  if (values.size() > symbols.size()) return false;
  std::ranges::copy(values, symbols.begin());
  int code = 0;
  int index = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length, code <<= 1) {
    // Turns a code into an index of its symbol. With two codes of length 2 and one of length 3,
    // the latter is 100, or 4, and its offset 2 - 4 = -2 leads to symbol 2.
    symbol_offset[length] = index - code;
    code_limit[length] = code + counts[length - 1];
    // Also keeps the fill below within the lookahead table.
    if (code_limit[length] > 1 << length) return false;
    for (; code < code_limit[length]; ++code, ++index) {
      if (length > kLookaheadBits) continue;
      const int spare = kLookaheadBits - length;
      // Each code fills all entries that begin with it: 01 takes entries 256 to 511.
      std::fill_n(lookahead.begin() + (code << spare), 1 << spare, static_cast<uint16_t>(length << 8 | symbols[index]));
    }
  }
  return true;
}

JpegEntropyDecoder::Result JpegEntropyDecoder::DecodeBlock(DecoderInput& input, const JpegBand& band, Channel& channel,
                                                           JpegBlock& block) {
  BlockReader reader{input.data(), input.data() + input.size(), bits_, bit_count_, end_of_band_run_};
  JpegBlock before;
  // Earlier scans have left bits in a progressive block, so it must be put back as it was. A
  // sequential block goes back to zeros.
  if (band.progressive) before = block;
  int16_t predictor = channel.predictor;
  bool valid = band.first > 0 || reader.ReadDc(band, *channel.dc, predictor, block);
  if (valid && band.last > 0) {
    valid = band.refines ? reader.RefineAc(band, *channel.ac, block) : reader.ReadAc(band, *channel.ac, block);
  }
  if (reader.count < 0 || !valid) {
    block = band.progressive ? before : JpegBlock{};
    // A shortage is tested first, because zeros read past the end can look like an invalid code.
    if (reader.count >= 0) return Result::Corrupt;
    return reader.end - reader.next >= 2 ? Result::AtMarker : Result::NeedMoreData;
  }
  // The input may run ahead of the block by the bytes held in `bits_`, but not past a marker.
  input.Skip(reader.next - input.data());
  bits_ = reader.bits;
  bit_count_ = reader.count;
  end_of_band_run_ = reader.end_of_band_run;
  channel.predictor = predictor;
  return Result::Done;
}

}  // namespace torvi
