#pragma once

#include "platform/geometry.h"

namespace torvi {

class PaintDevice;

/// Where a paint device's view lies and how large it is: the view's rectangle in pixels of the parent's document, and
/// the rendering viewport, the size in document units that the document is laid out for.
class DeviceGeometry final {
 public:
  explicit DeviceGeometry(PaintDevice& device) : device_(device) {}
  DeviceGeometry(const DeviceGeometry&) = delete;
  DeviceGeometry& operator=(const DeviceGeometry&) = delete;

  /// In pixels of the parent's document; `parent_scroll` is how far that is scrolled, in pixels. With `reflow`, the
  /// document hears of a changed size.
  void SetViewRect(const Rect& rect, Point parent_scroll = {}, bool reflow = true);
  void SetViewPosition(Point position, Point parent_scroll = {});
  void SetViewSize(Size size);
  const Rect& GetViewRect() const { return view_rect_; }
  /// In pixels; the visible size is without the scrollbars.
  int GetViewWidth() const { return view_rect_.width; }
  int GetViewHeight() const { return view_rect_.height; }
  /// What the embedder shows of a tab's view, in pixels; for a frame or without a platform view, the visible size.
  Rect GetPlatformViewRect() const;

  /// The size that the document is laid out for.
  int GetRenderingViewportWidth() const { return rendering_viewport_.width; }
  int GetRenderingViewportHeight() const { return rendering_viewport_.height; }
  void SetRenderingViewport(Size size) { rendering_viewport_ = size; }
  void UpdateRenderingViewport();
  /// Sizes the view after the rendering viewport.
  void UpdateViewSize();
  void SetCurrentDocumentViewSize(bool reflow);

  /// Lays the views out again for the view's rectangle and the scrollbars; with `reflow`, the document hears of a
  /// changed rendering viewport.
  void UpdateViewGeometry(bool reflow);
  /// Puts views that were just shown where the rectangle says.
  void OnViewsShown();
  /// Lays the views out for the scrollbars that were just chosen.
  void OnScrollbarsChosen(bool vertical_changed);
  /// Tells the embedder of a tab's view how large its document now is.
  void OnDocumentSizeChanged(Size size);

 private:
  PaintDevice& device_;
  Rect view_rect_;
  Point parent_scroll_;
  Size rendering_viewport_;
};

}  // namespace torvi
