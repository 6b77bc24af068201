/*
 * Keeps the list of rectangles to render again, each cut to the bounds when added, beside one
 * union of changes that a caller collects and clears.
 */
#include "svg/render/svg_invalid_area.h"

namespace torvi {

Status SvgInvalidArea::Reset() {
  invalid_.Clear();
  changed_ = {};
  return invalid_.Add(bounds_) ? STATUS_OK : STATUS_NO_MEMORY;
}

Status SvgInvalidArea::AddInvalid(const Rect& rect) {
  const Rect clipped = rect.Intersection(bounds_);
  if (clipped.IsEmpty()) return STATUS_OK;
  return invalid_.Add(clipped) ? STATUS_OK : STATUS_NO_MEMORY;
}

Status SvgInvalidArea::AddInvalidAndUnion(const Rect& rect) {
  // Kept uncut, since TakeChangedUnion cuts it to the bounds in force then.
  changed_ = changed_.Union(rect);
  return AddInvalid(rect);
}

void SvgInvalidArea::TakeChangedUnion(Rect& into) {
  into = into.Union(changed_.Intersection(bounds_));
  changed_ = {};
}

void SvgInvalidArea::Offset(int dx, int dy) {
  invalid_.Offset(dx, dy);
  changed_ = changed_.Offset(dx, dy);
}

}  // namespace torvi
