// Focus, hover and selection, as far as they span a document's frames.

#include "document/document_selection.h"

#include <vector>

#include "document/document_context.h"
#include "document/document_frame_tree.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/page_interaction.h"
#include "document/svg_support.h"

namespace torvi {

// GetActiveDocument answers this document when it has no active frame, so its result needs no null
// check. The page may still be null, and callers test for that.
PageInteraction* DocumentSelection::GetActivePage() const { return document_.GetActiveDocument()->GetInteraction(); }

// Looks only at this document's own page, not the active frame's, and answers null until both the
// page and the tree exist.
HtmlElement* DocumentSelection::GetFocusTarget() const {
  const PageInteraction* page = document_.GetInteraction();
  const LogicalDocument* tree = document_.GetLogicalDocument();
  if (!page || !tree) return nullptr;
  if (HtmlElement* current = page->GetCurrentElement()) return current;
  if (HtmlElement* highlighted = page->GetHighlightedElement()) return highlighted;
  return tree->GetBodyElement();
}

HtmlElement* DocumentSelection::GetHighlightedElement() const {
  // The active frame's page is asked only when this document has no page. A page of its own
  // decides even when it has nothing highlighted, and the answer is then null.
  const PageInteraction* page = document_.GetInteraction() ? document_.GetInteraction() : GetActivePage();
  return page ? page->GetHighlightedElement() : nullptr;
}

HtmlElement* DocumentSelection::GetHoverElement() const {
  const PageInteraction* page = document_.GetInteraction();
  return page ? page->GetHoverElement() : nullptr;
}

void DocumentSelection::SetHoverElement(HtmlElement* element) {
  if (PageInteraction* page = document_.GetInteraction()) page->SetHoverElement(element);
}

// Must run while parent() still gives the old parent, since that is where the active element goes
// when it lies in the leaving subtree. This happens even during destruction; only the page's
// further upkeep is skipped then.
void DocumentSelection::OnElementUnlinked(HtmlElement& element) {
  PageInteraction* page = document_.GetInteraction();
  if (!page) return;
  const HtmlElement* active = page->GetActiveElement();
  if (active && element.IsAncestorOf(active)) page->SetActiveElement(element.parent());
  if (!document_.IsBeingDeleted()) page->OnElementRemoved(element);
}

void DocumentSelection::ExpandSelection(int unit) {
  if (PageInteraction* page = document_.GetInteraction()) page->ExpandSelection(unit);
}

// The page asked is the active frame's, while SVG is asked about this document's own tree; either
// one is enough.
bool DocumentSelection::HasSelection() const {
  const PageInteraction* page = GetActivePage();
  const LogicalDocument* tree = document_.GetLogicalDocument();
  SvgSupport* svg = SvgSupport::TryGet();
  return (page && page->HasSelection()) || (tree && svg && svg->HasSelection(*tree));
}

WideString DocumentSelection::GetSelectedText() const {
  const PageInteraction* page = GetActivePage();
  if (page && page->HasSelection()) return page->GetSelectedText();
  // Text selected in SVG, which the page's own selection does not cover.
  const LogicalDocument* tree = document_.GetLogicalDocument();
  if (SvgSupport* svg = SvgSupport::TryGet(); tree && svg && svg->HasSelection(*tree))
    return svg->GetSelectedText(*tree);
  // Neither source reports a selection here, so the page decides what to answer, and without a
  // page the text is empty.
  return page ? page->GetSelectedText() : WideString();
}

std::optional<Rect> DocumentSelection::GetSelectionBounds() const {
  const PageInteraction* page = document_.GetInteraction();
  return page ? page->GetSelectionBounds() : std::nullopt;
}

void DocumentSelection::ClearSelection(SelectionClearing clearing) {
  if (PageInteraction* page = document_.GetInteraction()) page->ClearSelection(clearing);
  // Each frame clears its own page and then its frames in turn, so a document without a page still
  // passes the call down.
  for (DocumentParts* frame : document_.GetFrameTree().GetDocumentParts())
    DocumentContext(frame).rendering->GetSelection().ClearSelection(clearing);
}

bool DocumentSelection::SelectAllOrElement(bool select) {
  PageInteraction* page = GetActivePage();
  return page && page->SelectAllOrElement(select);
}

bool DocumentSelection::SelectAllInWindow(bool select) {
  bool changed = false;
  std::vector<DocumentRendering*> documents{document_.GetTopFrameDocument()};
  // The list grows while it is walked, so the loop goes by index: push_back may reallocate and
  // would invalidate iterators. Documents are visited level by level: with frames A and B at the
  // top and C inside A, the order is top, A, B, C.
  for (size_t i = 0; i < documents.size(); ++i) {
    if (PageInteraction* page = documents[i]->GetInteraction()) changed |= page->SelectAllOrElement(select);
    for (DocumentParts* frame : documents[i]->GetFrameTree().GetDocumentParts())
      documents.push_back(DocumentContext(frame).rendering);
  }
  return changed;
}

bool DocumentSelection::FindNextMatch(TextSearchRecord& search) {
  // Every document is asked, so that each marks its own matches; the record says which has the current one.
  PageInteraction* page = document_.GetInteraction();
  bool found = page && page->FindNextMatch(search);
  // The |= operator does not short-circuit as || would, so later frames are searched even after a
  // match.
  for (DocumentParts* frame : document_.GetFrameTree().GetDocumentParts())
    found |= DocumentContext(frame).rendering->GetSelection().FindNextMatch(search);
  return found;
}

}  // namespace torvi
