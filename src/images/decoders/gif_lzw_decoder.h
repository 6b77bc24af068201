#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace torvi {

/// Receives the palette indices that LZW codes stand for.
class GifPixelSink {
 public:
  virtual void AddPixels(std::span<const uint8_t> indices) = 0;

 protected:
  ~GifPixelSink() = default;
};

/// Expands the variable-length LZW codes of one GIF image (GIF89a, appendix F).
class GifLzwDecoder {
 public:
  /// Indices of `color_count` and above come out as `substitute`.
  void Reset(int minimum_code_size, int color_count, uint8_t substitute);
  /// Returns false at a code that is out of sequence.
  bool Decode(std::span<const uint8_t> bytes, GifPixelSink& sink);

 private:
  static constexpr int kTableSize = 4096;
  static constexpr int kNoCode = -1;

  struct Entry {
    uint16_t prefix;
    uint16_t length;
    uint8_t first;
    uint8_t last;
  };

  /// The code after the clear code ends the data; the table's own codes follow it.
  int EndCode() const { return clear_code_ + 1; }
  int FirstTableCode() const { return clear_code_ + 2; }
  void Clear();
  bool HandleCode(int code, GifPixelSink& sink);

  std::array<Entry, kTableSize> table_{};
  std::array<uint8_t, kTableSize> string_{};
  int minimum_code_size_ = 0;
  int clear_code_ = 0;
  int next_code_ = 0;
  int code_width_ = 0;
  int previous_ = kNoCode;
  bool finished_ = false;
  uint32_t bits_ = 0;
  int bit_count_ = 0;
};

}  // namespace torvi
