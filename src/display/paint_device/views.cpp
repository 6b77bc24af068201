// A paint device's life, its views and their geometry, and its zoom.

#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "display/paint_device/background_delay_stack.h"
#include "display/paint_device/outline_list.h"
#include "display/paint_device/paint_layer.h"
#include "display/paint_device/viewport_styles.h"
#include "display/views/display_window.h"
#include "display/views/plugin_view.h"
#include "document/document_rendering.h"
#include "document/frame_tree.h"
#include "foundation/core/status_condition.h"
#include "layout/interaction/html_document.h"
#include "layout/interaction/view_listeners.h"
#include "plugins/sound_player.h"
#include "style/layout_properties.h"

namespace torvi {

PaintDevice::PaintDevice(ContentView* view)
    : view_(view),
      plugins_(std::make_unique<PluginViewRegistry>()),
      shown_(view != nullptr),
      repaint_timer_([this] { ReleaseUpdateLock(); }),
      pass_painter_(std::make_unique<Painter>()),
      backgrounds_(std::make_unique<BackgroundDelayStack>()),
      outlines_(std::make_unique<OutlineList>()) {}

std::unique_ptr<PaintDevice> PaintDevice::CreateForWindow(DisplayWindow& window, DocumentManager* manager,
                                                          ScrollingMode mode) {
  auto device = std::make_unique<PaintDevice>();
  device->manager_ = manager;
  device->display_window_ = &window;
  device->scroller_.SetScrollingMode(mode);
  device->view_rect_ = Rect::At({}, window.GetSize());
  device->Show();
  return device;
}

std::unique_ptr<PaintDevice> PaintDevice::Create(DocumentManager& manager, ScrollingMode mode,
                                                 ContentView* parent_view) {
  auto device = std::make_unique<PaintDevice>();
  device->manager_ = &manager;
  device->scroller_.SetScrollingMode(mode);
  if (!manager.GetFrameElement()) device->display_window_ = manager.GetTab()->GetPlatformView();
  device->zoom_ = Zoom(manager.GetTab()->GetScale());
  device->text_scale_ = manager.GetTab()->GetTextScale();
  device->CreateViews(parent_view);
  return device;
}

PaintDevice::~PaintDevice() {
  // Moving the focus out of the views must not reach a document that may be gone.
  manager_ = nullptr;
  input_.SetActionHandler(nullptr);
  DestroyViews();
}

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
  for (int i = 0; i < update_locks_; ++i) view_->LockUpdates(true);
  if (manager_) ConnectToDocument();
}

void PaintDevice::CreateFrameViews(ContentView* parent_view) {
  PaintDevice* const parent = GetParentDevice();
  if (!parent_view && parent) parent_view = parent->GetView();
  if (!parent_view || !parent_view->GetWindow()) return;
  input_.SetParentInputContext(parent ? &parent->input_ : nullptr);

  const FramesDocument* const parent_document = manager_->GetParentDocument();
  const bool in_frameset = parent_document && parent_document->GetFrameTree().IsFrameset();
  outer_view_ = std::make_unique<ContentView>(parent_view);
  outer_view_->SetPaintedByContainer(in_frameset);
  if (in_frameset && !parent_document->GetParentDocument()) {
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
  if (outer_view_->GetRect() == Rect{}) outer_view_->SetPosition(view_rect_.Origin() - parent_scroll_);
  UpdateViewGeometry(false);
  outer_view_->SetVisible(true);
}

void PaintDevice::Hide(bool destroy_views) {
  shown_ = false;
  if (outer_view_) outer_view_->SetVisible(false);
  if (!destroy_views) return;
  input_.ReleaseFocus();
  DestroyViews();
}

FramesDocument* PaintDevice::GetDocument() const { return manager_ ? manager_->GetCurrentDocument() : nullptr; }

DocumentRendering* PaintDevice::GetRendering() const { return GetDocument(); }

Tab* PaintDevice::GetTab() const { return manager_ ? manager_->GetTab() : nullptr; }

ContentViewWindow* PaintDevice::GetViewWindow() const { return view_ ? view_->GetWindow() : nullptr; }

/// Framesets within framesets have documents without a view.
PaintDevice* PaintDevice::GetParentDevice() const {
  const FramesDocument* document = manager_ ? manager_->GetParentDocument() : nullptr;
  while (document && !document->GetVisualDevice()) document = document->GetParentDocument();
  return document ? document->GetVisualDevice() : nullptr;
}

bool PaintDevice::LaysOutAtScreenScale() const { return manager_ && GetTab()->GetScreenScaleLayout(); }

PlatformView* PaintDevice::GetPlatformView() const {
  return display_window_ ? display_window_->GetPlatformView() : nullptr;
}

bool PaintDevice::IsRightToLeft() const {
  const auto styles = ViewportStyles(GetDocument());
  return !styles.empty() && styles.back()->IsRtl();
}

void PaintDevice::RecordCondition(Status status) const {
  if (!IsConditionStatus(status)) return;
  manager_ ? GetTab()->RecordStatusCondition(status) : RecordStatusCondition(status);
}

void PaintDevice::BeginRootViewUpdate() {
  if (ContentViewContainer* container = view_ ? view_->GetContainer() : nullptr) container->BeginDeferredUpdate();
}

void PaintDevice::EndRootViewUpdate() {
  if (ContentViewContainer* container = view_ ? view_->GetContainer() : nullptr) container->EndDeferredUpdate();
}

void PaintDevice::SetViewRect(const Rect& rect, Point parent_scroll, bool reflow) {
  if (rect.GetSize() != view_rect_.GetSize()) scroller_.ReleaseStickyScrollbars();
  view_rect_ = rect;
  SetViewPosition(rect.Origin(), parent_scroll);
  UpdateViewGeometry(reflow);
}

void PaintDevice::SetViewPosition(Point position, Point parent_scroll) {
  view_rect_ = Rect::At(position, view_rect_.GetSize());
  parent_scroll_ = parent_scroll;
  if (outer_view_) outer_view_->SetPosition(view_rect_.Offset(-parent_scroll).Origin());
}

void PaintDevice::SetViewSize(Size size) {
  if (size != view_rect_.GetSize()) scroller_.ReleaseStickyScrollbars();
  view_rect_ = Rect::At(view_rect_.Origin(), size);
  UpdateViewGeometry(true);
}

void PaintDevice::UpdateViewSize() {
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

void PaintDevice::UpdateViewGeometry(bool reflow) {
  if (!outer_view_) return;
  const Size visible = scroller_.GetVisibleSize();
  const bool bar_on_left = scroller_.GetVerticalScrollbar() && IsRightToLeft();
  const Size old_viewport = rendering_viewport_;
  if (visible != view_->GetSize()) scroller_.RememberTopLine();
  outer_view_->SetSize(view_rect_.GetSize());
  view_->SetPosition({bar_on_left ? view_rect_.width - visible.width : 0, 0});
  view_->SetSize(visible);
  UpdateRenderingViewport();
  scroller_.SyncScrollbars();
  if (reflow && rendering_viewport_ != old_viewport) SetCurrentDocumentViewSize(true);
}

void PaintDevice::OnScrollbarsChosen(bool vertical_changed) {
  UpdateViewGeometry(vertical_changed && !LaysOutAtScreenScale());
}

void PaintDevice::OnDocumentSizeChanged(Size size) {
  if (manager_ && IsMainDevice()) GetTab()->GetListener().OnDocumentSizeChanged(GetTab()->GetCommander(), size);
}

Rect PaintDevice::GetPlatformViewRect() const {
  const PlatformView* const platform_view = GetPlatformView();
  return platform_view ? platform_view->VisibleRect() : Rect::At({}, scroller_.GetVisibleSize());
}

void PaintDevice::UpdateRenderingViewport() {
  if (!LaysOutAtScreenScale() || !IsMainDevice()) {
    rendering_viewport_ = scroller_.GetVisibleDocumentRect().GetSize();
    return;
  }
  const PlatformView* const platform_view = display_window_->GetPlatformView();
  rendering_viewport_ =
      (platform_view ? platform_view->LayoutSize() : std::nullopt).value_or(scroller_.GetVisibleSize());
}

void PaintDevice::SetCurrentDocumentViewSize(bool reflow) {
  if (manager_) manager_->SetCurrentDocumentViewSize(rendering_viewport_.width, rendering_viewport_.height, reflow);
}

void PaintDevice::SetContainerViewFixed() {
  if (outer_view_) outer_view_->SetFixed(true);
}

int PaintDevice::SetScale(int percent) { return std::exchange(zoom_, Zoom(percent)).Percent(); }

void PaintDevice::SetLayoutScale(int percent, bool reflow) {
  scroller_.RememberTopLine();
  if (SetScale(percent) != GetScale()) plugins_->HideAll();
  scroller_.ReleaseStickyScrollbars();
  InvalidateAll();
  if (!reflow || !view_) return;
  if (!LaysOutAtScreenScale()) {
    UpdateViewGeometry(false);
    return SetCurrentDocumentViewSize(true);
  }
  UpdateViewSize();
  SetCurrentDocumentViewSize(false);
  if (const FrameElement* frame = manager_->GetFrameElement()) {
    const PaintDevice* const parent = GetParentDevice();
    SetViewPosition(ScalePointToScreen({frame->GetAbsX(), frame->GetAbsY()}),
                    ScalePointToScreen(parent ? parent->scroller_.GetScrollPosition() : Point{}));
  }
  if (FramesDocument* document = GetDocument(); document && document->GetMode().AreFramesSmart())
    document->UpdateFrameGeometry();
}

void PaintDevice::ZoomAroundPoint(const Rect& screen_rect, int percent) {
  const Point center = scroller_.GetScrollPosition() + ScalePointToDoc(screen_rect.Center());
  if (Tab* window = GetTab()) window->SetScale(percent);
  const Size visible = scroller_.GetVisibleSize();
  scroller_.ScrollToChecked(center - ScalePointToDoc({visible.width / 2, visible.height / 2}));
}

PaintDevice::UnscaledState PaintDevice::PushUnscaledState(const Rect& rect) {
  const UnscaledState state{ToPainter(rect).Offset(-view_offset_), zoom_, scroller_.GetScrollPosition(), translation_};
  zoom_ = {};
  scroller_.SetScrollPosition({});
  translation_ = {};
  return state;
}

void PaintDevice::PopUnscaledState(const UnscaledState& state) {
  zoom_ = state.zoom;
  scroller_.SetScrollPosition(state.scroll);
  translation_ = state.translation;
}

Rect PaintDevice::ScaleSizeRectToScreen(const Rect& rect) const {
  return Rect::At(zoom_.ToScreen(rect.Origin()),
                  {zoom_.ThicknessToScreen(rect.width), zoom_.ThicknessToScreen(rect.height)});
}

Rect PaintDevice::ScaleRectToDoc(const Rect& rect) const {
  return Rect::At(ScalePointToDoc(rect.Origin()), {ScaleToDoc(rect.width), ScaleToDoc(rect.height)});
}

bool PaintDevice::MustRepaintToScroll() const {
  const FramesDocument* const document = GetDocument();
  return document && document->GetHtmlDocument() && document->GetHtmlDocument()->HasFixedContent();
}

void PaintDevice::MoveViewContent(Point delta) {
  if (!view_ || IsPlainFrameset(GetDocument())) return;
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
  if (!zoom_.IsIdentity() || !pending_invalidation_.IsEmpty() || outlines_->GrowByOutlines(rect) != rect) {
    return Invalidate(rect);
  }
  view_->Scroll(rect.Offset(-scroller_.GetScrollPosition()), delta);
}

void PaintDevice::CheckHover() {
  ContentViewContainer* const container = view_ ? view_->GetContainer() : nullptr;
  if (container && !container->CapturedView() && view_->Encloses(container->HoveredView())) container->RefreshHover();
}

}  // namespace torvi
