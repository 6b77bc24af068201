#include "images/decoders/jpeg_idct.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace torvi {
namespace {

constexpr int kFractionBits = 12;
/// Wide enough for any coefficient times any quantiser.
using Line = std::array<int64_t, 8>;

constexpr int64_t Fixed(double value) { return static_cast<int64_t>(value * (1 << kFractionBits) + 0.5); }

/// The one-dimensional transform of Arai, Agui and Nakajima, which leaves its scaling to the quantisation table.
[[gnu::always_inline]] inline Line Transform(const Line& in) {
  constexpr int64_t kRoot2 = Fixed(1.414213562);
  const auto times = [](int64_t value, int64_t factor) { return value * factor >> kFractionBits; };

  const int64_t sum04 = in[0] + in[4], difference04 = in[0] - in[4];
  const int64_t sum26 = in[2] + in[6];
  const int64_t rotated26 = times(in[2] - in[6], kRoot2) - sum26;
  const int64_t even[] = {sum04 + sum26, difference04 + rotated26, difference04 - rotated26, sum04 - sum26};

  const int64_t sum17 = in[1] + in[7], difference17 = in[1] - in[7];
  const int64_t sum53 = in[5] + in[3], difference53 = in[5] - in[3];
  const int64_t shared = times(difference53 + difference17, Fixed(0.765366865));
  const int64_t odd0 = sum17 + sum53;
  const int64_t odd1 = times(difference17, Fixed(2.613125930)) - shared - odd0;
  const int64_t odd2 = times(sum17 - sum53, kRoot2) - odd1;
  const int64_t odd3 = odd2 - shared - times(difference53, Fixed(1.082392200));

  return {even[0] + odd0, even[1] + odd1, even[2] + odd2, even[3] - odd3,
          even[3] + odd3, even[2] - odd2, even[1] - odd1, even[0] - odd0};
}

constexpr int kSampleShift = kFractionBits + 3;
/// Added to the constant term, it rounds every sample of a row and centres it on 128.
constexpr int64_t kSampleBias = (int64_t{128} << kSampleShift) + (1 << (kSampleShift - 1));

uint8_t ToSample(int64_t value) { return static_cast<uint8_t>(std::clamp<int64_t>(value >> kSampleShift, 0, 255)); }

}  // namespace

JpegQuantTable::JpegQuantTable() {
  for (size_t position = 0; position < kJpegBlockSize; ++position) Set(static_cast<int>(position), 1);
}

void JpegQuantTable::Set(int position, uint16_t quantizer) {
  const auto scale = [](int k) { return k == 0 ? 1 : std::numbers::sqrt2 * std::cos(k * std::numbers::pi / 16); };
  factors_[position] =
      static_cast<int32_t>(Fixed(quantizer * scale(position / kJpegBlockSide) * scale(position % kJpegBlockSide)));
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
    if (x > 0 && (!is_flat || c[0] != 0)) rows_are_flat = false;
  }
  for (int y = 0; y < 8; ++y, samples += stride) {
    const int64_t constant = columns[0][y] + kSampleBias;
    if (rows_are_flat) {
      std::memset(samples, ToSample(constant), 8);
      continue;
    }
    const Line row = Transform({constant, columns[1][y], columns[2][y], columns[3][y], columns[4][y], columns[5][y],
                                columns[6][y], columns[7][y]});
#pragma GCC unroll 8
    for (int x = 0; x < 8; ++x) samples[x] = ToSample(row[x]);
  }
}

}  // namespace torvi
