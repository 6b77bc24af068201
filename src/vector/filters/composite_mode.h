#pragma once

#include <cstdint>

namespace torvi {

/// How the compositing filter combines its source with the target's pixels.
enum class CompositeMode : int32_t {
  Multiply = 1,
  Screen = 2,
  Darken = 3,
  Lighten = 4,
  Over = 5,
  In = 6,
  Atop = 7,
  Out = 8,
  Xor = 9,
  OverWithOpacity = 10,
  Arithmetic = 11,
  Copy = 12,
  Lighter = 13,
};

}  // namespace torvi
