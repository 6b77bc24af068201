/*
 * Scores moves between rectangles and trims a search area by a score already reached. The scoring
 * first rotates both rectangles so that the move points down, which lets one set of geometry tests
 * serve all directions. A score is a weighted sum of squared distances, less a small bonus for
 * overlap. NarrowSearchArea inverts the distance part of that sum, so the two must change
 * together.
 */
#include "layout/navigation/navigation_score.h"

#include <algorithm>
#include <cmath>

namespace torvi {
namespace {

// Other scores are never below zero, so a target nested in the start beats them all.
constexpr int64_t kNestedScore = -10000;
/// Distances count in tenths of a pixel, and a step sideways three times as much as one ahead.
constexpr int64_t kDistanceScale = 10;
constexpr int64_t kLateralWeight = 3;
/// Keeps the squares within 64 bits.
constexpr int64_t kMaxDistance = 1 << 24;

/// Turns the plane so that the direction points down.
Rect RotateToCanonical(const Rect& r, NavigationDirection direction) {
  // For Right, x becomes the downward axis: {10, 20, 30, 40} turns into {-60, 10, 40, 30}.
  switch (direction) {
    case NavigationDirection::Right: return {-r.Bottom(), r.x, r.height, r.width};
    case NavigationDirection::Up: return {-r.Right(), -r.Bottom(), r.width, r.height};
    case NavigationDirection::Left: return {r.y, -r.Right(), r.height, r.width};
    default: return r;
  }
}

bool OverlapsSideways(const Rect& a, const Rect& b) { return b.Right() >= a.x && b.x <= a.Right(); }

bool LiesBelow(const Rect& from, const Rect& to) {
  if (to.y < from.y || to.Bottom() < from.Bottom()) return false;
  // A target that begins above the start's lower edge must overlap it sideways, and either have
  // its centre within the start's width or span all of it.
  if (to.y < from.Bottom()) {
    if (to.Right() <= from.x || to.x >= from.Right()) return false;
    return (to.Center().x >= from.x && to.Center().x <= from.Right()) || (to.x <= from.x && to.Right() >= from.Right());
  }
  // The target may be off to the side by at most twice the drop to its centre: a gap of 30 needs a
  // centre at least 15 below the start.
  const int64_t gap = to.x < from.x ? from.x - to.Right() : to.x - from.Right();
  return OverlapsSideways(from, to) || gap <= 2 * int64_t{to.Center().y - from.Bottom()};
}

int64_t Squared(int64_t distance) {
  const int64_t scaled = kDistanceScale * std::clamp(distance, -kMaxDistance, kMaxDistance);
  return scaled * scaled;
}

}  // namespace

Point GetUnitStep(NavigationDirection direction) {
  switch (direction) {
    case NavigationDirection::Right: return {1, 0};
    case NavigationDirection::Up: return {0, -1};
    case NavigationDirection::Left: return {-1, 0};
    default: return {0, 1};
  }
}

Rect GetStartingEdge(const Rect& area, NavigationDirection direction) {
  // Just outside the area, so that what touches its edge still lies ahead.
  switch (direction) {
    case NavigationDirection::Right: return {area.x - 1, area.y, 1, area.height};
    case NavigationDirection::Up: return {area.x, area.Bottom(), area.width, 1};
    case NavigationDirection::Left: return {area.Right(), area.y, 1, area.height};
    default: return {area.x, area.y - 1, area.width, 1};
  }
}

std::optional<int64_t> GetNavigationScore(const Rect& from_rect, const Rect& to_rect, NavigationDirection direction) {
  if (from_rect.Contains(to_rect) && from_rect != to_rect) return kNestedScore;
  const Rect from = RotateToCanonical(from_rect, direction);
  const Rect to = RotateToCanonical(to_rect, direction);
  if (!LiesBelow(from, to)) return std::nullopt;
  const int lateral = OverlapsSideways(from, to) ? 0
                      : to.x < from.x            ? from.Center().x - to.Right()
                                                 : to.x - from.Center().x;
  const int64_t overlap = std::min(from.Right(), to.Right()) - std::max(from.x, to.x);
  const int64_t overlap_percent = from.width == 0 ? 0 : overlap * 100 / from.width;
  // Going down from {0, 0, 100, 20} to {120, 40, 50, 20}, lateral is 120 - 50 = 70 and the way
  // ahead 20, which gives 3 * 490000 + 40000. The overlap of -20 percent adds 20, so the score is
  // 1510120. Overlap never exceeds 100 percent, hence the 100 that keeps the sum from going
  // negative.
  return kLateralWeight * Squared(lateral) + Squared(to.y - from.Bottom()) - overlap_percent + 100;
}

Rect NarrowSearchArea(const Rect& area, const Rect& from, int64_t score, NavigationDirection direction) {
  // The way ahead alone costs the square of ten times its length, so a score of 40000 gives a
  // reach of 200 / 10 = 20 pixels. A nested score is raised to 0 and gives no reach.
  const int reach = static_cast<int>(std::sqrt(static_cast<double>(std::max<int64_t>(score, 0)))) / kDistanceScale;
  int left = area.x, top = area.y, right = area.Right(), bottom = area.Bottom();
  switch (direction) {
    case NavigationDirection::Right: right = std::clamp(from.Right() + reach, left, right); break;
    case NavigationDirection::Up: top = std::clamp(from.y - reach, top, bottom); break;
    case NavigationDirection::Left: left = std::clamp(from.x - reach, left, right); break;
    case NavigationDirection::Down: bottom = std::clamp(from.Bottom() + reach, top, bottom); break;
  }
  return Rect::FromEdges(left, top, right, bottom);
}

}  // namespace torvi
