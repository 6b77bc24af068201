#pragma once

#include <cstdint>
#include <optional>

#include "platform/geometry.h"

namespace torvi {

/// Degrees counter-clockwise from the right, as the embedder sees them.
enum class NavigationDirection { Right = 0, Up = 90, Left = 180, Down = 270 };

/// One unit in the direction.
Point GetUnitStep(NavigationDirection direction);
/// A strip one unit thick along the edge of `area` that a move in the direction starts from.
Rect GetStartingEdge(const Rect& area, NavigationDirection direction);

/// What it costs to move the highlight between two rectangles, the cheapest winning; nothing when `to` does not lie in
/// the direction.
std::optional<int64_t> GetNavigationScore(const Rect& from, const Rect& to, NavigationDirection direction);
/// The part of `area` in which something could still beat `score`.
Rect NarrowSearchArea(const Rect& area, const Rect& from, int64_t score, NavigationDirection direction);

}  // namespace torvi
