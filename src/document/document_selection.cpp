// Focus, hover and selection, as far as they span a document's frames.

#include "document/document_selection.h"

#include <vector>

#include "document/document_context.h"
#include "document/document_frame_tree.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_support.h"
#include "layout/interaction/html_document.h"

namespace torvi {

HtmlDocument* DocumentSelection::GetActiveHtmlDocument() const {
  return document_.GetActiveDocument()->GetHtmlDocument();
}

HtmlElement* DocumentSelection::GetFocusTarget() const {
  const HtmlDocument* page = document_.GetHtmlDocument();
  const LogicalDocument* tree = document_.GetLogicalDocument();
  if (!page || !tree) return nullptr;
  if (HtmlElement* current = page->GetCurrentElement()) return current;
  if (HtmlElement* highlighted = page->GetHighlightedElement()) return highlighted;
  return tree->GetBodyElement();
}

HtmlElement* DocumentSelection::GetHighlightedElement() const {
  const HtmlDocument* page = document_.GetHtmlDocument() ? document_.GetHtmlDocument() : GetActiveHtmlDocument();
  return page ? page->GetHighlightedElement() : nullptr;
}

HtmlElement* DocumentSelection::GetHoverElement() const {
  const HtmlDocument* page = document_.GetHtmlDocument();
  return page ? page->GetHoverElement() : nullptr;
}

void DocumentSelection::SetHoverElement(HtmlElement* element) {
  if (HtmlDocument* page = document_.GetHtmlDocument()) page->SetHoverElement(element);
}

void DocumentSelection::OnElementUnlinked(HtmlElement& element) {
  HtmlDocument* page = document_.GetHtmlDocument();
  if (!page) return;
  const HtmlElement* active = page->GetActiveElement();
  if (active && element.IsAncestorOf(active)) page->SetActiveElement(element.parent());
  if (!document_.IsBeingDeleted()) page->OnElementRemoved(element);
}

void DocumentSelection::ExpandSelection(int unit) {
  if (HtmlDocument* page = document_.GetHtmlDocument()) page->ExpandSelection(unit);
}

bool DocumentSelection::HasSelection() const {
  const HtmlDocument* page = GetActiveHtmlDocument();
  const LogicalDocument* tree = document_.GetLogicalDocument();
  SvgSupport* svg = SvgSupport::TryGet();
  return (page && page->HasSelection()) || (tree && svg && svg->HasSelection(*tree));
}

WideString DocumentSelection::GetSelectedText() const {
  const HtmlDocument* page = GetActiveHtmlDocument();
  if (page && page->HasSelection()) return page->GetSelectedText();
  // Text selected in SVG, which the page's own selection does not cover.
  const LogicalDocument* tree = document_.GetLogicalDocument();
  if (SvgSupport* svg = SvgSupport::TryGet(); tree && svg && svg->HasSelection(*tree))
    return svg->GetSelectedText(*tree);
  return page ? page->GetSelectedText() : WideString();
}

std::optional<Rect> DocumentSelection::GetSelectionBounds() const {
  const HtmlDocument* page = document_.GetHtmlDocument();
  return page ? page->GetSelectionBounds() : std::nullopt;
}

void DocumentSelection::ClearSelection(SelectionClearing clearing) {
  if (HtmlDocument* page = document_.GetHtmlDocument()) page->ClearSelection(clearing);
  for (FramesDocument* frame : document_.GetFrameTree().GetDocuments())
    DocumentContext(frame).rendering->GetSelection().ClearSelection(clearing);
}

bool DocumentSelection::SelectAllOrElement(bool select) {
  HtmlDocument* page = GetActiveHtmlDocument();
  return page && page->SelectAllOrElement(select);
}

bool DocumentSelection::SelectAllInWindow(bool select) {
  bool changed = false;
  std::vector<DocumentRendering*> documents{document_.GetTopFrameDocument()};
  for (size_t i = 0; i < documents.size(); ++i) {
    if (HtmlDocument* page = documents[i]->GetHtmlDocument()) changed |= page->SelectAllOrElement(select);
    for (FramesDocument* frame : documents[i]->GetFrameTree().GetDocuments())
      documents.push_back(DocumentContext(frame).rendering);
  }
  return changed;
}

bool DocumentSelection::FindNextMatch(TextSearchRecord& search) {
  // Every document is asked, so that each marks its own matches; the record says which has the current one.
  HtmlDocument* page = document_.GetHtmlDocument();
  bool found = page && page->FindNextMatch(search);
  for (FramesDocument* frame : document_.GetFrameTree().GetDocuments())
    found |= DocumentContext(frame).rendering->GetSelection().FindNextMatch(search);
  return found;
}

}  // namespace torvi
