// Where a paint device's view lies, how large it is, and the size that its document is laid out for.

#include "display/paint_device/device_geometry.h"

#include <optional>

#include "display/paint_device.h"
#include "display/paint_device_owner.h"
#include "display/views/content_view.h"
#include "display/views/display_window.h"

namespace torvi {

void DeviceGeometry::SetViewRect(const Rect& rect, Point parent_scroll, bool reflow) {
  // Compared before `view_rect_` is overwritten, because only a change of size releases the
  // scrollbars.
  if (rect.GetSize() != view_rect_.GetSize()) device_.GetScroller().ReleaseStickyScrollbars();
  view_rect_ = rect;
  SetViewPosition(rect.Origin(), parent_scroll);
  UpdateViewGeometry(reflow);
}

void DeviceGeometry::SetViewPosition(Point position, Point parent_scroll) {
  // `view_rect_` holds the position without the parent's scrolling. It is stored even while there
  // is no container view, and `OnViewsShown` can apply it later.
  view_rect_ = Rect::At(position, view_rect_.GetSize());
  parent_scroll_ = parent_scroll;
  if (ContentView* outer_view = device_.GetViews().GetContainerView()) {
    outer_view->SetPosition(view_rect_.Offset(-parent_scroll).Origin());
  }
}

void DeviceGeometry::SetViewSize(Size size) {
  if (size != view_rect_.GetSize()) device_.GetScroller().ReleaseStickyScrollbars();
  view_rect_ = Rect::At(view_rect_.Origin(), size);
  UpdateViewGeometry(true);
}

void DeviceGeometry::UpdateViewSize() {
  const bool main_device = device_.GetViews().IsMainDevice();
  // A nested view is resized until it shows the same layout size at the current scale. Adding the
  // difference keeps the space that scrollbars take: for 300 units at 150 %, a view of 315 pixels
  // that shows 300 grows by 150 to 465.
  if (!main_device) {
    const Size visible = device_.GetScroller().GetVisibleSize();
    view_rect_.width += device_.ScaleToScreen(rendering_viewport_.width) - visible.width;
    view_rect_.height += device_.ScaleToScreen(rendering_viewport_.height) - visible.height;
  }
  const Size viewport = rendering_viewport_;
  UpdateViewGeometry(false);
  // Going through pixels would round the size that the document was laid out for.
  if (!main_device) rendering_viewport_ = viewport;
}

// `reflow` is only a permission: the owner is asked for a new layout only when the viewport has
// really changed. Without a container view nothing happens, and the viewport keeps its old value.
void DeviceGeometry::UpdateViewGeometry(bool reflow) {
  ContentView* const outer_view = device_.GetViews().GetContainerView();
  ContentView* const view = device_.GetViews().GetView();
  if (!outer_view) return;
  ViewScroller& scroller = device_.GetScroller();
  const Size visible = scroller.GetVisibleSize();
  const bool bar_on_left = scroller.ShowsVerticalScrollbar() && device_.IsRightToLeft();
  const Size old_viewport = rendering_viewport_;
  // The top line has to be noted before the views take their new size and the viewport changes.
  if (visible != view->GetSize()) scroller.RememberTopLine();
  outer_view->SetSize(view_rect_.GetSize());
  // With the bar on the left, a view 800 wide that shows 785 starts at 15.
  view->SetPosition({bar_on_left ? view_rect_.width - visible.width : 0, 0});
  view->SetSize(visible);
  UpdateRenderingViewport();
  scroller.SyncScrollbars();
  if (reflow && rendering_viewport_ != old_viewport) SetCurrentDocumentViewSize(true);
}

void DeviceGeometry::OnViewsShown() {
  ContentView* const outer_view = device_.GetViews().GetContainerView();
  // A container whose rectangle is still the default one has not been placed, so the stored
  // position is applied here. The container must exist by the time of this call.
  if (outer_view->GetRect() == Rect{}) outer_view->SetPosition(view_rect_.Origin() - parent_scroll_);
  UpdateViewGeometry(false);
}

void DeviceGeometry::OnScrollbarsChosen(bool vertical_changed) {
  // A change of the horizontal bar alone asks for no new layout, and at screen scale neither bar
  // does.
  UpdateViewGeometry(vertical_changed && !device_.LaysOutAtScreenScale());
}

void DeviceGeometry::OnDocumentSizeChanged(Size size) {
  PaintDeviceOwner* const owner = device_.GetOwner();
  if (owner && device_.GetViews().IsMainDevice()) owner->OnDocumentSizeChanged(size);
}

Rect DeviceGeometry::GetPlatformViewRect() const {
  const PlatformView* const platform_view = device_.GetViews().GetPlatformView();
  return platform_view ? platform_view->VisibleRect() : Rect::At({}, device_.GetScroller().GetVisibleSize());
}

void DeviceGeometry::UpdateRenderingViewport() {
  const ViewScroller& scroller = device_.GetScroller();
  // Here the viewport is the visible area in document units, so it changes with the zoom. The main
  // device at screen scale instead takes the platform view's layout size, or else the visible size
  // unscaled.
  if (!device_.LaysOutAtScreenScale() || !device_.GetViews().IsMainDevice()) {
    rendering_viewport_ = scroller.GetVisibleDocumentRect().GetSize();
    return;
  }
  const PlatformView* const platform_view = device_.GetViews().GetPlatformView();
  rendering_viewport_ =
      (platform_view ? platform_view->LayoutSize() : std::nullopt).value_or(scroller.GetVisibleSize());
}

void DeviceGeometry::SetCurrentDocumentViewSize(bool reflow) {
  if (PaintDeviceOwner* owner = device_.GetOwner()) {
    owner->SetCurrentDocumentViewSize(rendering_viewport_.width, rendering_viewport_.height, reflow);
  }
}

}  // namespace torvi
