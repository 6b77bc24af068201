/*
 * Keeps an area as a plain list of rectangles and cuts holes out of it by splitting items into
 * bands. Subtract takes out the items that a hole meets and puts their remains back, and
 * AddWithoutOverlap uses it on a temporary list. The order of the items carries no meaning, since
 * taking and merging both rearrange them.
 */
#include "display/painter/rect_list.h"

#include <algorithm>
#include <tuple>

namespace torvi {

std::array<Rect, 4> BandsAround(const Rect& rect, const Rect& hole) {
  const Rect inside = rect.Intersection(hole);
  if (inside.IsEmpty()) return {rect, Rect{}, Rect{}, Rect{}};
  // The upper and lower bands take the full width, the side ones only the hole's rows, so none
  // overlap. A 10 by 10 square with a 2 by 2 hole at (4,4) gives 10x4, 4x2, 4x2 and 10x4.
  return {Rect::FromEdges(rect.x, rect.y, rect.Right(), inside.y),
          Rect::FromEdges(rect.x, inside.y, inside.x, inside.Bottom()),
          Rect::FromEdges(inside.Right(), inside.y, rect.Right(), inside.Bottom()),
          Rect::FromEdges(rect.x, inside.Bottom(), rect.Right(), rect.Bottom())};
}

Rect RectList::Bounds() const {
  Rect bounds;
  for (const Rect& item : items_) bounds = bounds.Union(item);
  return bounds;
}

void RectList::SetSingle(const Rect& rect) {
  Clear();
  Add(rect);
}

void RectList::Add(const Rect& rect) {
  if (!rect.IsEmpty()) items_.push_back(rect);
}

void RectList::AddWithoutOverlap(const Rect& rect) {
  RectList uncovered;
  uncovered.Add(rect);
  for (const Rect& item : items_) uncovered.Subtract(item);
  items_.insert(items_.end(), uncovered.begin(), uncovered.end());
}

void RectList::Subtract(const Rect& hole) {
  // The items are moved out first, as Add appends to the list that would otherwise be walked.
  for (const Rect& item : TakeIntersecting(hole)) {
    for (const Rect& band : BandsAround(item, hole)) Add(band);
  }
}

RectList RectList::TakeIntersecting(const Rect& rect) {
  const auto first = std::partition(items_.begin(), items_.end(), [&](const Rect& r) { return !r.SharesPixel(rect); });
  RectList taken;
  taken.items_.assign(first, items_.end());
  items_.erase(first, items_.end());
  return taken;
}

void RectList::MergeAdjacent() {
  // Sorting by column and then by y brings items that can be stacked next to each other.
  std::ranges::sort(items_, {}, [](const Rect& r) { return std::tuple(r.x, r.width, r.y); });
  size_t kept = 0;
  for (const Rect item : items_) {
    Rect* const last = kept ? &items_[kept - 1] : nullptr;
    if (last && last->x == item.x && last->width == item.width && last->Bottom() == item.y) {
      *last = last->Union(item);
    } else {
      items_[kept++] = item;
    }
  }
  items_.resize(kept);
}

}  // namespace torvi
