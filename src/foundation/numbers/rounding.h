#pragma once

#include <cmath>

#include "foundation/arithmetic.h"

namespace torvi {

/// The nearest integer; a half goes up, so 2.5 gives 3 and -2.5 gives -2.
inline int RoundHalfUp(double value) {
  const double below = std::floor(value);
  return SaturateCast<int>(value - below < 0.5 ? below : below + 1);
}

}  // namespace torvi
