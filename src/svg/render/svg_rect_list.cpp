/*
 * Keeps a set of whole-pixel areas as plain rectangles, and adds, cuts and joins them. Add stores
 * only area the list lacks and Remove takes area away; both split through SvgRectSubtract, which
 * yields at most four pieces. Append does not look for overlap, so callers that need disjoint
 * rectangles go through Add. Running out of memory comes back as false, not as an exception.
 */
#include "svg/render/svg_rect_list.h"

#include <new>

namespace torvi {

bool SvgRectList::Append(const Rect& rect) {
  try {
    if (rects_.size() == rects_.capacity()) rects_.reserve(rects_.capacity() + 4);
    rects_.push_back(rect);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void SvgRectList::RemoveAt(int index) { rects_.erase(rects_.begin() + index); }

// With a = {0,0,10,10} and b = {3,3,4,4} the list gains {0,0,10,3}, {0,3,3,4}, {7,3,3,4} and
// {0,7,10,3}: 84 pixels, the 100 of `a` less the 16 shared.
bool SvgRectSubtract(const Rect& a, const Rect& b, SvgRectList& list) {
  const Rect i = a.Intersection(b);
  if (i.IsEmpty()) return list.Append(a);
  if (a.y < i.y && !list.Append({a.x, a.y, a.width, i.y - a.y})) return false;
  if (a.x < i.x && !list.Append({a.x, i.y, i.x - a.x, i.height})) return false;
  if (i.Right() < a.Right() && !list.Append({i.Right(), i.y, a.Right() - i.Right(), i.height})) return false;
  if (i.Bottom() < a.Bottom() && !list.Append({a.x, i.Bottom(), a.width, a.Bottom() - i.Bottom()})) return false;
  return true;
}

bool SvgRectList::Add(const Rect& rect) {
  if (rect.IsEmpty()) return true;
  for (int i = 0; i < size();) {
    const Rect existing = rects_[static_cast<size_t>(i)];
    if (rect.Contains(existing)) {
      RemoveAt(i);
      continue;
    }
    if (rect.SharesPixel(existing)) {
      SvgRectList parts;
      if (!SvgRectSubtract(rect, existing, parts)) return false;
      // The parts go back through Add because they may still meet rectangles further on. A `rect`
      // inside `existing` yields no parts and adds nothing.
      for (const Rect& part : parts.rects())
        if (!Add(part)) return false;
      return true;
    }
    ++i;
  }
  return Append(rect);
}

bool SvgRectList::Remove(const Rect& rect) {
  // Only the rectangles present at the start are visited: the pieces cut below go to the end and
  // already lie outside `rect`.
  const int count = size();
  int index = 0;
  for (int seen = 0; seen < count; ++seen) {
    // A copy, since appending pieces to this same list may move the storage a reference would
    // point into.
    const Rect existing = rects_[static_cast<size_t>(index)];
    if (rect.Contains(existing)) {
      RemoveAt(index);
    } else if (rect.SharesPixel(existing)) {
      if (!SvgRectSubtract(existing, rect, *this)) return false;
      RemoveAt(index);
    } else {
      ++index;
    }
  }
  Merge();
  return true;
}

void SvgRectList::Merge() {
  for (size_t i = 0; i < rects_.size(); ++i) {
    for (size_t j = i + 1; j < rects_.size();) {
      Rect& a = rects_[i];
      const Rect& b = rects_[j];
      if (a.x == b.x && a.width == b.width && (a.Bottom() == b.y || b.Bottom() == a.y)) {
        a = a.Union(b);
        rects_.erase(rects_.begin() + static_cast<ptrdiff_t>(j));
        // The grown rectangle may now touch one that was already passed, so the search starts
        // over.
        j = i + 1;
      } else {
        ++j;
      }
    }
  }
}

void SvgRectList::Offset(int dx, int dy) {
  for (Rect& rect : rects_) rect = rect.Offset(dx, dy);
}

Rect SvgRectList::Bounds() const {
  Rect bounds;
  for (const Rect& rect : rects_) bounds = bounds.Union(rect);
  return bounds;
}

bool SvgRectList::ClipTo(const Rect& rect, std::vector<Rect>& out) const {
  try {
    for (const Rect& existing : rects_) {
      const Rect part = existing.Intersection(rect);
      if (!part.IsEmpty()) out.push_back(part);
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace torvi
