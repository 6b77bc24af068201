#include "browsing/documents/document.h"

#include <utility>

#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/documents/active_frames.h"
#include "browsing/tab.h"
#include "display/paint_device.h"

namespace torvi {
namespace {

Document* drag_document = nullptr;

}  // namespace

Document::Document(DocumentManager& manager, const Url& url, Size view_size, int frame_id)
    : manager_(manager), view_size_(view_size), frame_id_(frame_id) {
  ReplaceUrl(url);
}

Document::~Document() { ResetMouseState(); }

Tab* Document::GetTab() const { return manager_.GetTab(); }
PaintDevice* Document::GetVisualDevice() const { return manager_.GetVisualDevice(); }
DocumentCanvas* Document::GetCanvas() const { return GetVisualDevice(); }
MessageHandler* Document::GetMessageHandler() const { return manager_.GetMessageHandler(); }
bool Document::IsTopDocument() const { return !manager_.GetFrameElement(); }
Document* Document::GetDragDocument() { return drag_document; }

Point Document::GetScrollPosition() const {
  const PaintDevice* device = is_current_ ? GetVisualDevice() : nullptr;
  return device ? device->GetScroller().GetScrollPosition() : last_scroll_position_;
}

void Document::ReplaceUrl(const Url& url) {
  url_ = url;
  unique_mark_.Set(url.HasMark(UrlMark::Unique) ? url : Url());
  if (is_current_) current_mark_.Set(url);
}

void Document::SetCurrent(bool current) {
  if (current) {
    current_mark_.Set(url_);
  } else {
    last_scroll_position_ = GetScrollPosition();
    ResetMouseState();
    GetTab()->ResetTextSearch();
    // A local file may have changed or gone by the time that history comes back to it.
    if (url_.GetScheme() != SchemeType::File) current_mark_.Unset();
  }
  is_current_ = current;
}

void Document::FocusView() {
  if (PaintDevice* device = GetVisualDevice()) device->GetViews().GetInputContext().SetFocus(FocusReason::Other);
}

PointerResult Document::OnMouseDown(PointerEvent event) {
  const Point view_point = std::exchange(event.position, event.position + GetScrollPosition());
  ResetMouseState();
  click_after_drag_ = false;
  const PointerResult result = HandleMouseAction(DomEventType::MouseDown, event);
  if (result == PointerResult::OnFrameBorder) {
    GetActiveFrames().StartFrameResize(view_point);
    drag_ = Drag::FrameBorder;
  }
  return result;
}

PointerResult Document::OnMouseMove(PointerEvent event, bool button_down) {
  const Point view_point = std::exchange(event.position, event.position + GetScrollPosition());
  const PointerResult result = HandleMouseAction(DomEventType::MouseMove, event);
  if (!button_down) return result;

  if (drag_ == Drag::Pending && event.position != press_position_) {
    StartSelectionAtPoint(press_position_);
    drag_ = Drag::Selecting;
  }
  if (drag_ == Drag::Selecting) {
    drag_moved_ = drag_moved_ || event.position != press_position_;
    ExtendSelectionToPoint(event.position);
    if (!std::exchange(drag_document, this)) PostDelayedMessage(GetTab()->GetMessageHandler(), MSG_AUTO_SCROLL);
  } else if (drag_ == Drag::FrameBorder) {
    GetActiveFrames().ContinueFrameResize(view_point);
  }
  return result;
}

PointerResult Document::OnMouseUp(PointerEvent event) {
  const Point view_point = std::exchange(event.position, event.position + GetScrollPosition());
  const Drag drag = drag_;
  click_after_drag_ = drag == Drag::Selecting && drag_moved_;
  ResetMouseState();
  if (drag == Drag::FrameBorder) {
    GetActiveFrames().EndFrameResize(view_point);
    return PointerResult::Done;
  }
  if (click_after_drag_) ExtendSelectionToPoint(event.position);
  return HandleMouseAction(DomEventType::MouseUp, event);
}

PointerResult Document::OnMouseWheel(PointerEvent event, bool horizontal) {
  event.position += GetScrollPosition();
  return HandleMouseAction(horizontal ? DomEventType::MouseWheelHorizontal : DomEventType::MouseWheelVertical, event);
}

void Document::ResetMouseState() {
  drag_ = Drag::None;
  drag_moved_ = false;
  if (drag_document == this) drag_document = nullptr;
}

void Document::BeginDrag(Point position, bool deferred) {
  press_position_ = position;
  drag_ = deferred ? Drag::Pending : Drag::Selecting;
  if (!deferred) StartSelectionAtPoint(position);
}

}  // namespace torvi
