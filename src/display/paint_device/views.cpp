// A paint device's life, its views and their geometry, and its zoom.

#include "display/paint_device.h"
#include "display/paint_device/background_delay_stack.h"
#include "display/paint_device/outline_list.h"
#include "display/paint_device/paint_layer.h"
#include "display/paint_device/view_paint_listener.h"
#include "display/paint_device/viewport_styles.h"
#include "display/paint_device_owner.h"
#include "display/sound/sound_player.h"
#include "display/views/display_window.h"
#include "display/views/plugin_view.h"
#include "document/document_rendering.h"
#include "foundation/core/status_condition.h"
#include "layout/interaction/html_document.h"
#include "layout/interaction/view_listeners.h"
#include "style/layout_properties.h"

namespace torvi {

// A view passed in is borrowed and counts as shown already; only views made by CreateViews are
// owned. Without one, the device starts hidden and without views.
PaintDevice::PaintDevice(ContentView* view)
    : view_(view),
      plugins_(std::make_unique<PluginViewRegistry>()),
      shown_(view != nullptr),
      repaint_timer_([this] { ReleaseUpdateLock(); }),
      pass_painter_(std::make_unique<Painter>()),
      backgrounds_(std::make_unique<BackgroundDelayStack>()),
      outlines_(std::make_unique<OutlineList>()) {}

// The window and view rectangle must be set before Show, which creates the views from the one and
// sizes them by the other.
std::unique_ptr<PaintDevice> PaintDevice::CreateForWindow(DisplayWindow& window, PaintDeviceOwner* owner,
                                                          ScrollingMode mode) {
  auto device = std::make_unique<PaintDevice>();
  device->owner_ = owner;
  device->display_window_ = &window;
  device->scroller_.SetScrollingMode(mode);
  device->view_rect_ = Rect::At({}, window.GetSize());
  device->Show();
  return device;
}

// The views are created here but stay hidden until Show is called. If no parent view can be found,
// the device is returned without views.
std::unique_ptr<PaintDevice> PaintDevice::Create(PaintDeviceOwner& owner, ScrollingMode mode,
                                                 ContentView* parent_view) {
  auto device = std::make_unique<PaintDevice>();
  device->owner_ = &owner;
  device->scroller_.SetScrollingMode(mode);
  device->CreateViews(parent_view);
  return device;
}

PaintDevice::~PaintDevice() {
  // Moving the focus out of the views must not reach a document that may be gone.
  owner_ = nullptr;
  input_.SetActionHandler(nullptr);
  DestroyViews();
}

// Builds an outer view and, inside it, the view that holds the content. If the frame case finds no
// parent, nothing is set and a later Show tries again.
void PaintDevice::CreateViews(ContentView* parent_view) {
  if (display_window_) {
    outer_view_ = std::make_unique<ContentViewContainer>(*display_window_);
    owned_view_ = std::make_unique<ContentViewContainer>(*outer_view_);
  } else {
    CreateFrameViews(parent_view);
  }
  if (!owned_view_) return;
  view_ = owned_view_.get();
  view_->SetParentInputContext(&input_);
  view_->SetVisible(true);
  // Update locks taken before the view existed are applied to it now, so that their number matches
  // the device's count.
  for (int i = 0; i < update_locks_; ++i) view_->LockUpdates(true);
  if (owner_) ConnectToDocument();
}

void PaintDevice::CreateFrameViews(ContentView* parent_view) {
  PaintDevice* const parent = owner_->GetParentDevice();
  if (!parent_view && parent) parent_view = parent->GetView();
  // An explicit parent view wins over the parent device's view. A parent that isn't in a window
  // gives no views at all.
  if (!parent_view || !parent_view->GetWindow()) return;
  input_.SetParentInputContext(parent ? &parent->input_ : nullptr);

  const FrameViewKind kind = owner_->GetFrameViewKind();
  outer_view_ = std::make_unique<ContentView>(parent_view);
  outer_view_->SetPaintedByContainer(kind != FrameViewKind::InlineFrame);
  if (kind == FrameViewKind::TopFramesetFrame) {
    owned_view_ = std::make_unique<ContentViewContainer>(*outer_view_);
  } else {
    owned_view_ = std::make_unique<ContentView>(outer_view_.get());
    owned_view_->SetRepaintsOnScroll(true);
  }
}

void PaintDevice::ConnectToDocument() {
  paint_listener_ = std::make_unique<ViewPaintListener>(*this);
  input_listener_ = std::make_unique<ViewInputListener>(*this);
  scroller_.SetViewScrollListener(std::make_unique<ViewScrollListener>(*this));
  view_->SetPaintHandler(paint_listener_.get());
  view_->SetInputHandler(input_listener_.get());
}

// The borrowed pointer is cleared first, so that methods which test it during the teardown see no
// view. The inner view goes before the outer one that it was built on.
void PaintDevice::DestroyViews() {
  shown_ = false;
  view_ = nullptr;
  sound_player_.reset();
  plugins_->DestroyViews();
  scroller_.DestroyScrollbars();
  owned_view_.reset();
  outer_view_.reset();
}

void PaintDevice::Show(ContentView* parent_view) {
  if (!view_) CreateViews(parent_view);
  if (!outer_view_ || shown_) return;
  shown_ = true;
  // Only an outer view that still has an empty rectangle is positioned here; one that was placed
  // earlier keeps its position.
  if (outer_view_->GetRect() == Rect{}) outer_view_->SetPosition(view_rect_.Origin() - parent_scroll_);
  UpdateViewGeometry(false);
  outer_view_->SetVisible(true);
}

void PaintDevice::Hide(bool destroy_views) {
  shown_ = false;
  if (outer_view_) outer_view_->SetVisible(false);
  if (!destroy_views) return;
  // Focus is released while the views still exist.
  input_.ReleaseFocus();
  DestroyViews();
}

DocumentRendering* PaintDevice::GetRendering() const { return owner_ ? owner_->GetRendering() : nullptr; }

DocumentTab* PaintDevice::GetTab() const { return owner_ ? owner_->GetTab() : nullptr; }

ContentViewWindow* PaintDevice::GetViewWindow() const { return view_ ? view_->GetWindow() : nullptr; }

bool PaintDevice::LaysOutAtScreenScale() const { return owner_ && owner_->LaysOutAtScreenScale(); }

PlatformView* PaintDevice::GetPlatformView() const {
  return display_window_ ? display_window_->GetPlatformView() : nullptr;
}

bool PaintDevice::IsRightToLeft() const {
  const auto styles = ViewportStyles(GetRendering());
  // The last style is the body's if the body has a box, and otherwise the root element's.
  return !styles.empty() && styles.back()->IsRtl();
}

void PaintDevice::RecordCondition(Status status) const {
  if (!IsConditionStatus(status)) return;
  owner_ ? owner_->RecordStatusCondition(status) : torvi::RecordStatusCondition(status);
}

void PaintDevice::BeginRootViewUpdate() {
  if (ContentViewContainer* container = view_ ? view_->GetContainer() : nullptr) container->BeginDeferredUpdate();
}

void PaintDevice::EndRootViewUpdate() {
  if (ContentViewContainer* container = view_ ? view_->GetContainer() : nullptr) container->EndDeferredUpdate();
}

void PaintDevice::SetViewRect(const Rect& rect, Point parent_scroll, bool reflow) {
  // A change of size releases the sticky scrollbars before the geometry is worked out again; a
  // mere move keeps them.
  if (rect.GetSize() != view_rect_.GetSize()) scroller_.ReleaseStickyScrollbars();
  view_rect_ = rect;
  SetViewPosition(rect.Origin(), parent_scroll);
  UpdateViewGeometry(reflow);
}

void PaintDevice::SetViewPosition(Point position, Point parent_scroll) {
  view_rect_ = Rect::At(position, view_rect_.GetSize());
  parent_scroll_ = parent_scroll;
  // The stored rectangle leaves the parent's scrolling out, and it is subtracted here: a frame at
  // y 100 under a parent scrolled by 30 is placed at 70.
  if (outer_view_) outer_view_->SetPosition(view_rect_.Offset(-parent_scroll).Origin());
}

void PaintDevice::SetViewSize(Size size) {
  if (size != view_rect_.GetSize()) scroller_.ReleaseStickyScrollbars();
  view_rect_ = Rect::At(view_rect_.Origin(), size);
  UpdateViewGeometry(true);
}

void PaintDevice::UpdateViewSize() {
  // A frame grows by the difference between its scaled viewport and what is visible now, which
  // keeps the room taken by scrollbars. With a view 400 wide, 384 of it visible, and a viewport of
  // 384, a zoom to 150 % adds 576 - 384 and gives 592.
  if (!IsMainDevice()) {
    const Size visible = scroller_.GetVisibleSize();
    view_rect_.width += ScaleToScreen(rendering_viewport_.width) - visible.width;
    view_rect_.height += ScaleToScreen(rendering_viewport_.height) - visible.height;
  }
  const Size viewport = rendering_viewport_;
  UpdateViewGeometry(false);
  // Going through pixels would round the size that the document was laid out for.
  if (!IsMainDevice()) rendering_viewport_ = viewport;
}

// Applies the view rectangle to both views, then refreshes the viewport and the scrollbars. The
// document is given its new size last, and only if reflow is asked for and the viewport really
// changed.
void PaintDevice::UpdateViewGeometry(bool reflow) {
  if (!outer_view_) return;
  const Size visible = scroller_.GetVisibleSize();
  const bool bar_on_left = scroller_.GetVerticalScrollbar() && IsRightToLeft();
  const Size old_viewport = rendering_viewport_;
  // The top line has to be remembered before the resize, while the old geometry still holds.
  if (visible != view_->GetSize()) scroller_.RememberTopLine();
  outer_view_->SetSize(view_rect_.GetSize());
  // With the bar on the left, the content view starts after it: 400 wide with 384 visible puts it
  // at 16.
  view_->SetPosition({bar_on_left ? view_rect_.width - visible.width : 0, 0});
  view_->SetSize(visible);
  UpdateRenderingViewport();
  scroller_.SyncScrollbars();
  if (reflow && rendering_viewport_ != old_viewport) SetCurrentDocumentViewSize(true);
}

void PaintDevice::OnScrollbarsChosen(bool vertical_changed) {
  // Only a change of the vertical bar may ask for reflow, and not when layout is done at screen
  // scale.
  UpdateViewGeometry(vertical_changed && !LaysOutAtScreenScale());
}

void PaintDevice::OnDocumentSizeChanged(Size size) {
  if (owner_ && IsMainDevice()) owner_->OnDocumentSizeChanged(size);
}

Rect PaintDevice::GetPlatformViewRect() const {
  const PlatformView* const platform_view = GetPlatformView();
  return platform_view ? platform_view->VisibleRect() : Rect::At({}, scroller_.GetVisibleSize());
}

void PaintDevice::UpdateRenderingViewport() {
  // Frames, and documents not laid out at screen scale, take the visible area in document units.
  // The main device at screen scale prefers the platform view's layout size and falls back to the
  // visible size in pixels.
  if (!LaysOutAtScreenScale() || !IsMainDevice()) {
    rendering_viewport_ = scroller_.GetVisibleDocumentRect().GetSize();
    return;
  }
  const PlatformView* const platform_view = display_window_->GetPlatformView();
  rendering_viewport_ =
      (platform_view ? platform_view->LayoutSize() : std::nullopt).value_or(scroller_.GetVisibleSize());
}

void PaintDevice::SetCurrentDocumentViewSize(bool reflow) {
  if (owner_) owner_->SetCurrentDocumentViewSize(rendering_viewport_.width, rendering_viewport_.height, reflow);
}

void PaintDevice::SetContainerViewFixed() {
  if (outer_view_) outer_view_->SetFixed(true);
}

void PaintDevice::SetLayoutScale(int percent, bool reflow) {
  // Remembered before the scale changes, since the scroll position is about to mean another place
  // in the document.
  scroller_.RememberTopLine();
  if (SetScale(percent) != GetScale()) plugins_->HideAll();
  scroller_.ReleaseStickyScrollbars();
  InvalidateAll();
  if (!reflow || !view_) return;
  // When layout depends on the zoom, the viewport changes in document units and the document must
  // reflow. At screen scale the line breaks stay, so the views are resized around the kept
  // viewport and the size is passed on without reflow.
  if (!LaysOutAtScreenScale()) {
    UpdateViewGeometry(false);
    return SetCurrentDocumentViewSize(true);
  }
  UpdateViewSize();
  SetCurrentDocumentViewSize(false);
  // A frame's position and its parent's scroll position are both scaled, so that the frame stays
  // at its place in the zoomed parent. The owner can't be null here, as layout at screen scale
  // requires one.
  if (const std::optional<Point> frame = owner_->GetFramePosition()) {
    const PaintDevice* const parent = owner_->GetParentDevice();
    SetViewPosition(ScalePointToScreen(*frame),
                    ScalePointToScreen(parent ? parent->scroller_.GetScrollPosition() : Point{}));
  }
  owner_->UpdateFrameGeometry();
}

// The rectangle is converted to pixels while the old zoom, scroll position and translation still
// apply; only then are they reset. The returned state must go back to PopUnscaledState, or the
// device stays unscaled.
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

bool PaintDevice::MustRepaintToScroll() const {
  const DocumentRendering* const document = GetRendering();
  return document && document->GetHtmlDocument() && document->GetHtmlDocument()->HasFixedContent();
}

void PaintDevice::MoveViewContent(Point delta) {
  // The frames of a plain frameset scroll by themselves, so nothing is moved for it.
  if (!view_ || IsPlainFrameset(GetRendering())) return;
  // Fixed content must not travel with the scrolled pixels, so the children are moved and the
  // whole view is repainted.
  if (MustRepaintToScroll()) {
    view_->MoveChildren(delta);
    view_->Invalidate(view_->Bounds());
  } else {
    // What is drawn along the view's edges is invalid both where it is carried to and where it belongs.
    InvalidateActiveElementEdges();
    view_->ScrollAll(delta);
    InvalidateActiveElementEdges();
  }
  plugins_->ShiftAll(delta);
}

void PaintDevice::ScrollRect(const Rect& rect, Point delta) {
  if (!view_) return;
  // Pixels are moved only at identity zoom, with no invalidation pending and no outline reaching
  // beyond the rectangle. Otherwise stale or partial pixels could be carried along, so the
  // rectangle is repainted.
  if (!GetZoom().IsIdentity() || !pending_invalidation_.IsEmpty() || outlines_->GrowByOutlines(rect) != rect) {
    return Invalidate(rect);
  }
  view_->Scroll(rect.Offset(-scroller_.GetScrollPosition()), delta);
}

void PaintDevice::CheckHover() {
  ContentViewContainer* const container = view_ ? view_->GetContainer() : nullptr;
  // Hover is left alone while a view has the mouse captured, or when the hovered view lies outside
  // this one.
  if (container && !container->CapturedView() && view_->Encloses(container->HoveredView())) container->RefreshHover();
}

}  // namespace torvi
