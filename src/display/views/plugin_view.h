#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "display/views/content_view_container.h"
#include "display/views/plugin_window.h"

namespace torvi {

/// The place of a windowed plug-in. It covers only what its ancestors leave visible, and shifts the plug-in inside.
class PluginView final : public ContentViewContainer {
 public:
  /// `rect` is the plug-in's whole rectangle in the parent.
  PluginView(ContentView& parent, const Rect& rect);

  void SetPlugin(PluginWindow& plugin);
  const Rect& PluginRect() const { return plugin_rect_; }
  /// Without `reposition` the view stays where it is until it is next placed.
  void SetPluginRect(const Rect& rect, bool reposition = true);
  /// The part of the parent that the view covers, whatever the plug-in's rectangle; none for that rectangle. Either
  /// way only what the ancestors leave visible.
  void SetShownRect(std::optional<Rect> shown);
  /// The content has scrolled by `delta` under a view that is not fixed.
  void Shift(Point delta);
  void Invalidate(const Rect& rect) override;

 private:
  void OnPlacementChanged() override;

  PluginWindow* plugin_ = nullptr;
  Rect plugin_rect_;
  std::optional<Rect> shown_rect_;
  bool repositioning_ = false;
};

/// The plug-in windows of one paint device, with the views of those that are not windowless.
class PluginViewRegistry {
 public:
  PluginWindow& Add(std::unique_ptr<PluginWindow> window, std::unique_ptr<PluginView> view);
  void Remove(PluginWindow& window);
  PluginView* FindByPlugin(const PluginWindow& window) const;
  /// The content has scrolled.
  void ShiftAll(Point delta);
  void HideAll();
  /// Hides every view and every window, windowless ones too.
  void HideWindows();
  /// The parent view is going; the windows stay until their plug-ins remove them.
  void DestroyViews();

 private:
  struct Entry {
    std::unique_ptr<PluginWindow> window;
    std::unique_ptr<PluginView> view;
  };

  std::vector<Entry> entries_;
};

}  // namespace torvi
