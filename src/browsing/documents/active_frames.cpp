// Which frame of a document has the focus, and the pointer on a frameset's borders.

#include "browsing/documents/active_frames.h"

#include <algorithm>

#include "browsing/document_manager.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "display/paint_device.h"

namespace torvi {

// Without a visual device there is no scale to apply, so the point comes back unchanged.
Point ActiveFrames::ToFramePoint(Point view_point) const {
  const PaintDevice* device = document_.GetVisualDevice();
  return device ? device->ScalePointToScreen(view_point) : view_point;
}

FrameElement* ActiveFrames::FrameBorderAt(Point view_point) const {
  const FrameTree& frames = document_.GetFrameTree();
  if (!frames.IsFrameset() || document_.GetDisplayMode().GetMode().frame_policy != FramePolicy::Normal) return nullptr;
  return frames.GetFramesetRoot()->BorderAt(ToFramePoint(view_point));
}

// While frames are stacked the active frame is still recorded, but callers get null here as if
// there were none.
FramesDocument* ActiveFrames::GetParentFramesetDocument() const {
  const bool stacked = document_.GetDisplayMode().GetMode().AreFramesStacked();
  return active_frame_ && !stacked ? active_frame_->GetCurrentDocument() : nullptr;
}

void ActiveFrames::SetActiveFrame(FrameElement* frame, FrameFocus focus) {
  // Null passes this check, since it is how the active frame is cleared.
  if (frame == active_frame_ || (frame && (frame->IsBeingDestroyed() || frame->IsHidden()))) return;
  const DocumentMode& mode = document_.GetDisplayMode().GetMode();
  // Stacked frames are only remembered: neither the old nor the new one gets a SetActive call, and
  // the window's active frame id stays as it was.
  if (mode.AreFramesStacked()) {
    active_frame_ = frame;
    return;
  }
  if (frame && focus == FrameFocus::Mark && IsSmallScreenMode(mode.layout)) return;
  // The member already holds the new frame when the previous one is told that it lost its state.
  if (FrameElement* previous = std::exchange(active_frame_, frame)) previous->SetActive(false);
  if (!frame) return;
  frame->SetActive(true);
  if (focus == FrameFocus::Take) document_.GetTab()->GetDocManager()->SetActiveFrameId(frame->GetFrameId());
}

void ActiveFrames::MoveActiveFrame(bool backwards) {
  FrameElement* next = nullptr;
  if (active_frame_) next = backwards ? active_frame_->PrevFocusable() : active_frame_->NextFocusable();
  if (!next) {
    // Round again from the first frame, or the last going backwards: the inline frames' if there are any, else the
    // frameset's.
    const FrameTree& frames = document_.GetFrameTree();
    FrameElement* root = frames.GetInlineFramesRoot() ? frames.GetInlineFramesRoot() : frames.GetFramesetRoot();
    if (root) next = backwards ? root->LastFocusable() : root->FirstFocusableInside();
    // The root only holds the others, so a search that ends at it has found nothing to focus.
    if (next == root) next = nullptr;
  }
  if (!next || !next->GetVisualDevice()) return;
  SetActiveFrame(next, FrameFocus::Take);
  // SetActiveFrame returns without telling the frame when the search came round to the frame
  // already active, or when frames are stacked; this call reaches it in those cases too.
  next->SetActive(true);
}

void ActiveFrames::ForgetFrame(const FrameElement& frame) {
  for (FrameElement** mark : {&active_frame_, &resizing_frame_, &frame_to_reveal_}) {
    if (*mark == &frame) *mark = nullptr;
  }
  // Recurses up to the top document, because any ancestor may hold a mark on the same frame.
  if (FramesDocument* parent = document_.GetParentDocument()) parent->GetActiveFrames().ForgetFrame(frame);
}

void ActiveFrames::StartFrameResize(Point point) {
  // A press away from any border stores null, which turns the later drag calls into no-ops.
  resizing_frame_ = FrameBorderAt(point);
  if (resizing_frame_) resizing_frame_->StartDrag(ToFramePoint(point));
}

void ActiveFrames::ContinueFrameResize(Point point) {
  if (!resizing_frame_) return;
  resizing_frame_->MoveDrag(ToFramePoint(point));
  if (PaintDevice* device = document_.GetVisualDevice()) device->InvalidateAll();
}

void ActiveFrames::EndFrameResize(Point point) {
  // The release point counts as a last move, so it must be applied before the mark is cleared.
  ContinueFrameResize(point);
  resizing_frame_ = nullptr;
}

}  // namespace torvi
