/*
 * Collects dirty rectangles in a fixed array, trading some needless repainting for fewer
 * rectangles. Add does all the merging, and FollowScroll rebuilds the list through it.
 */
#include "display/views/invalid_area.h"

#include <cstdint>

namespace torvi {
namespace {

int64_t Area(const Rect& rect) { return int64_t{rect.width} * rect.height; }

/// Each rectangle costs a walk of the document, so near ones are painted together unless that wastes much.
bool ShouldMerge(const Rect& a, const Rect& b) {
  constexpr int kNearDistance = 20;
  constexpr int64_t kSmallArea = 1024;
  const auto reach = [](const Rect& r) {
    // Growing only left and up is enough, as whichever rectangle lies further right or down
    // reaches back to the other.
    return Rect::FromEdges(r.x - r.width / 4 - kNearDistance, r.y - r.height / 4 - kNearDistance, r.Right(),
                           r.Bottom());
  };
  if (!reach(a).SharesPixel(reach(b))) return false;
  const int64_t merged = Area(a.Union(b));
  // Two 30 by 30 squares at (0, 0) and (40, 40) have a union of 4900; their 1800 is over a fifth
  // of it, 980, so they merge.
  return merged <= kSmallArea || Area(a) + Area(b) >= merged / 5;
}

}  // namespace

void InvalidArea::Add(Rect rect) {
  if (rect.IsEmpty()) return;
  for (size_t i = 0; i < count_;) {
    if (!ShouldMerge(rects_[i], rect)) {
      ++i;
      continue;
    }
    rect = rect.Union(rects_[i]);
    rects_[i] = rects_[--count_];
    // The grown rectangle may now be near ones that were passed over, so the search starts again.
    i = 0;
  }
  if (count_ == rects_.size()) {
    for (const Rect& item : rects_) rect = rect.Union(item);
    count_ = 0;
  }
  rects_[count_++] = rect;
}

void InvalidArea::FollowScroll(const Rect& scrolled, Point delta) {
  const InvalidArea before = *this;
  Clear();
  for (const Rect& rect : before.Rects()) {
    // A rectangle partly outside the scrolled area is kept whole, besides its moved part.
    if (!scrolled.Contains(rect)) Add(rect);
    Add(rect.Intersection(scrolled).Offset(delta).Intersection(scrolled));
  }
}

}  // namespace torvi
