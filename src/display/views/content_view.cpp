/*
 * Keeps a tree of rectangles in which a view's position is stored relative to its parent.
 * Invalidation climbs through the parents, shifted at each step, until a view with its own window
 * takes it over, while painting, hit testing and placement changes go down. Siblings are painted
 * from first to last and hit-tested from last to first, so the one drawn on top gets the pointer.
 */
#include "display/views/content_view.h"

#include "display/painter/painter.h"
#include "display/views/content_view_container.h"

namespace torvi {

ContentView* ContentInputHandler::HitTest(Point point, ContentView& view) { return view.ChildAt(point); }

ContentView::ContentView(ContentView* parent) : parent_(parent) {
  if (parent_) parent_->children_.Append(*this);
}

ContentView::~ContentView() {
  // Tells each enclosing container, not just the nearest. ForgetView climbs from the captured or
  // hovered view through the parent links, so the children are cut loose only afterwards.
  for (ContentView* view = parent_; view; view = view->parent_) {
    if (view->HasOwnWindow()) view->GetContainer()->ForgetView(*this);
  }
  if (parent_ && visible_) parent_->Invalidate(rect_);
  for (ContentView& child : children_) child.parent_ = nullptr;
}

ContentViewContainer* ContentView::GetContainer() { return parent_ ? parent_->GetContainer() : nullptr; }

ContentViewWindow* ContentView::GetWindow() {
  ContentViewContainer* const container = GetContainer();
  return container ? &container->Window() : nullptr;
}

bool ContentView::Encloses(const ContentView* view) const {
  while (view && view != this) view = view->parent_;
  // False for a null `view`, which lets ForgetView pass a capture or hover that is not set.
  return view != nullptr;
}

void ContentView::SetVisible(bool visible) {
  if (visible == visible_) return;
  // Invalidate ignores a hidden plain view, so the first call does the work when hiding and the
  // second when showing.
  Invalidate(Bounds());
  visible_ = visible;
  if (ContentViewContainer* container = GetContainer(); container && !visible) container->ForgetView(*this);
  Invalidate(Bounds());
  OnPlacementChanged();
}

void ContentView::SetPosition(Point position, bool invalidate) {
  if (position != rect_.Origin()) {
    // Invalidate shifts by the current origin, so it takes one call before the change for the old
    // place and one after it for the new.
    if (invalidate) Invalidate(Bounds());
    rect_ = Rect::At(position, rect_.GetSize());
    if (invalidate) Invalidate(Bounds());
  }
  OnPlacementChanged();
}

void ContentView::SetSize(Size size) {
  if (size == rect_.GetSize()) return;
  Invalidate(Bounds());
  rect_ = Rect::At(rect_.Origin(), size);
  // Comes before the second Invalidate so that a container's window already has the new size by
  // then.
  OnPlacementChanged();
  Invalidate(Bounds());
}

void ContentView::OnPlacementChanged() {
  for (ContentView& child : children_) child.OnPlacementChanged();
}

bool ContentView::IsVisibleInEnclosingWindow() const {
  // The climb ends below the nearest view with its own window; whether that view is itself visible
  // is not asked.
  return visible_ && (!parent_ || parent_->HasOwnWindow() || parent_->IsVisibleInEnclosingWindow());
}

Point ContentView::OffsetInContainer() const {
  if (HasOwnWindow() || !parent_) return {};
  // A view at (10, 20) in a parent that lies at (5, 5) in the container gives (15, 25).
  return rect_.Offset(parent_->OffsetInContainer()).Origin();
}

Rect ContentView::VisibleRectInContainer() const {
  if (HasOwnWindow() || !parent_) return Bounds();
  // A view 100 wide at x 50 in a container 120 wide keeps x 50 to 120.
  return Bounds().Offset(OffsetInContainer()).Intersection(parent_->VisibleRectInContainer());
}

Point ContentView::ToScreen(Point point) {
  const ContentViewWindow* const window = GetWindow();
  return window ? window->ToScreen(point + OffsetInContainer()) : point;
}

Point ContentView::GetPointerPosition() {
  const ContentViewWindow* const window = GetWindow();
  return window ? window->GetPointerPosition() - OffsetInContainer() : Point{};
}

bool ContentView::IsButtonDown(PointerButton button) {
  const ContentViewWindow* const window = GetWindow();
  return window && window->IsButtonDown(button);
}

void ContentView::Invalidate(const Rect& rect) {
  if (parent_ && visible_) parent_->Invalidate(rect.Intersection(Bounds()).Offset(rect_.Origin()));
}

void ContentView::Scroll(const Rect& rect, Point delta) {
  ContentViewWindow* const window = GetWindow();
  if (!window || !visible_) return;
  if (repaints_on_scroll_) return Invalidate(rect);
  window->Scroll(rect.Offset(OffsetInContainer()).Intersection(VisibleRectInContainer()), delta, false);
}

void ContentView::ScrollAll(Point delta) {
  if (HasOwnWindow() && !repaints_on_scroll_) {
    GetWindow()->Scroll(Bounds(), delta, true);
  } else {
    Scroll(Bounds(), delta);
  }
  MoveChildren(delta);
}

void ContentView::MoveChildren(Point delta) {
  for (ContentView& child : children_) {
    // For a fixed child at y 0, 20 high, and a delta of -30, the union runs from y -30 to 20:
    // where its pixels went and where it has to be drawn again.
    if (child.fixed_) {
      // Its pixels, or its window, may have been carried along.
      Invalidate(child.rect_.Union(child.rect_.Offset(delta)));
      child.OnPlacementChanged();
    } else {
      // The scroll has already moved or invalidated the pixels, so only the rectangle and any
      // windows below follow.
      child.SetPosition(child.rect_.Offset(delta).Origin(), false);
    }
  }
}

void ContentView::Update() {
  ContentViewContainer* const container = GetContainer();
  if (container && container->CanUpdate()) container->Window().Update(false);
}

ContentView* ContentView::ChildAt(Point point) const {
  for (ContentView* child = children_.Last(); child; child = child->Previous()) {
    if (child->visible_ && child->hit_testable_ && child->rect_.Contains(point)) return child;
  }
  return nullptr;
}

ContentView& ContentView::HitTestDeep(Point point) {
  ContentView* child = ChildAt(point);
  // The handler is asked only when some child lies there. Its answer has to be a direct child,
  // because the point is then shifted by that child's position alone.
  if (child && input_handler_) child = input_handler_->HitTest(point, *this);
  return child ? child->HitTestDeep(point - child->GetPosition()) : *this;
}

void ContentView::PaintTree(const Rect& rect, Painter& painter, Point origin, bool include_containers) {
  const Rect area = rect.Intersection(Bounds());
  if (!visible_ || area.IsEmpty()) return;
  const ScopedPainterClip clip(painter, area.Offset(origin));
  if (paint_handler_) paint_handler_->Paint(area, painter, *this, origin);
  for (ContentView* child = children_.First(); child; child = child->Next()) {
    // A child with its own window depends on include_containers alone; painted_by_container_
    // counts only for the others.
    if (child->HasOwnWindow() ? !include_containers : !child->painted_by_container_) continue;
    const Point position = child->GetPosition();
    // With the origin at (100, 0), a child at (10, 20) is painted with its origin at (110, 20),
    // and an area starting at (30, 40) starts at (20, 20) for the child.
    child->PaintTree(area.Offset(-position), painter, child->rect_.Offset(origin).Origin(), include_containers);
  }
}

bool ContentView::PrepareSubtree() {
  if (!visible_ || rect_.IsEmpty()) return true;
  bool ready = !paint_handler_ || paint_handler_->PreparePaint();
  for (ContentView* child = children_.First(); child; child = child->Next()) {
    // There is no early exit, so the remaining handlers still get to prepare after one has said
    // no.
    if (!child->HasOwnWindow() && !child->PrepareSubtree()) ready = false;
  }
  return ready;
}

void ContentView::NotifySubtree() {
  if (input_handler_) input_handler_->OnSubtreeNotify(*this);
  for (ContentView& child : children_) child.NotifySubtree();
}

}  // namespace torvi
