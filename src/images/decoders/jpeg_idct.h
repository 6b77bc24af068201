#pragma once

#include <cstddef>

#include "images/decoders/jpeg_frame.h"

namespace torvi {

/// A quantisation table, with the scale factors of the inverse transform folded in.
class JpegQuantTable {
 public:
  /// All ones, without the scale factors.
  JpegQuantTable();

  void Set(int position, uint16_t quantizer);
  /// Dequantises and transforms a block into its rows of samples.
  void InverseTransform(const JpegBlock& block, uint8_t* samples, size_t stride) const;

 private:
  std::array<int32_t, kJpegBlockSize> factors_;
};

}  // namespace torvi
