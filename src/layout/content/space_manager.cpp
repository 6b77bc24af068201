/*
 * Answers where content and new floats fit beside the floats already placed. FindBand reads the
 * free width at a height, Find moves a new float down until the band is wide enough, and Take
 * records it. Take needs places that come from Find, since the binary search relies on tops in
 * ascending order.
 */
#include "layout/content/space_manager.h"

#include <algorithm>

#include "layout/layout_units.h"

namespace torvi {

FloatBand SpaceManager::FindBand(int y, int height, int left, int right) const {
  FloatBand band{left, right};
  // A height of 0 counts as 1, so that a float starting exactly at `y` is still met.
  const int bottom = y + std::max(height, 1);
  const auto end = std::ranges::lower_bound(floats_, bottom, {}, &PlacedFloat::top);
  for (int index = static_cast<int>(end - floats_.begin()) - 1; index >= 0;) {
    const PlacedFloat& placed = floats_[index];
    if (placed.bottom <= y) {
      // Every float between this one and `previous_deeper` ends no lower than this one, so all of
      // them are above `y` too.
      index = placed.previous_deeper;
      continue;
    }
    --index;
    const bool on_left = placed.side == Float::Left;
    if (on_left ? placed.edge <= left : placed.edge >= right) continue;
    if (on_left) {
      band.left = std::max(band.left, placed.edge);
    } else {
      band.right = std::min(band.right, placed.edge);
    }
    band.is_narrowed = true;
    band.next_y = std::min(band.next_y, placed.bottom);
  }
  return band;
}

Point SpaceManager::Find(Float side, Clear clear, Size size, int y, int left, int right) const {
  y = std::max(y, GetClearance(clear));
  if (!floats_.empty()) y = std::max(y, floats_.back().top);
  FloatBand band = FindBand(y, size.height, left, right);
  while (band.is_narrowed && band.Width() < size.width) {
    y = band.next_y;
    band = FindBand(y, size.height, left, right);
  }
  return {side == Float::Left ? band.left : band.right - size.width, y};
}

void SpaceManager::Take(Float side, Point place, Size size) {
  const bool on_left = side == Float::Left;
  const int bottom = SaturatePosition(place.y + std::max(size.height, 0));
  // With bottoms 100, 40 and then 60, the new float passes over 40 and links to 100.
  int deeper = static_cast<int>(floats_.size()) - 1;
  while (deeper >= 0 && floats_[deeper].bottom <= bottom) deeper = floats_[deeper].previous_deeper;
  floats_.push_back({place.y, bottom, SaturatePosition(on_left ? place.x + size.width : place.x), deeper, side});
  int& side_bottom = on_left ? left_bottom_ : right_bottom_;
  side_bottom = std::max(side_bottom, bottom);
}

int SpaceManager::GetClearance(Clear clear) const {
  const int left = clear == Clear::Left || clear == Clear::Both ? left_bottom_ : kNowhere;
  const int right = clear == Clear::Right || clear == Clear::Both ? right_bottom_ : kNowhere;
  return std::max(left, right);
}

}  // namespace torvi
