// Focus, hover and selection, as far as they span a document's frames.

#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "document/frame_tree.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "layout/interaction/html_document.h"
#include "prefs/collections/doc_prefs.h"
#include "svg/svg_engine.h"

namespace torvi {

// Follows active_frame_ from document to document and stops at the first one with no active frame,
// or whose active frame holds no document yet. The result can still be null, because a document
// that shows a frameset has no HtmlDocument, so callers test it before use.
HtmlDocument* FramesDocument::GetActiveHtmlDocument() const {
  const FramesDocument* document = this;
  while (document->active_frame_ && document->active_frame_->GetCurrentDocument()) {
    document = document->active_frame_->GetCurrentDocument();
  }
  return document->GetHtmlDocument();
}

// The current element counts unconditionally. An element that is merely highlighted counts only
// while it has no GetControlDefault().
bool FramesDocument::IsFocusedOrHighlighted(const HtmlElement& element) const {
  return html_document_ && (html_document_->GetCurrentElement() == &element ||
                            (html_document_->GetHighlightedElement() == &element && !element.GetControlDefault()));
}

// The first that exists wins: the current element, the highlighted one, then the body. Without
// both a page and a logical document there is no target.
HtmlElement* FramesDocument::GetFocusTarget() const {
  if (!html_document_ || !logical_document_) return nullptr;
  if (HtmlElement* current = html_document_->GetCurrentElement()) return current;
  if (HtmlElement* highlighted = html_document_->GetHighlightedElement()) return highlighted;
  return logical_document_->GetBodyElement();
}

// Looks into the active frames only when this document has no page of its own. A page that
// highlights nothing gives null and does not start that search.
HtmlElement* FramesDocument::GetHighlightedElement() const {
  const HtmlDocument* page = html_document_ ? html_document_.get() : GetActiveHtmlDocument();
  return page ? page->GetHighlightedElement() : nullptr;
}

HtmlElement* FramesDocument::GetHoverElement() const {
  return html_document_ ? html_document_->GetHoverElement() : nullptr;
}

void FramesDocument::SetHoverElement(HtmlElement* element) {
  if (html_document_) html_document_->SetHoverElement(element);
}

void FramesDocument::OnActiveElementRemoved(HtmlElement& element) {
  const HtmlElement* active = html_document_ ? html_document_->GetActiveElement() : nullptr;
  // Moves the active element out of the subtree that is going away, up to the removed element's
  // parent. html_document_ needs no second test, since active is non-null only if it exists.
  if (active && element.IsAncestorOf(active)) html_document_->SetActiveElement(element.parent());
}

void FramesDocument::OnSelectionElementRemoved(HtmlElement& element) {
  if (html_document_ && !IsBeingDeleted()) html_document_->OnElementRemoved(element);
}

void FramesDocument::OnElementLayoutRemoved(HtmlElement& element) {
  if (html_document_ && !IsBeingDeleted()) html_document_->OnElementLayoutRemoved(element);
}

void FramesDocument::StartTextSelection(Point position) {
  if (DocPrefs::Get().Boolean(DocPref::DisableTextSelect, GetHostName())) {
    // With selecting disabled for this host, a press starts no selection but still clears an old
    // one, from the top document down through its frames.
    if (HasSelection()) GetTopFrameDocument()->ClearSelection({.drop_search_selection = true});
    return;
  }
  const HtmlElement* element = GetHoverElement();
  // The tests below are about elements, so text is judged by its parent: a press on the words of a
  // link is checked as ElementType::A.
  if (element && element->IsText()) element = element->ParentActual();
  if (element && (element->IsUnselectable() || element->IsSvg())) return;
  // A press on something clickable keeps the old selection unless it turns into a drag.
  const bool clickable =
      element && element->IsAnyOf(ElementType::A, ElementType::Img, ElementType::Button, ElementType::Input);
  BeginDrag(position, clickable && HasSelection());
}

void FramesDocument::StartSelectionAtPoint(Point position) {
  if (!html_document_) return;
  // With no active frame here, the walk in GetActiveHtmlDocument stops at this document, so
  // HasSelection and GetSelectedText read the selection started below.
  SetActiveFrame(nullptr, false);
  html_document_->StartSelectionAtPoint(position);
}

void FramesDocument::ExtendSelectionToPoint(Point position) {
  if (html_document_) html_document_->ExtendSelectionToPoint(position);
}

void FramesDocument::ExpandSelection(int unit) {
  if (html_document_) html_document_->ExpandSelection(unit);
}

// The page's selection is looked up in the innermost active document, but an SVG selection only in
// this document's own tree.
bool FramesDocument::HasSelection() const {
  const HtmlDocument* page = GetActiveHtmlDocument();
  return (page && page->HasSelection()) || (logical_document_ && SvgEngine::HasSelection(*logical_document_));
}

WideString FramesDocument::GetSelectedText() const {
  const HtmlDocument* page = GetActiveHtmlDocument();
  if (page && page->HasSelection()) return page->GetSelectedText();
  // Text selected in SVG, which the page's own selection does not cover.
  if (logical_document_ && SvgEngine::HasSelection(*logical_document_))
    return SvgEngine::GetSelectedText(*logical_document_);
  return page ? page->GetSelectedText() : WideString();
}

std::optional<Rect> FramesDocument::GetSelectionBounds() const {
  return html_document_ ? html_document_->GetSelectionBounds() : std::nullopt;
}

// Reaches every frame below this document, active or not, whereas HasSelection looks at the active
// page.
void FramesDocument::ClearSelection(SelectionClearing clearing) {
  if (html_document_) html_document_->ClearSelection(clearing);
  for (FramesDocument* frame : frames_->GetDocuments()) frame->ClearSelection(clearing);
}

bool FramesDocument::SelectAllOrElement(bool select) {
  HtmlDocument* page = GetActiveHtmlDocument();
  return page && page->SelectAllOrElement(select);
}

// Covers the whole window whichever document is asked, level by level: a top document with frames
// A and B, where A holds C, is visited as top, A, B, C. The loop goes by index because push_back
// can reallocate the vector and would invalidate iterators.
bool FramesDocument::SelectAllInWindow(bool select) {
  bool changed = false;
  std::vector<FramesDocument*> documents{GetTopFrameDocument()};
  for (size_t i = 0; i < documents.size(); ++i) {
    if (HtmlDocument* page = documents[i]->GetHtmlDocument()) changed |= page->SelectAllOrElement(select);
    for (FramesDocument* frame : documents[i]->GetFrameTree().GetDocuments()) documents.push_back(frame);
  }
  return changed;
}

bool FramesDocument::FindNextMatch(TextSearchRecord& search) {
  // Every document is asked, so that each marks its own matches; the record says which has the current one.
  bool found = html_document_ && html_document_->FindNextMatch(search);
  // The |= still calls FindNextMatch after a match was found; a short-circuiting || would skip the
  // remaining frames.
  for (FramesDocument* frame : frames_->GetDocuments()) found |= frame->FindNextMatch(search);
  return found;
}

}  // namespace torvi
