#pragma once

#include <span>
#include <vector>

#include "document/attributes/attr_keywords.h"

namespace torvi {

/// Shares `available` pixels, the borders already taken off, among frames. The sizes add up to `available`.
std::vector<int> DistributeFrameSizes(std::span<const MultiLength> lengths, int available);

}  // namespace torvi
