/*
 * Keeps the tree of windows, with its bounds, layout, visibility and painting. Changes travel up
 * through the parents: damaged areas reach the WindowManager in screen coordinates, and layout
 * requests mark each ancestor. Layout, painting and hit tests travel down, with children kept from
 * back to front.
 */
#include "platform/windows/window.h"

#include <algorithm>
#include <ranges>

#include "platform/windows/top_level_window.h"
#include "platform/windows/window_manager.h"

namespace torvi::platform {

WindowRef::WindowRef(Window* window) : target_(window ? window->self_ : nullptr) {}

// References go null first. The children are then orphaned, so that the owned ones, destroyed
// afterwards with the members, do not reach back into this window.
Window::~Window() {
  *self_ = nullptr;
  RemoveFromParent();
  for (Window* child : children_) child->parent_ = nullptr;
}

void Window::AddChild(Window& child) {
  if (child.parent_ == this) return;
  child.RemoveFromParent();
  children_.push_back(&child);
  child.parent_ = this;
  child.Invalidate();
  RequestLayout();
}

void Window::RemoveFromParent() {
  if (!parent_) return;
  // Must precede the detaching, for the area finds its way to the screen through the parent.
  Invalidate();
  std::erase(parent_->children_, this);
  std::exchange(parent_, nullptr)->RequestLayout();
}

void Window::BringToFront() {
  if (!parent_) return;
  std::erase(parent_->children_, this);
  parent_->children_.push_back(this);
  Invalidate();
}

TopLevelWindow* Window::TopLevel() { return parent_ ? parent_->TopLevel() : nullptr; }

bool Window::Contains(const Window* window) const {
  while (window && window != this) window = window->parent_;
  return window != nullptr;
}

Window* Window::WindowAt(Point point) {
  if (!visible_ || !ClientRect().Contains(point)) return nullptr;
  // Children are asked from the front, each in its own coordinates, and only where the point lies
  // inside this window.
  for (Window* child : children_ | std::views::reverse) {
    if (Window* found = child->WindowAt(point - child->bounds_.Origin())) return found;
  }
  return HitTest(point) ? this : nullptr;
}

void Window::SetBounds(const Rect& bounds) {
  if (bounds == bounds_) return;
  const bool resized = bounds.GetSize() != bounds_.GetSize();
  // Damages the old place, and after the change the new one.
  Invalidate();
  bounds_ = bounds;
  Invalidate();
  if (!resized) return;
  needs_layout_ = false;
  OnLayout();
}

Point Window::ToScreen(Point point) const {
  point += bounds_.Origin();
  return parent_ ? parent_->ToScreen(point) : point;
}

void Window::RequestLayout() {
  for (Window* window = this; window; window = window->parent_) window->needs_layout_ = true;
}

void Window::LayOutIfNeeded() {
  // The flag is cleared first, so a request made during OnLayout stands for the next pass. The
  // children are walked by index because a layout may add some.
  if (std::exchange(needs_layout_, false)) OnLayout();
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->LayOutIfNeeded();
}

void Window::SetVisible(bool visible) {
  if (visible == visible_) return;
  // Invalidate ignores a hidden window, so just one of the two calls takes effect: this one when
  // hiding, the later one when showing.
  Invalidate();
  visible_ = visible;
  Invalidate();
  RequestLayout();
  if (TopLevel() == this) return WindowManager::Get().Restack(*TopLevel(), visible);
  if (!visible) GiveUpInput();
}

void Window::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Invalidate();
  if (!enabled) GiveUpInput();
}

void Window::GiveUpInput() {
  if (TopLevelWindow* top = TopLevel()) WindowManager::Get().WithdrawFocus(*top, *this);
}

// One hidden or disabled ancestor is enough to refuse input.
bool Window::TakesInput() const { return visible_ && enabled_ && (!parent_ || parent_->TakesInput()); }

void Window::SetOpacity(uint8_t opacity) {
  if (std::exchange(opacity_, opacity) != opacity) Invalidate();
}

void Window::SetText(std::u16string_view text) {
  if (text == text_) return;
  text_ = text;
  Invalidate();
  RequestLayout();
}

void Window::SetFocus() {
  if (TopLevelWindow* top = TopLevel()) WindowManager::Get().MoveFocus(*top, this);
}

bool Window::HasFocus() const {
  const WindowManager* manager = WindowManager::TryGet();
  return manager && manager->FocusedWindow() == this;
}

void Window::Invalidate(const Rect& area) {
  if (!visible_) return;
  // Clipped at every level on the way up. A 10 by 10 child at (5, 5) in a 12 by 12 parent damages
  // only 7 by 7 pixels there.
  const Rect outer = area.Intersection(ClientRect()).Offset(bounds_.Origin());
  if (parent_) return parent_->Invalidate(outer);
  if (TopLevel()) WindowManager::Get().Invalidate(outer);
}

void Window::PaintTree(const DeviceContext& context) {
  if (!visible_ || !context.Clip().SharesPixel(bounds_)) return;
  // The children paint through the same faded context, so opacities combine down the tree.
  const DeviceContext own = context.Within(bounds_).Faded(opacity_);
  OnPaint(own);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->PaintTree(own);
  OnPaintOverlay(own);
}

}  // namespace torvi::platform
