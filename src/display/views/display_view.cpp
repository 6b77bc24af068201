/*
 * Keeps a tree of stacked rectangles and works out which of their pixels must be painted again.
 * Invalidation adds to a view's own area and marks it and its ancestors as waiting, and a paint
 * later walks down along those marks. A view paints within its visible region, which is cached
 * until the tree changes. Transparent views collect no invalid area: the opaque views below them
 * are painted and then call them for the same pixels. Painting may change or destroy views, so a
 * pass takes its state out first and checks weak pointers.
 */
#include "display/views/display_view.h"

#include <cstdlib>
#include <utility>

#include "display/views/display_screen.h"
#include "foundation/core/status_condition.h"
#include "foundation/status.h"

namespace torvi {

DisplayView::~DisplayView() {
  if (parent_) parent_->RemoveChild(*this);
  for (DisplayView& child : children_) {
    child.parent_ = nullptr;
    child.SetScreen(nullptr);
  }
}

void DisplayView::AddChild(DisplayView& child, Stacking stacking) {
  if (child.parent_) child.parent_->RemoveChild(child);
  child.parent_ = this;
  // Inserting before null appends, which puts the child on top.
  children_.InsertBefore(child, stacking == Stacking::Bottom ? children_.First() : nullptr);
  child.SetScreen(screen_);
  MarkRegionsStale();
  child.Invalidate(child.Bounds());
}

void DisplayView::RemoveChild(DisplayView& child) {
  if (child.parent_ != this) return;
  child.Unlink();
  child.parent_ = nullptr;
  child.SetScreen(nullptr);
  MarkRegionsStale();
  if (child.visible_) Invalidate(child.rect_);
}

void DisplayView::SetScreen(DisplayScreen* screen) {
  // A view that leaves the tree must get no more pointer input; the recursion clears this for its
  // descendants too.
  if (screen_ && screen_->captured_ == this) screen_->captured_ = nullptr;
  if (screen_ && screen_->hovered_ == this) screen_->hovered_ = nullptr;
  screen_ = screen;
  for (DisplayView& child : children_) child.SetScreen(screen);
}

void DisplayView::SetStacking(Stacking stacking) {
  if (!parent_ || !(stacking == Stacking::Top ? Next() : Previous())) return;
  parent_->children_.InsertBefore(*this, stacking == Stacking::Bottom ? parent_->children_.First() : nullptr);
  parent_->MarkRegionsStale();
  if (visible_) parent_->Invalidate(rect_);
}

void DisplayView::SetRect(const Rect& rect, bool invalidate) {
  if (rect == rect_) return;
  const Rect old = std::exchange(rect_, rect);
  (parent_ ? parent_ : this)->MarkRegionsStale();
  if (invalidate && visible_) {
    if (parent_) parent_->Invalidate(old);
    Invalidate(Bounds());
  }
  if (old.GetSize() != rect.GetSize()) OnResized(old.GetSize());
}

Point DisplayView::ToScreen(Point point) const {
  Rect moved = Rect::At(point, {});
  for (const DisplayView* view = this; view->parent_; view = view->parent_) moved = moved.Offset(view->rect_.Origin());
  return moved.Origin();
}

void DisplayView::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  (parent_ ? parent_ : this)->MarkRegionsStale();
  if (visible) {
    // A paint passes a hidden view by and leaves the flag set, so without this the request below
    // could be swallowed.
    update_pending_ = false;
    Invalidate(Bounds());
  } else if (parent_) {
    parent_->Invalidate(rect_);
  }
}

bool DisplayView::IsShown() const { return visible_ && (!parent_ || parent_->IsShown()); }

void DisplayView::SetTransparent(bool transparent) {
  if (transparent == transparent_) return;
  transparent_ = transparent;
  if (!parent_) return;
  parent_->MarkRegionsStale();
  parent_->Invalidate(rect_);
}

void DisplayView::SetPaintRoot(bool on) {
  if (on == paint_root_) return;
  paint_root_ = on;
  if (parent_) parent_->Invalidate(rect_);
}

/// The search ends at an opaque paint root.
const DisplayView* DisplayView::OutermostTransparent() const {
  const DisplayView* found = nullptr;
  for (const DisplayView* view = this; view->parent_; view = view->parent_) {
    // Tested first, so a view that is both transparent and a paint root does not end the search.
    if (view->transparent_) {
      found = view;
    } else if (view->paint_root_) {
      break;
    }
  }
  return found;
}

DisplayView& DisplayView::ShowThroughStart() {
  DisplayView* view = this;
  while (view->parent_ && (view->transparent_ || !view->paint_root_)) view = view->parent_;
  return *view;
}

DisplayView* DisplayView::GetChildAt(Point point, bool deep) const {
  // From the top down; the first child hit ends the search, even if its own children all miss.
  for (DisplayView* child = children_.Last(); child; child = child->Previous()) {
    const Point local = Rect::At(point, {}).Offset(-child->rect_.Origin()).Origin();
    if (!child->visible_ || child->passes_pointer_ || !child->HitTest(local)) continue;
    DisplayView* const inner = deep ? child->GetChildAt(local, true) : nullptr;
    return inner ? inner : child;
  }
  return nullptr;
}

void DisplayView::Invalidate(const Rect& rect, bool with_children) {
  if (!OutermostTransparent()) return InvalidateSubtree(rect, with_children);
  // Whatever shows through has to be painted first, and may belong to any view below the paint root.
  if (!screen_) return;
  DisplayView& start = ShowThroughStart();
  // Into the start's coordinates: a view at {30, 40} on the screen and a start at {10, 10} give an
  // offset of {20, 30}.
  start.InvalidateSubtree(rect.Intersection(Bounds()).Offset(ToScreen({}) - start.ToScreen({})), true);
}

void DisplayView::InvalidateSubtree(const Rect& rect, bool with_children) {
  const Rect area = rect.Intersection(Bounds());
  if (!visible_ || transparent_ || area.IsEmpty()) return;
  invalid_.Add(area);
  ScheduleUpdate();
  if (!with_children) return;
  for (DisplayView& child : children_) child.InvalidateSubtree(area.Offset(-child.rect_.Origin()), true);
}

void DisplayView::ScheduleUpdate() {
  if (visible_ && !std::exchange(update_pending_, true)) OnUpdateRequested();
  // An ancestor that waits already has told those above it. A locked one passes the request on: the screen paints
  // what else changed, and the locked view keeps its own until it is unlocked.
  for (DisplayView* view = parent_; view && view->visible_ && !view->update_pending_; view = view->parent_) {
    view->update_pending_ = true;
    view->OnUpdateRequested();
  }
}

void DisplayView::LockUpdates(bool lock) {
  if (lock) {
    ++lock_count_;
  } else if (lock_count_ > 0 && --lock_count_ == 0 && update_pending_ && parent_) {
    // A paint while the view was locked passed it by, so those above it may no longer be waiting for it.
    parent_->ScheduleUpdate();
  }
}

// A region depends on the view's ancestors and children and on the siblings above it and above
// those ancestors. A change to one view therefore touches nothing outside its parent's subtree, so
// callers start at the parent.
void DisplayView::MarkRegionsStale() {
  region_stale_ = true;
  for (DisplayView& child : children_) child.MarkRegionsStale();
}

/// Visits the visible views that are stacked directly above this one, from the bottom up.
template <class Visitor>
void DisplayView::ForEachViewAbove(bool with_children, Visitor visit) const {
  const auto visit_from = [&](DisplayView* first) {
    for (DisplayView* view = first; view; view = view->Next()) {
      if (view->visible_) visit(*view);
    }
  };
  if (with_children) visit_from(children_.First());
  for (const DisplayView* view = this; view; view = view->parent_) visit_from(view->Next());
}

// Example: a view of 100 by 100 at the screen's origin, with an opaque child across its top 20
// rows, gets {0, 20, 100, 80}; without subtracting children it keeps the whole square.
RectList DisplayView::ComputeVisibleRegion(bool subtract_children) const {
  Rect area = UnclippedScreenRect();
  for (const DisplayView* view = parent_; view; view = view->parent_)
    area = area.Intersection(view->UnclippedScreenRect());
  RectList region;
  region.Add(area);
  ForEachViewAbove(subtract_children, [&](const DisplayView& above) {
    if (!above.transparent_) region.Subtract(above.UnclippedScreenRect());
  });
  region.MergeAdjacent();
  return region;
}

const RectList& DisplayView::VisibleRegion() {
  if (region_stale_) visible_region_ = ComputeVisibleRegion(true);
  region_stale_ = false;
  return visible_region_;
}

bool DisplayView::IsUnderTransparentView() const {
  const Rect area = UnclippedScreenRect();
  bool found = false;
  ForEachViewAbove(true, [&](const DisplayView& above) {
    found = found || (above.transparent_ && above.UnclippedScreenRect().SharesPixel(area));
  });
  return found;
}

void DisplayView::Scroll(const Rect& rect, Point delta, bool move_children) {
  if (delta == Point{}) return;
  const Rect area = rect.Intersection(Bounds());
  // Something transparent above or around the view would be dragged along with its pixels, and a
  // shift as large as the area leaves none to keep. Then, or when moving fails halfway, the whole
  // area is painted instead.
  const bool can_move_pixels = screen_ && !screen_->IsPainting() && lock_count_ == 0 && IsShown() &&
                               area.SharesPixel(area.Offset(delta)) && !OutermostTransparent() &&
                               !IsUnderTransparentView();
  if (move_children) MoveChildren(delta);
  if (can_move_pixels && IsOk(TrapFrame::Run([&] { MovePixels(area, delta, move_children); }))) return;
  Invalidate(area);
}

void DisplayView::MoveChildren(Point delta) {
  // Written directly, because SetRect would invalidate the old and new places of every visible
  // child.
  for (DisplayView& child : children_) child.rect_ = child.rect_.Offset(delta);
  MarkRegionsStale();
}

void DisplayView::MovePixels(const Rect& rect, Point delta, bool move_children) {
  // Stale pixels are moved too, so the areas waiting for paint must move with them.
  invalid_.FollowScroll(rect, delta);
  const Point origin = ToScreen({});
  for (const Rect& visible : ComputeVisibleRegion(!move_children)) {
    const Rect part = visible.Intersection(rect.Offset(origin));
    // For a part {0, 0, 100, 100} and a delta of {0, -10}, `moved` is {0, 0, 100, 90}; it is
    // filled from rows 10 to 99, and the band {0, 90, 100, 10} is invalidated.
    const Rect moved = part.Intersection(part.Offset(delta));
    if (moved.IsEmpty()) {
      InvalidateSubtree(part.Offset(-origin), move_children);
      continue;
    }
    screen_->MoveBufferPixels(moved, delta);
    for (const Rect& uncovered : BandsAround(part, moved)) InvalidateSubtree(uncovered.Offset(-origin), move_children);
  }
}

void DisplayView::Update(bool with_children) {
  if (!screen_ || !IsShown()) return;
  // The start is an opaque paint root or the top of the tree, so this goes one call deep.
  if (OutermostTransparent()) return ShowThroughStart().Update(true);
  if (update_pending_ && lock_count_ == 0 && !painting_) screen_->PaintPass(*this, with_children);
}

void DisplayView::Paint(const Rect& rect, const SoftwareBitmapData& surface) {
  if (!OutermostTransparent()) surface.FillRect(rect, 0);
}

void DisplayView::PaintTree(bool with_children) {
  if (!update_pending_ || !visible_ || transparent_ || lock_count_ > 0 || painting_) return;
  // Preparing may lay a document out, which can destroy any view.
  const Weak<DisplayView> self(this);
  painting_ = true;
  RecordStatusCondition(TrapFrame::Run([&] {
    const bool ready = invalid_.IsEmpty() || VisibleRegion().IsEmpty() || PreparePaint();
    if (!self || !screen_) return;
    // Cleared before painting, so that an Invalidate from within Paint schedules a new update.
    // Without the children it stays set, since they may still be waiting.
    if (with_children) update_pending_ = false;
    // invalid_ is left as it is, and the next update tries again.
    if (!ready) return ScheduleUpdate();
    if (IsShown()) PaintInvalidArea();
    if (!with_children) return;
    for (Weak<DisplayView> child = children_.First(); child; child = child ? child->Next() : nullptr) {
      child->PaintTree(true);
    }
  }));
  if (self) painting_ = false;
}

void DisplayView::PaintInvalidArea() {
  // Taken out first: what Paint invalidates collects for the next pass.
  const InvalidArea invalid = std::exchange(invalid_, {});
  if (invalid.IsEmpty()) return;
  const Rect screen_rect = UnclippedScreenRect();
  // A copy, since Paint may change the tree and with it the cached region.
  const RectList region = VisibleRegion();
  for (const Rect& rect : invalid.Rects()) {
    for (const Rect& visible : region) {
      const Rect part = rect.Offset(screen_rect.Origin()).Intersection(visible);
      if (part.IsEmpty()) continue;
      // Otherwise a sprite would later put its old saved pixels back over the new ones.
      screen_->RemoveSpritesIn(part);
      screen_->changed_.AddWithoutOverlap(part);
      SoftwareBitmapData surface = screen_->Surface();
      surface.SetClip(part);
      Paint(part.Offset(-screen_rect.Origin()), surface.Narrow(screen_rect));
      // The clip is still the painted part, in screen coordinates, so the views above draw just
      // over what has been replaced.
      ForEachViewAbove(true, [&](DisplayView& above) {
        if (above.transparent_) above.PaintTransparent(surface);
      });
    }
  }
}

void DisplayView::PaintTransparent(const SoftwareBitmapData& screen_surface) {
  const Rect screen_rect = UnclippedScreenRect();
  SoftwareBitmapData clipped = screen_surface;
  clipped.SetClip(screen_rect.Intersection(screen_surface.Clip()));
  if (!visible_ || clipped.Clip().IsEmpty()) return;
  Paint(clipped.Clip().Offset(-screen_rect.Origin()), clipped.Narrow(screen_rect));
  // Opaque children are painted here as well, as InvalidateSubtree does not reach below a
  // transparent view.
  for (DisplayView& child : children_) child.PaintTransparent(clipped);
}

}  // namespace torvi
