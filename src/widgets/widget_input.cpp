// How the pointer and the keyboard focus travel through a tree of widgets.

#include <algorithm>
#include <functional>
#include <vector>

#include "display/paint_device.h"
#include "display/views/content_view.h"
#include "display/views/content_view_window.h"
#include "display/views/display_window.h"
#include "document/document_tab.h"
#include "prefs/input/input_manager.h"
#include "widgets/widget.h"
#include "widgets/widget_manager.h"

namespace torvi {
namespace {

size_t ButtonIndex(PointerButton button) { return static_cast<size_t>(button); }

// A point at (50, 30) in the root is at (10, 10) in a widget whose offset is (40, 20).
Point ToWidget(const Widget& widget, Point in_root) { return in_root - widget.GetOffsetInRoot(); }

}  // namespace

Widget* Widget::GetFocusedWidget() {
  const InputManager* const input = InputManager::TryGet();
  // The cast gives null when the focus is with an input context that is not a widget.
  return input ? dynamic_cast<Widget*>(input->GetKeyboardInputContext()) : nullptr;
}

bool Widget::OfferWheelToHook(int delta, bool vertical) {
  Widget* const owner = WidgetManager::Get().GetPopupOwner();
  return owner && owner->GenerateOnMouseWheel(delta, vertical);
}

bool Widget::IsHovered() const {
  const WidgetManager* const manager = WidgetManager::TryGet();
  // GenerateOnMouseMove records only enabled widgets, so this stays false for one that was
  // disabled when the pointer came over it.
  return manager && manager->GetHoverWidget() == this;
}

bool Widget::IsLeftButtonDown() const { return pressed_buttons_[ButtonIndex(PointerButton::Left)]; }

void Widget::NotifyMouseEvent(const WidgetMouseEvent& event) {
  if (listener_) listener_->OnMouseEvent(*this, event);
}

void Widget::GenerateOnMouseDown(Point point, PointerButton button, int clicks) {
  Widget* const hit = GetWidgetAt(point);
  Widget& target = hit ? *hit : *this;
  WidgetManager& manager = WidgetManager::Get();
  // A capture by another widget ends first, which clears that widget's pressed buttons. A second
  // button pressed on the same widget is added to those already down.
  if (manager.captured_ != &target) manager.ReleaseCapture();
  InputManager::Get().SetMouseInputContext(&target);
  // Set before the handlers run, so that they see the button as down. A disabled widget captures
  // too, and so gets its release back.
  manager.captured_ = &target;
  target.pressed_buttons_[ButtonIndex(button)] = true;
  point = ToWidget(target, point);
  // A disabled widget does not react to the press itself, but its listener still hears of it.
  if (target.enabled_) return target.OnMouseDown(point, button, clicks);
  target.NotifyMouseEvent({point, button, true, clicks});
}

void Widget::GenerateOnMouseMove(Point point) {
  WidgetManager& manager = WidgetManager::Get();
  Widget* target = manager.GetCapturedWidget();
  // Another tree holds the pointer; its owner passes the moves on.
  if (target && &target->Root() != this) return;
  // Without a capture the target is what lies under the point. A captured widget gets the moves
  // even outside its bounds, and the hover stays as it was.
  if (!target) {
    target = GetWidgetAt(point);
    if (manager.hover_ != target) manager.ReleaseHover();
    if (!target) return;
    if (target->enabled_) manager.hover_ = target;
  }
  InputManager::Get().SetMouseInputContext(target);
  if (!target->enabled_) return;
  point = ToWidget(*target, point);
  if (target->listener_) target->listener_->OnMouseMove(*target, point);
  // Target is still valid after the listener, which may Delete() a widget but not destroy it.
  target->OnMouseMove(point);
}

void Widget::GenerateOnMouseUp(Point point, PointerButton button, int clicks) {
  WidgetManager& manager = WidgetManager::Get();
  // Held weakly because OnMouseUp can lead to the end of the widget; it is tested again before the
  // context menu.
  const Weak<Widget> target = manager.captured_;
  if (!target) return;
  if (&target->Root() != this) return manager.ReleaseCapture();
  target->pressed_buttons_[ButtonIndex(button)] = false;
  // The capture lasts until the last button is up: with left and right down, releasing right keeps
  // it and releasing left then ends it. It is cleared directly, as ReleaseCapture would also
  // report a lost capture.
  if (std::ranges::none_of(target->pressed_buttons_, std::identity{})) manager.captured_ = nullptr;
  point = ToWidget(*target, point);
  if (!target->enabled_) {
    // Takes the place of OnMouseUp for a widget that is disabled by the time of the release.
    target->OnCaptureLost();
    return target->NotifyMouseEvent({point, button, false, clicks});
  }
  target->OnMouseUp(point, button, clicks);
  if (!target || button != PointerButton::Right || target->OnContextMenu(point)) return;
  // Climbs to the nearest widget with a listener and asks only that one. The point is moved before
  // the widget changes: (5, 5) in a child placed at (20, 10) becomes (25, 15) in its parent.
  for (Widget* widget = target.get(); widget; point += widget->rect_.Origin(), widget = widget->parent_) {
    if (!widget->listener_) continue;
    widget->listener_->OnContextMenu(*widget, point);
    return;
  }
}

void Widget::GenerateOnMouseLeave() {
  WidgetManager& manager = WidgetManager::Get();
  // Hover and capture are shared by all trees, so only those that lie in this one are released.
  if (manager.hover_ && &manager.hover_->Root() == this) manager.ReleaseHover();
  if (manager.captured_ && &manager.captured_->Root() == this) manager.ReleaseCapture();
}

void Widget::LeaveMouse() {
  if (listener_) listener_->OnMouseLeave(*this);
  OnMouseLeave();
}

void Widget::GenerateOnSetCursor(Point point) {
  // Follows the widget under the pointer, even while another has the capture. When nothing is hit,
  // the cursor stays as it is.
  if (Widget* target = GetWidgetAt(point))
    SetCursor(target->enabled_ ? target->GetCursor(ToWidget(*target, point)) : CursorShape::Arrow);
}

void Widget::SetCursor(CursorShape shape) {
  if (!device_) return;
  // In a document the tab decides on the cursor; elsewhere the shape goes straight to the window.
  if (DocumentTab* window = device_->GetTab()) return window->SetCursor(shape, false);
  if (ContentViewWindow* view_window = device_->GetViews().GetViewWindow())
    view_window->GetDisplayWindow().SetPointerShape(shape);
}

bool Widget::IsInputContextAvailable(FocusReason) { return IsAllVisible() && enabled_ && focusable_; }

void Widget::OnFocusGained(InputContext* new_context, InputContext* old_context, FocusReason reason) {
  if (new_context == this) {
    // What the pointer has just hit is in sight, and must not move from under it.
    if (reason == FocusReason::Keyboard || reason == FocusReason::Script) ScrollIntoView(GetBounds());
    InvalidateAll();
  }
  InputContext::OnFocusGained(new_context, old_context, reason);
  UpdateSkinState();
}

void Widget::OnFocusLost(InputContext* new_context, InputContext* old_context, FocusReason reason) {
  if (old_context == this) InvalidateAll();
  InputContext::OnFocusLost(new_context, old_context, reason);
  UpdateSkinState();
}

std::vector<Widget*> Widget::NavigableLeaves(bool forward) {
  std::vector<Widget*> stops;
  VisitSubtree([&stops](Widget& widget) {
    if (widget.tab_stop_ && widget.enabled_ && widget.visible_) stops.push_back(&widget);
  });
  if (!forward) std::ranges::reverse(stops);
  return stops;
}

Widget* Widget::FindFirstNavigable(bool forward) {
  const std::vector<Widget*> stops = NavigableLeaves(forward);
  return stops.empty() ? nullptr : stops.front();
}

Widget* Widget::FindNextNavigable(bool forward) {
  const std::vector<Widget*> stops = NavigableLeaves(forward);
  const auto focused = std::ranges::find_if(stops, [](Widget* stop) { return stop->IsFocused(); });
  if (focused == stops.end()) return FindFirstNavigable(forward);
  // Null after the last stop, with no wrapping. With stops A, B, C and B focused, forward gives C
  // and backward gives A; with none focused, the search begins at the first.
  return focused + 1 == stops.end() ? nullptr : focused[1];
}

}  // namespace torvi
