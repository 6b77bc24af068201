#pragma once

#include <cstdint>

namespace torvi {

inline constexpr int kMaxQuality = 8;
/// Sub-samples per pixel by quality 0 to kMaxQuality: H columns by V rows, H / V being 1 or 2.
inline constexpr int kSubColumnsLog2[] = {0, 1, 1, 2, 2, 3, 3, 4, 4};
inline constexpr int kSubRowsLog2[] = {0, 0, 1, 1, 2, 2, 3, 3, 4};
inline constexpr int kMaxSubSamples = 16;

/// What each sample inside the shape adds to its pixel's coverage.
inline constexpr uint32_t kSampleCoverage = 255;
/// How far a pixel's 16-bit coverage, kSampleCoverage per inside sample, is shifted to give 0 to 255.
constexpr int CoverageShift(int quality) { return kSubColumnsLog2[quality] + kSubRowsLog2[quality]; }

}  // namespace torvi
