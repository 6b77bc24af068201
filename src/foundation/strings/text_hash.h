#pragma once

#include <cstdint>

#include "foundation/strings/ascii.h"

namespace torvi {

/// FNV-1a: a short loop that spreads short names well, and is cheap enough for every lookup of one.
inline constexpr uint32_t kFnvOffsetBasis = 2166136261;
inline constexpr uint32_t kFnvPrime = 16777619;

/// FNV-1a over the code units of `text`, so that UTF-16 text hashes as the ASCII literal with the same characters.
constexpr uint32_t HashCodeUnits(const AnyText auto& text, uint32_t seed = kFnvOffsetBasis) {
  for (const auto unit : AsView(text)) seed = (seed ^ CodeUnit(unit)) * kFnvPrime;
  return seed;
}

}  // namespace torvi
