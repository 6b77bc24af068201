#pragma once

#include <span>
#include <vector>

#include "document/attributes/attr_keywords.h"
#include "platform/geometry.h"

namespace torvi {

/// A rectangle's position and size on the axis of a frameset, which runs down for rows and across for columns.
inline int& StartAlong(Rect& rect, bool rows) { return rows ? rect.y : rect.x; }
inline int& ExtentAlong(Rect& rect, bool rows) { return rows ? rect.height : rect.width; }

/// Shares `available` pixels, the borders already taken off, among frames. The sizes add up to `available`.
std::vector<int> DistributeFrameSizes(std::span<const MultiLength> lengths, int available);

}  // namespace torvi
