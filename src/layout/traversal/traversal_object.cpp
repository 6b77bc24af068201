/*
 * Sets up the state that traversals share and starts a walk over the boxes of an element.
 * DocumentTraverse first makes sure that the layout is current, and then lets the root box drive
 * the walk between Begin and End. A visual traversal passes each move on to its device, so both
 * stand at the same coordinates.
 */
#include "layout/traversal/traversal_object.h"

#include "display/paint_device.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "layout/boxes/vertical_box.h"
#include "layout/layout_workplace.h"

namespace torvi {

TraversalObject::TraversalObject(DocumentParts& frames_doc, TraversalPass first_pass)
    : frames_doc_(frames_doc),
      rendering_(*DocumentContext(&frames_doc).rendering),
      area_(Rect::FromEdges(-4 * kMaxLayoutHeight, -4 * kMaxLayoutHeight, 4 * kMaxLayoutHeight, 4 * kMaxLayoutHeight)),
      pass_(first_pass) {}

bool TraversalObject::IsOnTargetPath(const LayoutBox& box) const {
  const HtmlElement& element = *box.GetElement();
  // Without a target each box qualifies. A box flagged has_run_in is let through even if its
  // element is unrelated to the target.
  return !target_ || element.IsAncestorOf(target_) || target_->IsAncestorOf(&element) || box.tree_flags().has_run_in;
}

VisualTraversalObject::VisualTraversalObject(DocumentParts& frames_doc, PaintDevice& device, const Rect& area,
                                             TraversalPass first_pass)
    : TraversalObject(frames_doc, first_pass), device_(device) {
  SetArea(area);
}

void VisualTraversalObject::Translate(Point by) {
  TraversalObject::Translate(by);
  device_.Translate(by);
}

Status DocumentTraverse(TraversalObject& traversal, HtmlElement& root, bool reflow_first) {
  DocumentRendering& document = traversal.rendering();
  LayoutWorkplace* workplace = document.GetLayoutWorkplace();
  // This counts as success, so a caller can't tell it from a walk that met nothing.
  if (!workplace || document.HasPendingInlineLoads()) return STATUS_OK;
  if (workplace->IsReflowInProgress()) return STATUS_LAYOUT_INCOMPLETE;

  // The lines of a dirty tree may name words and boxes that are gone, so it is never walked as it is.
  if (workplace->NeedsReflow() || (reflow_first && workplace->HasDirtyFrames())) {
    if (!document.IsReflowing()) RETURN_IF_ERROR(document.Reflow({.until_done = true}));
    const VerticalBox* root_box = workplace->GetRootBox();
    // The reflow may have been left out because one is already running, or may not have finished,
    // so the tree is checked again before it is walked.
    if (workplace->AreBoxesStale() || (root_box && root_box->NeedsLayout())) return STATUS_LAYOUT_INCOMPLETE;
  }
  // The box is looked up after the reflow, which may have replaced it.
  VerticalBox* box = root.layout_box() ? root.layout_box()->AsVerticalBox() : nullptr;
  if (!box) return STATUS_OK;

  if (const PaintDevice* device = document.GetView().GetVisualDevice())
    traversal.view_origin_ = device->GetScroller().GetScrollPosition();
  return TrapFrame::Run([&] {
    traversal.Begin();
    box->TraverseAsLayer(traversal, box->GetDocumentPosition());
    traversal.End();
  });
}

}  // namespace torvi
