#pragma once

#include <array>
#include <cstddef>

#include "foundation/strings/wide_string.h"

namespace torvi {

enum class GenericFamily { Serif, SansSerif, Fantasy, Cursive, Monospace };
inline constexpr size_t kGenericFamilyCount = 5;

/// A face for each generic family, in the order above.
using GenericFamilyFaces = std::array<WideString, kGenericFamilyCount>;

}  // namespace torvi
