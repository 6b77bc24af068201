/*
 * Ties a subtree of views to a window: placement changes set the window's rectangle and
 * visibility, and the window's input goes to the captured view or else to the deepest view under
 * the last pointer position. Capture and hover are borrowed pointers, which ForgetView clears when
 * a view is hidden or destroyed.
 */
#include "display/views/content_view_container.h"

#include <utility>

#include "display/views/display_window.h"
#include "foundation/core/status_condition.h"
#include "foundation/status.h"

namespace torvi {

ContentViewContainer::ContentViewContainer(DisplayWindow& window)
    : ContentView(nullptr), window_(*this, window, window.View()) {}

ContentViewContainer::ContentViewContainer(ContentView& parent)
    : ContentView(&parent), window_(*this, parent.GetWindow()->GetDisplayWindow(), *parent.GetWindow()) {
  window_.SetStacking(Stacking::Top);
}

ContentViewContainer::~ContentViewContainer() = default;

void ContentViewContainer::OnPlacementChanged() {
  // The call is not passed on to the children, whose offsets are measured from this window and do
  // not change with it.
  window_.SetRect(GetRect().Offset(ParentView() ? ParentView()->OffsetInContainer() : Point{}));
  window_.SetVisible(IsVisibleInEnclosingWindow());
}

bool ContentViewContainer::PreparePaint() {
  // A nested call reports ready without walking the tree again. While the flag is set, CanUpdate
  // is false, so Update does nothing.
  if (preparing_) return true;
  preparing_ = true;
  bool ready = true;
  RecordStatusCondition(TrapFrame::Run([&] { ready = PrepareSubtree(); }));
  preparing_ = false;
  return ready;
}

void ContentViewContainer::ForgetView(const ContentView& view) {
  if (view.Encloses(captured_)) captured_ = nullptr;
  if (view.Encloses(hovered_)) hovered_ = nullptr;
}

// A handler may destroy views, so each is looked up afresh after a call.

void ContentViewContainer::OnPointerMove(Point point) {
  // Stored first because PointerTarget hit-tests this position when nothing is captured.
  pointer_ = point;
  if (&PointerTarget() != hovered_) {
    OnPointerLeave();
    hovered_ = &PointerTarget();
    if (ContentInputHandler* handler = hovered_->GetInputHandler()) handler->OnPointerEnter();
  }
  // The enter handler may have hidden or destroyed the hovered view, and ForgetView then leaves
  // null here.
  if (!hovered_) return;
  ContentView& target = *hovered_;
  if (ContentInputHandler* handler = target.GetInputHandler()) {
    handler->OnPointerMove(point - target.OffsetInContainer(), target);
  }
}

void ContentViewContainer::OnPointerDown(Point point, PointerButton button, int clicks) {
  pointer_ = point;
  // Only the first button sets the capture. With left held, pressing and releasing right keeps it;
  // releasing left ends it.
  if (!captured_) {
    captured_ = &HitTestDeep(point);
    captured_button_ = button;
  }
  ContentView& target = *captured_;
  if (ContentInputHandler* handler = target.GetInputHandler()) {
    handler->OnPointerDown(point - target.OffsetInContainer(), button, clicks, target);
  }
}

void ContentViewContainer::OnPointerUp(Point point, PointerButton button) {
  pointer_ = point;
  // Found before the capture is dropped, so the release reaches the view that got the press, even
  // when the pointer has left it.
  ContentView& target = PointerTarget();
  if (button == captured_button_) captured_ = nullptr;
  if (ContentInputHandler* handler = target.GetInputHandler()) {
    handler->OnPointerUp(point - target.OffsetInContainer(), button, target);
  }
}

void ContentViewContainer::OnPointerLeave() {
  const ContentView* const left = std::exchange(hovered_, nullptr);
  if (left && left->GetInputHandler()) left->GetInputHandler()->OnPointerLeave();
}

bool ContentViewContainer::OnWheel(int delta, bool vertical) {
  // An unhandled turn goes up from the target to this container and no further.
  for (ContentView* view = &PointerTarget(); view; view = view == this ? nullptr : view->ParentView()) {
    if (view->GetInputHandler() && view->GetInputHandler()->OnWheel(delta, vertical, *view)) return true;
  }
  return false;
}

}  // namespace torvi
