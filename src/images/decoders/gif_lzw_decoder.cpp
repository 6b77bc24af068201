/*
 * Turns the LZW codes of one image into palette indices for a sink. Reset must come before each
 * image; Decode then takes pieces of any length, because leftover bits and the table last between
 * calls.
 */
#include "images/decoders/gif_lzw_decoder.h"

namespace torvi {

void GifLzwDecoder::Reset(int minimum_code_size, int color_count, uint8_t substitute) {
  minimum_code_size_ = minimum_code_size;
  clear_code_ = 1 << minimum_code_size;
  for (int code = 0; code < clear_code_; ++code) {
    const uint8_t index = code < color_count ? static_cast<uint8_t>(code) : substitute;
    table_[code] = {0, 1, index, index};
  }
  finished_ = false;
  bits_ = 0;
  bit_count_ = 0;
  Clear();
}

void GifLzwDecoder::Clear() {
  next_code_ = FirstTableCode();
  code_width_ = minimum_code_size_ + 1;
  previous_ = kNoCode;
}

bool GifLzwDecoder::Decode(std::span<const uint8_t> bytes, GifPixelSink& sink) {
  for (const uint8_t byte : bytes) {
    if (finished_) break;
    bits_ |= uint32_t{byte} << bit_count_;
    bit_count_ += 8;
    while (bit_count_ >= code_width_ && !finished_) {
      const int code = static_cast<int>(bits_ & ((1u << code_width_) - 1));
      bits_ >>= code_width_;
      bit_count_ -= code_width_;
      if (!HandleCode(code, sink)) return false;
    }
  }
  return true;
}

bool GifLzwDecoder::HandleCode(int code, GifPixelSink& sink) {
  if (code == clear_code_) {
    Clear();
    return true;
  }
  if (code == EndCode()) {
    finished_ = true;
    return true;
  }
  if (code > next_code_ || (code == next_code_ && previous_ == kNoCode)) return false;

  if (previous_ != kNoCode && next_code_ < kTableSize) {
    const Entry& prefix = table_[previous_];
    // A code equal to next_code_ names the entry made right here: the previous string plus that
    // string's own first index. After the string 1 2 it means 1 2 1.
    const uint8_t last = code == next_code_ ? prefix.first : table_[code].first;
    table_[next_code_++] = {static_cast<uint16_t>(previous_), static_cast<uint16_t>(prefix.length + 1), prefix.first,
                            last};
    // With a minimum code size of 2, codes start at 3 bits and take 4 once next_code_ reaches 8.
    // Growth stops at 12 bits.
    if (next_code_ == 1 << code_width_ && next_code_ < kTableSize) ++code_width_;
  }
  previous_ = code;

  const size_t length = table_[code].length;
  // Prefixes lead from the last index to the first, so the string is filled from its end.
  for (size_t i = length; i-- > 0; code = table_[code].prefix) string_[i] = table_[code].last;
  sink.AddPixels({string_.data(), length});
  return true;
}

}  // namespace torvi
