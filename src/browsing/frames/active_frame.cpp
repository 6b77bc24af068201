// Which frame of a document has the focus, and the pointer on a frameset's borders.

#include <algorithm>

#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "document/frame_tree.h"
#include "layout/interaction/html_document.h"

namespace torvi {
namespace {

/// Frames are placed in pixels.
Point ToFramePoint(const FramesDocument& document, Point view_point) {
  const PaintDevice* device = document.GetVisualDevice();
  return device ? device->ScalePointToScreen(view_point) : view_point;
}

FrameElement* FrameBorderAt(const FramesDocument& document, Point view_point) {
  if (!document.GetFrameTree().IsFrameset() || document.GetDisplayMode().GetMode().frame_policy != FramePolicy::Normal)
    return nullptr;
  return document.GetFrameTree().GetFramesetRoot()->BorderAt(ToFramePoint(document, view_point));
}

}  // namespace

FramesDocument* FramesDocument::GetParentFramesetDocument() const {
  return active_frame_ && !display_mode_->GetMode().AreFramesStacked() ? active_frame_->GetCurrentDocument() : nullptr;
}

FramesDocument* FramesDocument::GetActiveDocument() {
  FramesDocument* inner = active_frame_ ? active_frame_->GetCurrentDocument() : nullptr;
  return inner ? inner->GetActiveDocument() : this;
}

void FramesDocument::SetActiveFrame(FrameElement* frame, bool focus) {
  if (frame == active_frame_ || (frame && (frame->IsBeingDestroyed() || frame->IsHidden()))) return;
  if (display_mode_->GetMode().AreFramesStacked()) {
    active_frame_ = frame;
    return;
  }
  if (frame && !focus && IsSmallScreenMode(display_mode_->GetMode().layout)) return;
  if (FrameElement* previous = std::exchange(active_frame_, frame)) previous->SetActive(false);
  if (!frame) return;
  frame->SetActive(true);
  if (focus) GetTab()->GetDocManager()->SetActiveFrameId(frame->GetFrameId());
}

void FramesDocument::ActivateFrame() { GetTopFrameDocument()->SetActiveFrame(GetFrameElement(), true); }

void FramesDocument::MoveActiveFrame(bool backwards) {
  std::vector<FrameElement*> frames;
  if (FrameElement* root = frames_->GetRoot()) root->CollectFrames(frames, true);
  std::erase_if(frames, [](const FrameElement* frame) {
    return !frame->GetVisualDevice() || !frame->GetVisualDevice()->GetViews().IsShown();
  });
  if (frames.empty()) return;
  if (backwards) std::ranges::reverse(frames);
  auto next = std::ranges::find(frames, active_frame_);
  if (next == frames.end() || ++next == frames.end()) next = frames.begin();
  SetActiveFrame(*next, true);
  (*next)->SetActive(true);
}

void FramesDocument::ForgetFrame(const FrameElement& frame) {
  for (FrameElement** mark : {&active_frame_, &resizing_frame_, &frame_to_reveal_}) {
    if (*mark == &frame) *mark = nullptr;
  }
  if (FramesDocument* parent = GetParentDocument()) parent->ForgetFrame(frame);
}

PointerResult FramesDocument::HandleMouseAction(DomEventType type, const PointerEvent& event) {
  if (html_document_) return html_document_->MouseAction(type, event);
  const FrameElement* frame = resizing_frame_ ? resizing_frame_ : FrameBorderAt(*this, event.position);
  if (!frame) return PointerResult::Done;
  GetTab()->SetCursor(frame->GetParent()->StacksRows() ? CursorShape::RowSplitter : CursorShape::ColumnSplitter, true);
  return PointerResult::OnFrameBorder;
}

void FramesDocument::StartFrameResize(Point point) {
  resizing_frame_ = FrameBorderAt(*this, point);
  if (resizing_frame_) resizing_frame_->StartDrag(ToFramePoint(*this, point));
}

void FramesDocument::ContinueFrameResize(Point point) {
  if (!resizing_frame_) return;
  resizing_frame_->MoveDrag(ToFramePoint(*this, point));
  if (PaintDevice* device = GetVisualDevice()) device->InvalidateAll();
}

void FramesDocument::EndFrameResize(Point point) {
  ContinueFrameResize(point);
  resizing_frame_ = nullptr;
}

}  // namespace torvi
