// A paint device's life, what it asks of its owner, and its zoom.

#include "display/paint_device.h"
#include "display/paint_device/background_delay_stack.h"
#include "display/paint_device/outline_list.h"
#include "display/paint_device/paint_layer.h"
#include "display/paint_device/viewport_styles.h"
#include "display/paint_device_owner.h"
#include "display/sound/sound_player.h"
#include "display/views/content_view.h"
#include "display/views/display_window.h"
#include "document/document_rendering.h"
#include "foundation/core/status_condition.h"
#include "style/layout_properties.h"

namespace torvi {

PaintDevice::PaintDevice(ContentView* view)
    : views_(*this, view),
      pass_painter_(std::make_unique<Painter>()),
      backgrounds_(std::make_unique<BackgroundDelayStack>()),
      outlines_(std::make_unique<OutlineList>()) {}

std::unique_ptr<PaintDevice> PaintDevice::CreateForWindow(DisplayWindow& window, PaintDeviceOwner* owner,
                                                          ScrollingMode mode) {
  auto device = std::make_unique<PaintDevice>();
  device->owner_ = owner;
  // The window has to be set before Show, which makes the missing views and goes by the window to
  // choose containers over views inside a parent. The owner comes earlier still, because without
  // one the new views get no listeners.
  device->views_.SetDisplayWindow(window);
  device->scroller_.SetScrollingMode(mode);
  device->geometry_.SetViewRect(Rect::At({}, window.GetSize()), {}, false);
  device->views_.Show();
  return device;
}

std::unique_ptr<PaintDevice> PaintDevice::Create(PaintDeviceOwner& owner, ScrollingMode mode,
                                                 ContentView* parent_view) {
  auto device = std::make_unique<PaintDevice>();
  device->owner_ = &owner;
  device->scroller_.SetScrollingMode(mode);
  device->views_.Create(parent_view);
  return device;
}

PaintDevice::~PaintDevice() {
  // Moving the focus out of the views must not reach a document that may be gone.
  owner_ = nullptr;
  views_.GetInputContext().SetActionHandler(nullptr);
  // Called here rather than left to the members' destructors, since it reaches the scroller, the
  // plug-in windows and the sound through the device.
  views_.DestroyViews();
}

DocumentRendering* PaintDevice::GetRendering() const { return owner_ ? owner_->GetRendering() : nullptr; }

DocumentTab* PaintDevice::GetTab() const { return owner_ ? owner_->GetTab() : nullptr; }

bool PaintDevice::LaysOutAtScreenScale() const { return owner_ && owner_->LaysOutAtScreenScale(); }

// An explicit measuring scale wins. Otherwise a scale of 150 gives 150, but 100 if the document is
// laid out at screen scale, where layout has taken in the zoom already.
int PaintDevice::GetMeasuringScale() const {
  if (measuring_scale_ > 0) return measuring_scale_;
  return LaysOutAtScreenScale() ? 100 : GetScale();
}

bool PaintDevice::IsRightToLeft() const {
  const auto styles = ViewportStyles(GetRendering());
  return !styles.empty() && styles.back()->IsRtl();
}

void PaintDevice::RecordCondition(Status status) const {
  if (!IsConditionStatus(status)) return;
  owner_ ? owner_->RecordStatusCondition(status) : torvi::RecordStatusCondition(status);
}

void PaintDevice::SetLayoutScale(int percent, bool reflow) {
  scroller_.RememberTopLine();
  if (SetScale(percent) != GetScale()) plugin_windows_.HideAll();
  scroller_.ReleaseStickyScrollbars();
  InvalidateAll();
  if (!reflow || !views_.GetView()) return;
  if (!LaysOutAtScreenScale()) {
    // `false` keeps the document from hearing of the new viewport here, because the next call
    // tells it.
    geometry_.UpdateViewGeometry(false);
    return geometry_.SetCurrentDocumentViewSize(true);
  }
  // Only an owner can ask for screen scale, so `owner_` is not null from here on.
  geometry_.UpdateViewSize();
  geometry_.SetCurrentDocumentViewSize(false);
  if (const std::optional<Point> frame = owner_->GetFramePosition()) {
    const PaintDevice* const parent = owner_->GetParentDevice();
    geometry_.SetViewPosition(ScalePointToScreen(*frame),
                              ScalePointToScreen(parent ? parent->scroller_.GetScrollPosition() : Point{}));
  }
  owner_->UpdateFrameGeometry();
}

// The rectangle is converted first, while the old zoom, scroll position and translation still
// hold. The device keeps no copy of them, so a state must go back through PopUnscaledState, nested
// ones in reverse order.
PaintDevice::UnscaledState PaintDevice::PushUnscaledState(const Rect& rect) {
  const UnscaledState state{ToPainter(rect).Offset(-view_offset_), GetZoom(), scroller_.GetScrollPosition(),
                            GetTranslation()};
  SetZoom({});
  scroller_.SetScrollPosition({});
  ClearTranslation();
  return state;
}

void PaintDevice::PopUnscaledState(const UnscaledState& state) {
  SetZoom(state.zoom);
  scroller_.SetScrollPosition(state.scroll);
  SetTranslation(state.translation);
}

void PaintDevice::ScrollRect(const Rect& rect, Point delta) {
  ContentView* const view = views_.GetView();
  if (!view) return;
  // Moving pixels would carry areas still waiting for a repaint to the wrong place and cut
  // outlines that cross the edge. With a rectangle ending at x 100, an outline from 90 to 110
  // makes it grow, so it is repainted instead.
  if (!GetZoom().IsIdentity() || repaints_.HasPendingArea() || outlines_->GrowByOutlines(rect) != rect) {
    return Invalidate(rect);
  }
  // The view counts from its own corner: at a scroll position of 400, document row 500 is view row
  // 100.
  view->Scroll(rect.Offset(-scroller_.GetScrollPosition()), delta);
}

}  // namespace torvi
