#pragma once

#include <memory>
#include <optional>

#include "platform/geometry.h"

namespace torvi {

class PaintDevice;
class PluginViewRegistry;
class PluginWindow;

/// The platform windows that windowed and windowless plug-ins draw into inside a paint device's view. The device owns
/// them; a windowed one lies in a view of its own, which moves with the content as the document scrolls.
class PluginWindows final {
 public:
  explicit PluginWindows(PaintDevice& device);
  PluginWindows(const PluginWindows&) = delete;
  PluginWindows& operator=(const PluginWindows&) = delete;
  ~PluginWindows();

  /// `rect` is in pixels of the view. Null when there is no view, or the platform cannot host the window.
  PluginWindow* AddPluginWindow(const Rect& rect, bool windowless);
  void ShowPluginWindow(PluginWindow& window, bool show);
  /// `rect` is in pixels of the view; without `move` the window keeps its place and takes the size. A windowed one is
  /// placed anew with `show`; a windowless one moves only then.
  void MovePluginWindow(PluginWindow& window, const Rect& rect, bool move, bool show);
  void SetPluginWindowFixed(PluginWindow& window);
  /// A windowed one then covers `shown`, in pixels of the view, whatever its rectangle; none undoes that.
  void ClipPluginWindow(PluginWindow& window, std::optional<Rect> shown);
  void RemovePluginWindow(PluginWindow& window);

  /// The content has scrolled by `delta` pixels.
  void ShiftAll(Point delta);
  /// The zoom changed, so that every window waits for its plug-in to place it again.
  void HideAll();
  /// The document has been laid out anew: each window waits for the painting of its box to show it again, so that a
  /// box that no longer shows leaves no window behind.
  void HideAfterLayout();
  /// The device's views are going; the windows stay until their plug-ins remove them.
  void DestroyViews();

 private:
  PaintDevice& device_;
  std::unique_ptr<PluginViewRegistry> registry_;
};

}  // namespace torvi
