#include "images/decoders/jpeg_idct.h"

#include <algorithm>
#include <cstring>

namespace torvi {
namespace {

/// Wide enough for any coefficient times any quantiser.
using Line = std::array<int64_t, 8>;

/// The scale factors of the transform, 256 s(u) s(v) with s(0) = 1 and s(k) = sqrt(2) cos(k pi / 16), rounded, row
/// by row. Folded into a table, they give its dequantised coefficients eight fraction bits.
constexpr std::array<int32_t, kJpegBlockSize> kScaleFactors = {
    256, 355, 334, 301, 256, 201, 138, 71,  355, 493, 464, 418, 355, 279, 192, 98,  334, 464, 437, 393, 334, 263,
    181, 92,  301, 418, 393, 354, 301, 237, 163, 83,  256, 355, 334, 301, 256, 201, 139, 71,  201, 279, 263, 237,
    201, 158, 109, 55,  138, 192, 181, 163, 139, 109, 75,  38,  71,  98,  92,  83,  71,  55,  38,  19,
};

/// A product of the transform: the value loses its fraction bits first, the constant has eight.
int64_t Times(int64_t value, int constant) { return (value >> 8) * constant; }

/// The one-dimensional transform of Arai, Agui and Nakajima with 8-bit constants, which leaves its scaling to the
/// quantisation table.
[[gnu::always_inline]] inline Line Transform(const Line& z) {
  const int64_t tmp10 = z[0] + z[4], tmp11 = z[0] - z[4];
  const int64_t tmp13 = z[2] + z[6];
  const int64_t tmp12 = Times(z[2] - z[6], 362) - tmp13;
  const int64_t tmp0 = tmp10 + tmp13, tmp3 = tmp10 - tmp13, tmp1 = tmp11 + tmp12, tmp2 = tmp11 - tmp12;

  const int64_t z10 = z[5] - z[3], z11 = z[1] + z[7], z12 = z[1] - z[7], z13 = z[5] + z[3];
  const int64_t tmp7 = z11 + z13;
  const int64_t shared = Times(z10 + z12, 196);
  const int64_t tmp6 = Times(z12, 669) - shared - tmp7;
  const int64_t tmp5 = Times(z11 - z13, 362) - tmp6;
  const int64_t tmp4 = Times(z[3] - z[5], 277) - shared + tmp5;

  return {tmp0 + tmp7, tmp1 + tmp6, tmp2 + tmp5, tmp3 - tmp4, tmp3 + tmp4, tmp2 - tmp5, tmp1 - tmp6, tmp0 - tmp7};
}

/// Both passes leave a factor of 8 and the table's eight fraction bits.
uint8_t ToSample(int64_t value) {
  return static_cast<uint8_t>(std::clamp<int64_t>(((value + 1024) >> 11) + 128, 0, 255));
}

}  // namespace

JpegQuantTable::JpegQuantTable() { factors_.fill(1); }

void JpegQuantTable::Set(int position, uint16_t quantizer) {
  factors_[position] = int32_t{quantizer} * kScaleFactors[position];
}

void JpegQuantTable::InverseTransform(const JpegBlock& block, uint8_t* samples, size_t stride) const {
  std::array<Line, 8> columns;
  bool rows_are_flat = true;
  for (int x = 0; x < 8; ++x) {
    const int16_t* const c = block.data() + x;
    const auto at = [&](int row) { return int64_t{c[8 * row]} * factors_[8 * row + x]; };
    const bool is_flat = (c[8] | c[16] | c[24] | c[32] | c[40] | c[48] | c[56]) == 0;
    if (is_flat) {
      columns[x].fill(at(0));
    } else {
      columns[x] = Transform({at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7)});
    }
    if (x > 0 && columns[x] != Line{}) rows_are_flat = false;
  }
  for (int y = 0; y < 8; ++y, samples += stride) {
    if (rows_are_flat) {
      std::memset(samples, ToSample(columns[0][y]), 8);
      continue;
    }
    const Line row = Transform({columns[0][y], columns[1][y], columns[2][y], columns[3][y], columns[4][y],
                                columns[5][y], columns[6][y], columns[7][y]});
#pragma GCC unroll 8
    for (int x = 0; x < 8; ++x) samples[x] = ToSample(row[x]);
  }
}

}  // namespace torvi
