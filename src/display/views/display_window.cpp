/*
 * Wraps one DisplayView as a window: place, size and visibility live in the view, while this class
 * adds size limits, a listener and the list of hosted plug-in windows. A call changes the view
 * first and notifies afterwards, so a listener that asks for the size or position gets the new
 * one. Hosted windows hear of moves, focus and zoom through their Report methods.
 */
#include "display/views/display_window.h"

#include <algorithm>

#include "display/views/display_screen.h"

namespace torvi {

DisplayWindow::DisplayWindow(DisplayWindowType type, DisplayWindow& parent) : DisplayWindow(type, parent.view_) {}

DisplayWindow::DisplayWindow(DisplayWindowType type, DisplayScreen& screen) : DisplayWindow(type, screen.RootView()) {}

DisplayWindow::DisplayWindow(DisplayWindowType type, DisplayView& parent) : type_(type) {
  view_.SetTransparent(type == DisplayWindowType::Transparent);
  // A popup whose parent is on no screen has no root to go to, so it stays under the parent
  // itself.
  PlaceIn(type == DisplayWindowType::Popup && parent.Screen() ? parent.Screen()->RootView() : parent, Stacking::Top);
}

void DisplayWindow::PlaceIn(DisplayView& parent, Stacking stacking) {
  parent.AddChild(view_, stacking);
  // Each placement resets the maximum, so a limit from SetMaximumSize must be set again after
  // SetParent. MoveToScreen bypasses this and keeps the old limit.
  maximum_size_ = parent.GetRect().GetSize();
}

void DisplayWindow::SetParent(DisplayWindow& parent) {
  if (type_ != DisplayWindowType::Popup) PlaceIn(parent.view_, Stacking::Bottom);
}

void DisplayWindow::MoveToScreen(DisplayScreen& screen) { screen.RootView().AddChild(view_); }

void DisplayWindow::Show(bool show) {
  view_.SetVisible(show);
  for (PluginWindow& window : plugin_windows_) window.ReportFocus(show);
  if (listener_) listener_->OnShow(show);
}

void DisplayWindow::Activate(bool active) {
  if (active) Raise();
  for (PluginWindow& window : plugin_windows_) window.ReportFocus(active);
  if (listener_) listener_->OnActivate(active);
}

void DisplayWindow::Close(bool by_user) {
  view_.SetVisible(false);
  if (listener_) listener_->OnClose(by_user);
}

void DisplayWindow::SetSize(Size size) {
  // The minimum is applied last and wins when the limits cross: with a minimum of 400 and a
  // maximum of 300, a request for 350 gives 400.
  size.width = std::max(std::min(size.width, maximum_size_.width), minimum_size_.width);
  size.height = std::max(std::min(size.height, maximum_size_.height), minimum_size_.height);
  view_.SetRect(Rect::At(GetPosition(), size));
  if (listener_) listener_->OnResized(size);
}

void DisplayWindow::SetPosition(Point position) {
  view_.SetRect(Rect::At(position, GetSize()));
  ReportPluginPositions();
}

void DisplayWindow::ReportPluginPositions() {
  for (PluginWindow& window : plugin_windows_) window.ReportPosition();
}

Size DisplayWindow::GetClipSize() const {
  const Rect on_screen = Rect::At(GetScreenPosition(), GetSize());
  DisplayScreen* const screen = Screen();
  // With a root view spanning 0 to 1000, a window at x 900 that is 200 wide yields a clip width of
  // 100. Without a screen the full size is returned.
  return (screen ? on_screen.Intersection(screen->RootView().GetRect()) : on_screen).GetSize();
}

void DisplayWindow::SetPointerShape(CursorShape shape) {
  if (shape == pointer_shape_) return;
  pointer_shape_ = shape;
  if (pointer_shape_changed_) pointer_shape_changed_(shape, Screen());
}

void DisplayWindow::AddPluginWindow(PluginWindow& window) {
  plugin_windows_.Append(window);
  window.ReportPosition();
}

void DisplayWindow::NotifyAdaptiveZoom(bool running) {
  for (PluginWindow& window : plugin_windows_) window.ReportAdaptiveZoom(running);
}

}  // namespace torvi
