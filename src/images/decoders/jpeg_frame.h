#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/geometry.h"

namespace torvi {

/// Samples are coded in blocks of 8 by 8, each of as many coefficients.
inline constexpr int kJpegBlockSide = 8;
inline constexpr size_t kJpegBlockSize = kJpegBlockSide * kJpegBlockSide;

/// The coefficients of a block, row by row.
using JpegBlock = std::array<int16_t, kJpegBlockSize>;

/// The place in a block of each coefficient of the zigzag sequence (T.81 figure A.6).
inline constexpr std::array<uint8_t, kJpegBlockSize> kJpegZigzag = [] {
  std::array<uint8_t, kJpegBlockSize> order{};
  size_t next = 0;
  for (int diagonal = 0; diagonal < 2 * kJpegBlockSide - 1; ++diagonal) {
    for (int i = 0; i <= diagonal; ++i) {
      const int row = diagonal % 2 ? i : diagonal - i;
      const int column = diagonal - row;
      if (row < kJpegBlockSide && column < kJpegBlockSide)
        order[next++] = static_cast<uint8_t>(row * kJpegBlockSide + column);
    }
  }
  return order;
}();

enum class JpegColorSpace { Grey, YCbCr, Rgb, Cmyk, AdobeCmyk, Ycck };

/// One colour channel of a picture.
struct JpegComponent {
  uint8_t id = 0;
  int horizontal = 1;  ///< Blocks across a coding unit.
  int vertical = 1;
  int quantization_table = 0;
  Size size;              ///< In samples.
  int blocks_across = 0;  ///< Padded to whole coding units.
  /// The whole picture's when it comes in several scans; otherwise empty.
  std::vector<JpegBlock> coefficients;
  /// The samples of one band: a row of coding units.
  std::vector<uint8_t> samples;

  size_t Stride() const { return size_t{kJpegBlockSide} * blocks_across; }
  uint8_t* Row(int row) { return samples.data() + row * Stride(); }
};

/// What the frame header says about a picture.
struct JpegFrame {
  Size size;
  bool progressive = false;
  JpegColorSpace color_space = JpegColorSpace::Grey;
  std::vector<JpegComponent> components;
  int max_horizontal = 1;
  int max_vertical = 1;
  Size units;  ///< Coding units across and down.
};

}  // namespace torvi
