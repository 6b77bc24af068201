// A paint device's life, its views and their geometry, and its zoom.

#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "display/paint_device/background_delay_stack.h"
#include "display/paint_device/outline_list.h"
#include "display/paint_device/paint_layer.h"
#include "display/paint_device/view_scrollbars.h"
#include "display/views/display_window.h"
#include "display/views/plugin_view.h"
#include "foundation/core/status_condition.h"
#include "layout/interaction/view_listeners.h"
#include "plugins/sound_player.h"

namespace torvi {

PaintDevice::PaintDevice(ContentView* view)
    : view_(view),
      plugins_(std::make_unique<PluginViewRegistry>()),
      shown_(view != nullptr),
      hover_timer_([this] { CheckHover(); }),
      repaint_timer_([this] { ReleaseUpdateLock(); }),
      pass_painter_(std::make_unique<Painter>()),
      backgrounds_(std::make_unique<BackgroundDelayStack>()),
      outlines_(std::make_unique<OutlineList>()) {}

std::unique_ptr<PaintDevice> PaintDevice::CreateForWindow(DisplayWindow& window, DocumentManager* manager,
                                                          ScrollingMode mode) {
  auto device = std::make_unique<PaintDevice>();
  device->manager_ = manager;
  device->display_window_ = &window;
  device->scrolling_mode_ = mode;
  device->view_rect_ = Rect::At({}, window.GetSize());
  device->Show();
  return device;
}

std::unique_ptr<PaintDevice> PaintDevice::Create(DocumentManager& manager, ScrollingMode mode,
                                                 ContentView* parent_view) {
  auto device = std::make_unique<PaintDevice>();
  device->manager_ = &manager;
  device->scrolling_mode_ = mode;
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
  const bool in_frameset = parent_document && parent_document->IsFrameset();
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
  scroll_listener_ = std::make_unique<ViewScrollListener>(*this);
  view_->SetPaintHandler(paint_listener_.get());
  view_->SetInputHandler(input_listener_.get());
}

void PaintDevice::DestroyViews() {
  hover_timer_.Stop();
  shown_ = false;
  view_ = nullptr;
  bars_ = sticky_bars_ = {};
  sound_player_.reset();
  plugins_->DestroyViews();
  scrollbars_.reset();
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

Tab* PaintDevice::GetTab() const { return manager_ ? manager_->GetTab() : nullptr; }

ContentViewWindow* PaintDevice::GetViewWindow() const { return view_ ? view_->GetWindow() : nullptr; }

/// Framesets within framesets have documents without a view.
PaintDevice* PaintDevice::GetParentDevice() const {
  const FramesDocument* document = manager_ ? manager_->GetParentDocument() : nullptr;
  while (document && !document->GetVisualDevice()) document = document->GetParentDocument();
  return document ? document->GetVisualDevice() : nullptr;
}

bool PaintDevice::LaysOutAtScreenScale() const { return manager_ && GetTab()->GetScreenScaleLayout(); }

bool PaintDevice::IsMainDevice() const { return display_window_ != nullptr; }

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
  if (rect.GetSize() != view_rect_.GetSize()) sticky_bars_ = {};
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
  if (size != view_rect_.GetSize()) sticky_bars_ = {};
  view_rect_ = Rect::At(view_rect_.Origin(), size);
  UpdateViewGeometry(true);
}

void PaintDevice::UpdateViewSize() {
  if (!IsMainDevice()) {
    const Size visible = GetVisibleSize();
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
  const Size visible = GetVisibleSize();
  const bool bar_on_left = bars_.vertical && IsRightToLeft();
  const Size old_viewport = rendering_viewport_;
  if (visible != view_->GetSize()) RememberTopLine();
  outer_view_->SetSize(view_rect_.GetSize());
  view_->SetPosition({bar_on_left ? view_rect_.width - visible.width : 0, 0});
  view_->SetSize(visible);
  UpdateRenderingViewport();
  SyncScrollbars();
  if (reflow && rendering_viewport_ != old_viewport) SetCurrentDocumentViewSize(true);
}

Size PaintDevice::GetVisibleSize() const {
  if (view_ && !outer_view_) return view_->GetSize();
  const int thickness = scrollbars_ ? scrollbars_->Thickness() : 0;
  return {std::max(view_rect_.width - (bars_.vertical ? thickness : 0), 0),
          std::max(view_rect_.height - (bars_.horizontal ? thickness : 0), 0)};
}

Rect PaintDevice::GetVisibleDocumentRect() const {
  return Rect::At(scroll_, ScaleRectToDoc(Rect::At({}, GetVisibleSize())).GetSize());
}

Rect PaintDevice::GetPlatformViewRect() const {
  const PlatformView* const platform_view = IsMainDevice() ? display_window_->GetPlatformView() : nullptr;
  return platform_view ? platform_view->VisibleRect() : Rect::At({}, GetVisibleSize());
}

void PaintDevice::UpdateRenderingViewport() {
  if (!LaysOutAtScreenScale() || !IsMainDevice()) {
    rendering_viewport_ = GetVisibleDocumentRect().GetSize();
    return;
  }
  const PlatformView* const platform_view = display_window_->GetPlatformView();
  rendering_viewport_ = (platform_view ? platform_view->LayoutSize() : std::nullopt).value_or(GetVisibleSize());
}

void PaintDevice::SetCurrentDocumentViewSize(bool reflow) {
  if (manager_) manager_->SetCurrentDocumentViewSize(rendering_viewport_.width, rendering_viewport_.height, reflow);
}

void PaintDevice::SetContainerViewFixed() {
  if (outer_view_) outer_view_->SetFixed(true);
}

int PaintDevice::SetScale(int percent) { return std::exchange(zoom_, Zoom(percent)).Percent(); }

void PaintDevice::SetLayoutScale(int percent, bool reflow) {
  RememberTopLine();
  if (SetScale(percent) != GetScale()) plugins_->HideAll();
  sticky_bars_ = {};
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
                    ScalePointToScreen(parent ? parent->scroll_ : Point{}));
  }
  if (FramesDocument* document = GetDocument(); document && document->GetMode().AreFramesSmart())
    document->UpdateFrameGeometry();
}

void PaintDevice::ZoomAroundPoint(const Rect& screen_rect, int percent) {
  const Point center = scroll_ + ScalePointToDoc(screen_rect.Center());
  if (Tab* window = GetTab()) window->SetScale(percent);
  ScrollToChecked(center - ScalePointToDoc({GetVisibleWidth() / 2, GetVisibleHeight() / 2}));
}

PaintDevice::UnscaledState PaintDevice::PushUnscaledState(const Rect& rect) {
  const UnscaledState state{ToPainter(rect).Offset(-view_offset_), zoom_, scroll_, translation_};
  zoom_ = {};
  scroll_ = translation_ = {};
  return state;
}

void PaintDevice::PopUnscaledState(const UnscaledState& state) {
  zoom_ = state.zoom;
  scroll_ = state.scroll;
  translation_ = state.translation;
}

Rect PaintDevice::ScaleSizeRectToScreen(const Rect& rect) const {
  return Rect::At(zoom_.ToScreen(rect.Origin()),
                  {zoom_.ThicknessToScreen(rect.width), zoom_.ThicknessToScreen(rect.height)});
}

Rect PaintDevice::ScaleRectToDoc(const Rect& rect) const {
  return Rect::At(ScalePointToDoc(rect.Origin()), {ScaleToDoc(rect.width), ScaleToDoc(rect.height)});
}

}  // namespace torvi
