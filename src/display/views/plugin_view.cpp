/*
 * Keeps a plug-in's window aligned with its box in the page while ancestors clip it. Each change
 * of rectangle, shown part or placement ends in OnPlacementChanged, which sizes the view to the
 * visible part and shifts the plug-in inside it. The registry owns windows and views in pairs,
 * where the view may be null.
 */
#include "display/views/plugin_view.h"

#include <algorithm>

namespace torvi {

// The plug-in draws through its window object while the document paints, and hears the pointer through the element
// that it stands for: its view keeps the window's place over the box, and lets the drawing and the pointer through.
PluginView::PluginView(ContentView& parent, const Rect& rect) : ContentViewContainer(parent), plugin_rect_(rect) {
  Window().SetTransparent(true);
  Window().SetPassesPointer(true);
  SetHitTestable(false);
}

void PluginView::SetPlugin(PluginWindow& plugin) {
  plugin_ = &plugin;
  OnPlacementChanged();
}

void PluginView::SetPluginRect(const Rect& rect, bool reposition) {
  plugin_rect_ = rect;
  if (reposition) OnPlacementChanged();
}

void PluginView::SetShownRect(std::optional<Rect> shown) {
  shown_rect_ = shown;
  OnPlacementChanged();
}

void PluginView::Shift(Point delta) {
  if (shown_rect_) shown_rect_ = shown_rect_->Offset(delta);
  SetPluginRect(plugin_rect_.Offset(delta));
}

void PluginView::Invalidate(const Rect& rect) {
  ContentViewContainer::Invalidate(rect);
  if (plugin_ && IsVisible()) plugin_->Invalidate();
}

void PluginView::OnPlacementChanged() {
  ContentViewContainer::OnPlacementChanged();
  // The flag stops recursion if moving or sizing the view below calls this method again.
  if (repositioning_ || !plugin_ || !ParentView()) return;
  repositioning_ = true;
  const ContentView& parent = *ParentView();
  // The parent's visible area is first brought from container coordinates into the parent's own,
  // in which both rectangles are given.
  const Rect shown = shown_rect_.value_or(plugin_rect_)
                         .Intersection(parent.VisibleRectInContainer().Offset(-parent.OffsetInContainer()));
  SetPosition(shown.Origin(), false);
  SetSize({std::max(shown.width, 0), std::max(shown.height, 0)});
  repositioning_ = false;
  // If the plug-in starts at x 100 and is visible from 150, the view sits at 150 and the plug-in
  // at -50 inside it, keeping its full size.
  plugin_->SetPosition(plugin_rect_.Origin() - shown.Origin());
  plugin_->SetSize(plugin_rect_.GetSize());
}

PluginWindow& PluginViewRegistry::Add(std::unique_ptr<PluginWindow> window, std::unique_ptr<PluginView> view) {
  if (view) view->SetPlugin(*window);
  // The window is held by pointer, so the returned reference stays valid when the vector grows,
  // until Remove.
  return *entries_.emplace_back(Entry{std::move(window), std::move(view)}).window;
}

void PluginViewRegistry::Remove(PluginWindow& window) {
  // This destroys the window as well as its view, so the caller must not use `window` afterwards.
  std::erase_if(entries_, [&](const Entry& entry) { return entry.window.get() == &window; });
}

PluginView* PluginViewRegistry::FindByPlugin(const PluginWindow& window) const {
  const auto found = std::ranges::find(entries_, &window, [](const Entry& entry) { return entry.window.get(); });
  // Null means an unknown window, a windowless one, or one whose view DestroyViews has already
  // taken.
  return found == entries_.end() ? nullptr : found->view.get();
}

void PluginViewRegistry::ShiftAll(Point delta) {
  for (const Entry& entry : entries_) {
    if (entry.view && !entry.view->IsFixed()) entry.view->Shift(delta);
  }
}

void PluginViewRegistry::HideAll() {
  for (const Entry& entry : entries_) {
    if (entry.view) entry.view->SetVisible(false);
  }
}

void PluginViewRegistry::HideWindows() {
  for (const Entry& entry : entries_) {
    if (entry.view) entry.view->SetVisible(false);
    entry.window->Show(false);
  }
}

void PluginViewRegistry::DestroyViews() {
  for (Entry& entry : entries_) entry.view.reset();
}

}  // namespace torvi
