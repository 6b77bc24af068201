// A paint device's views: their making, showing and destruction, and moving what they show.

#include "display/paint_device/device_views.h"

#include "display/paint_device.h"
#include "display/paint_device/view_paint_listener.h"
#include "display/paint_device/viewport_styles.h"
#include "display/paint_device_owner.h"
#include "display/view_scroll_listener.h"
#include "display/views/content_view_container.h"
#include "display/views/display_window.h"
#include "document/document_rendering.h"
#include "document/page_interaction.h"

namespace torvi {

// A borrowed view counts as shown from the start. As `outer_view_` stays null for it, Show leaves
// it alone, and DestroyViews drops the pointer without destroying the view.
DeviceViews::DeviceViews(PaintDevice& device, ContentView* view)
    : device_(device), input_(device), view_(view), shown_(view != nullptr) {}

DeviceViews::~DeviceViews() = default;

void DeviceViews::Create(ContentView* parent_view) {
  if (display_window_) {
    outer_view_ = std::make_unique<ContentViewContainer>(*display_window_);
    owned_view_ = std::make_unique<ContentViewContainer>(*outer_view_);
  } else {
    CreateFrameViews(parent_view);
  }
  // A frame whose parent has no view or window yet gets no views; `view_` stays null, and the next
  // Show tries again.
  if (!owned_view_) return;
  view_ = owned_view_.get();
  view_->SetParentInputContext(&input_);
  view_->SetVisible(true);
  // A device that was locked twice while it had no view locks the new one twice, so that the two
  // counts agree.
  for (int i = 0; i < device_.GetRepaints().GetUpdateLocks(); ++i) view_->LockUpdates(true);
  if (device_.GetOwner()) ConnectToDocument();
}

void DeviceViews::CreateFrameViews(ContentView* parent_view) {
  PaintDeviceOwner* const owner = device_.GetOwner();
  PaintDevice* const parent = owner->GetParentDevice();
  if (!parent_view && parent) parent_view = parent->GetViews().GetView();
  if (!parent_view || !parent_view->GetWindow()) return;
  input_.SetParentInputContext(parent ? &parent->GetViews().GetInputContext() : nullptr);

  const FrameViewKind kind = owner->GetFrameViewKind();
  outer_view_ = std::make_unique<ContentView>(parent_view);
  outer_view_->SetPaintedByContainer(kind != FrameViewKind::InlineFrame);
  if (kind == FrameViewKind::TopFramesetFrame) {
    owned_view_ = std::make_unique<ContentViewContainer>(*outer_view_);
  } else {
    owned_view_ = std::make_unique<ContentView>(outer_view_.get());
    owned_view_->SetRepaintsOnScroll(true);
  }
}

// The view is given bare pointers to the paint and input listeners, so these may be replaced only
// once the old view is gone. DestroyViews leaves them in place until the next call here.
void DeviceViews::ConnectToDocument() {
  paint_listener_ = std::make_unique<ViewPaintListener>(device_);
  input_listener_ = device_.GetOwner()->MakeInputHandler(device_);
  device_.GetScroller().SetViewScrollListener(std::make_unique<ViewScrollListener>(device_));
  view_->SetPaintHandler(paint_listener_.get());
  view_->SetInputHandler(input_listener_.get());
}

// The flag and the pointer are cleared first, so that code called during the teardown finds no
// view. Plug-in views and scrollbars lie inside the container view and go before it, as does the
// content view that was built on it.
void DeviceViews::DestroyViews() {
  shown_ = false;
  view_ = nullptr;
  device_.StopSound();
  device_.GetPluginWindows().DestroyViews();
  device_.GetScroller().DestroyScrollbars();
  owned_view_.reset();
  outer_view_.reset();
}

void DeviceViews::Show(ContentView* parent_view) {
  if (!view_) Create(parent_view);
  if (!outer_view_ || shown_) return;
  shown_ = true;
  // Done while the container view is still hidden, so that the views appear where they belong.
  device_.GetGeometry().OnViewsShown();
  outer_view_->SetVisible(true);
}

void DeviceViews::Hide(bool destroy_views) {
  shown_ = false;
  if (outer_view_) outer_view_->SetVisible(false);
  if (!destroy_views) return;
  // DestroyViews does not touch the focus, so it is given up here, while the views still exist.
  input_.ReleaseFocus();
  DestroyViews();
}

ContentViewWindow* DeviceViews::GetViewWindow() const { return view_ ? view_->GetWindow() : nullptr; }

PlatformView* DeviceViews::GetPlatformView() const {
  return display_window_ ? display_window_->GetPlatformView() : nullptr;
}

void DeviceViews::BeginRootViewUpdate() {
  if (ContentViewContainer* container = view_ ? view_->GetContainer() : nullptr) container->BeginDeferredUpdate();
}

void DeviceViews::EndRootViewUpdate() {
  if (ContentViewContainer* container = view_ ? view_->GetContainer() : nullptr) container->EndDeferredUpdate();
}

void DeviceViews::SetContainerViewFixed() {
  if (outer_view_) outer_view_->SetFixed(true);
}

bool DeviceViews::MustRepaintToScroll() const {
  const DocumentRendering* const document = device_.GetRendering();
  return document && document->GetInteraction() && document->GetInteraction()->HasFixedContent();
}

// Fixed content must not travel with the pixels, so where there is some, the child views are moved
// and the whole view is painted again; otherwise the drawn pixels are shifted. Plug-in windows are
// shifted either way.
void DeviceViews::MoveViewContent(Point delta) {
  if (!view_ || IsPlainFrameset(device_.GetRendering())) return;
  if (MustRepaintToScroll()) {
    view_->MoveChildren(delta);
    view_->Invalidate(view_->Bounds());
  } else {
    // What is drawn along the view's edges is invalid both where it is carried to and where it belongs.
    device_.GetHighlight().InvalidateActiveElementEdges();
    view_->ScrollAll(delta);
    device_.GetHighlight().InvalidateActiveElementEdges();
  }
  device_.GetPluginWindows().ShiftAll(delta);
}

}  // namespace torvi
