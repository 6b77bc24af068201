// The selection of a document, and finding text in it.

#include <algorithm>

#include "display/paint_device.h"
#include "document/document_rendering.h"
#include "document/document_view.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "forms/form_values.h"
#include "layout/interaction/html_document.h"
#include "layout/selection/search_matches.h"
#include "layout/selection/text_search_record.h"
#include "layout/selection/text_selection.h"

namespace torvi {
namespace {

// A view that is no longer current, or has no device, is skipped, so callers need not check either
// before asking for a repaint.
void RepaintView(const DocumentView& view) {
  if (view.IsCurrent() && view.GetVisualDevice()) view.GetVisualDevice()->InvalidateAll();
}

// Cheaper than RepaintView while a selection is being dragged: only the part of the range that
// lies in the visible document rectangle is invalidated, and a range without bounds there repaints
// nothing.
void RepaintRange(DocumentParts& document, const DocumentView& view, const TextRange& range) {
  PaintDevice* device = view.IsCurrent() ? view.GetVisualDevice() : nullptr;
  if (!device) return;
  if (const std::optional<Rect> bounds = range.GetBounds(document, device->GetScroller().GetVisibleDocumentRect())) {
    device->Invalidate(*bounds);
  }
}

/// The occurrence that a search from `origin` comes to.
std::optional<size_t> ChooseOccurrence(const std::vector<size_t>& starts, std::optional<size_t> origin,
                                       const TextSearchOptions& options, bool advance) {
  // The binary searches below need `starts` in ascending order. No occurrences means no result,
  // whatever the wrap option says, and that keeps front() and back() valid further down.
  if (starts.empty()) return std::nullopt;
  if (origin) {
    // The bound decides whether an occurrence exactly at the origin counts. With starts 3, 10, 20
    // and origin 10, a forward search gives 20 when advancing (upper_bound) and 10 when not
    // (lower_bound). Backward the bounds swap, because the element before the bound is taken: 3
    // when advancing, 10 when not.
    const auto after = advance == options.forward ? std::ranges::upper_bound(starts, *origin)
                                                  : std::ranges::lower_bound(starts, *origin);
    if (options.forward && after != starts.end()) return *after;
    if (!options.forward && after != starts.begin()) return after[-1];
    // Reached when nothing lies beyond the origin in the search direction. With wrap it goes on to
    // the far end: from 20 in 3, 10, 20, an advancing forward search comes to 3.
    if (!options.wrap) return std::nullopt;
  }
  return options.forward ? starts.front() : starts.back();
}

}  // namespace

// `selection_` can exist and still be empty, as it may after a press that has not been dragged
// yet. Code that needs selected text asks this; code that extends a selection tests the pointer
// alone.
bool HtmlDocument::HasSelection() const { return selection_ && !selection_->IsEmpty(); }

std::optional<std::pair<SelectionPoint, SelectionPoint>> HtmlDocument::GetSelectedRange() const {
  if (!HasSelection()) return std::nullopt;
  return std::pair(selection_->range().start, selection_->range().end);
}

WideString HtmlDocument::GetSelectedText() const {
  if (!HasSelection()) return {};
  return PageText::Copy(parts_, selection_->range());
}

std::optional<Rect> HtmlDocument::GetSelectionBounds() const {
  // The range is measured in document coordinates and then moved back by the scroll position, so
  // the result is relative to the view: a selection at y 500 in a document scrolled to 300 is
  // reported at y 200.
  const std::optional<Rect> bounds = HasSelection() ? selection_->range().GetBounds(parts_) : std::nullopt;
  return bounds ? std::optional(bounds->Offset(-rendering_.GetView().GetScrollPosition())) : std::nullopt;
}

void HtmlDocument::ClearSelection(SelectionClearing clearing) {
  // This has to come before the reset, after which HasSelection() is false and the old selection
  // would stay painted.
  if (HasSelection()) RepaintView(rendering_.GetView());
  selection_.reset();
  if (clearing.drop_search_selection) search_selection_.reset();
  ClearSearchMatches();
  // Runs while the two highlight pointers cleared on the next line are still set.
  RepaintHighlight(false);
  highlighted_area_ = highlight_box_element_ = nullptr;
  // The selection is already gone here, so ClearHighlight is told to leave it alone.
  if (clearing.clear_highlight) ClearHighlight({.clear_selection = false});
}

void HtmlDocument::StartSelectionAtPoint(Point position) {
  // A new press also forgets where the last text search stood, so the next search takes its origin
  // from the new selection or starts from an end of the document.
  ClearSelection({.drop_search_selection = true});
  selection_ = std::make_unique<TextSelection>();
  FollowSelection(selection_->SetAtPoint(parts_, position).found);
}

void HtmlDocument::ExtendSelectionToPoint(Point position) {
  // Tests the pointer and not HasSelection(), since the first move after a press extends a
  // selection that is still empty. Without an earlier StartSelectionAtPoint the move does nothing.
  if (!selection_) return;
  const TextSelection::Step step = selection_->SetAtPoint(parts_, position);
  // Only what this step changed is repainted, not the whole selection.
  RepaintRange(parts_, rendering_.GetView(), step.changed);
  if (HasSelection()) selection_form_element_ = nullptr;
  FollowSelection(step.found);
}

/// The highlight goes where the pointer selects text, to the link around it when there is one; a selection that has
/// become empty takes it away. A point that found no text leaves it.
void HtmlDocument::FollowSelection(HtmlElement* found) {
  if (!found) return;
  if (!HasSelection()) return SetHighlightedElement(nullptr);
  // Saves the walk up to a link when the pointer is still over the highlighted element itself.
  if (found == highlighted_element_) return;
  HtmlElement* link = found->FindLinkAncestor(&parts_);
  SetHighlightedElement(link ? link : found);
}

void HtmlDocument::ExpandSelection(int unit) {
  if (!selection_) return;
  // `unit` carries the numeric value of a SelectionUnit.
  selection_->Expand(parts_, static_cast<SelectionUnit>(unit));
  RepaintView(rendering_.GetView());
}

// Replaces the selection without going through ClearSelection, so the search selection, the
// matches and the highlight stay. FindText depends on that: it sets `search_selection_` just
// before it calls this. The whole view is repainted, which also wipes the selection that was
// replaced.
void HtmlDocument::Select(const TextRange& range) {
  selection_ = std::make_unique<TextSelection>(range);
  RepaintView(rendering_.GetView());
}

void HtmlDocument::SetSelection(const SelectionPoint& anchor, const SelectionPoint& focus) {
  // The old selection goes first, so a call that lacks an element at either end leaves the
  // document with no selection.
  ClearSelection();
  if (!anchor.element || !focus.element) return;
  selection_ = std::make_unique<TextSelection>(TextSelection::FromAnchorToFocus(anchor, focus));
  RepaintView(rendering_.GetView());
}

bool HtmlDocument::SelectAllOrElement(bool select, HtmlElement* element) {
  // Must be read before ClearSelection, which drops both the selection and the matches. When
  // `select` is false, the result tells the caller whether there was anything to clear.
  const bool had_any = HasSelection() || matches_;
  // The highlight survives when a single element is to be selected, and is cleared for the whole
  // document.
  ClearSelection({.clear_highlight = !element, .drop_search_selection = true});
  if (!select) return had_any;
  if (LogicalDocument* tree = rendering_.GetLogicalDocument()) {
    tree->UpdateLayout();
    Select(TextRange::OfContents(element ? *element : *tree->root()));
  }
  return true;
}

/// A match in a link makes that the one that Enter opens, and one in a text field is selected there.
Rect HtmlDocument::RevealMatch(const TextRange& match) {
  HtmlElement& element = *match.start.element;
  FormValue* value = element.GetFormValue();
  // Offsets in the match count within the field's value here, so the field shows the match as its
  // own selection; FindText later collapses it.
  if (value) value->SetSelection(element, {match.start.offset, match.end.offset});
  const std::optional<Rect> rect =
      value ? rendering_.GetLogicalDocument()->GetElementRect(element) : match.GetBounds(parts_);
  if (rect) ScrollToRect(*rect, ScrollAlign::CenterIfHidden, &element);
  // Text is measured again after the scroll, while a field keeps the rectangle taken before it. If
  // there is no rectangle, the caller gets an empty one although the match was found.
  const std::optional<Rect> shown = value ? rect : match.GetBounds(parts_);
  SetHighlightedElement(element.FindLinkAncestor(&parts_));
  return shown.value_or(Rect{});
}

std::optional<Rect> HtmlDocument::FindText(WideView text, const TextSearchOptions& options, bool advance) {
  // Copied before ClearSelection resets `selection_`. A selection the user made since the last
  // search thus becomes the new origin; otherwise the previous match stays the origin.
  if (HasSelection()) search_selection_ = std::make_unique<TextSelection>(*selection_);
  ClearSelection({.clear_highlight = true});
  const PageText page(parts_, PageText::Controls::Include);
  // Without a search selection there is no origin, and ChooseOccurrence takes the first
  // occurrence, or the last one when searching backward.
  const std::optional<size_t> origin =
      search_selection_ ? page.IndexOf(search_selection_->range().start) : std::nullopt;
  const std::optional<size_t> start =
      ChooseOccurrence(FindOccurrences(parts_, page, text, options), origin, options, advance);
  const TextRange match = start ? page.GetRange(*start, *start + text.size()) : TextRange();
  // A text field shows the last match as its selection, which must not stay behind once the search moves on.
  if (HtmlElement* field = search_selection_ ? search_selection_->range().start.element : nullptr;
      field && field != match.start.element && field->GetFormValue()) {
    FormValue& value = *field->GetFormValue();
    // Collapses the field's selection to its end. This comes before the return for a failed
    // search, so a field also loses its marked match when nothing more is found.
    const int end = value.GetSelection(*field).end;
    value.SetSelection(*field, {end, end});
  }
  // `search_selection_` is left as it is, so a later search still starts from the last match.
  if (!start) return std::nullopt;

  search_selection_ = std::make_unique<TextSelection>(match);
  // Only a text element takes a document selection; a match in a form field is selected by
  // RevealMatch through the field's value.
  if (match.start.element->IsText()) Select(match);
  return RevealMatch(match);
}

bool HtmlDocument::FindAllMatches(const TextSearchRecord& search) {
  ClearSearchMatches();
  auto found = std::make_unique<SearchMatches>(parts_, search.GetText(), search.GetOptions());
  // An empty result is not stored, so a set `matches_` means that the search found something.
  // FindNextMatch relies on this when it tests the pointer.
  if (found->size() == 0) return false;
  matches_ = std::move(found);
  RepaintView(rendering_.GetView());
  return true;
}

bool HtmlDocument::FindNextMatch(TextSearchRecord& search) {
  if (!matches_ || search.NeedsRestart()) {
    ClearSelection({.clear_highlight = true, .drop_search_selection = true});
    // ClearSelection has dropped the old matches, so the search runs afresh. If it finds nothing,
    // a search that was tied to this document is released and may go on in another.
    if (!FindAllMatches(search) && search.GetDocument() == &parts_) search.SetDocument(nullptr);
  }
  // A search that currently stands in another document does not step here, even though this
  // document has its matches marked.
  if (!matches_ || (search.GetDocument() && search.GetDocument() != &parts_)) return false;
  const std::optional<TextRange> match = matches_->Step(search.GetOptions().forward);
  RepaintView(rendering_.GetView());
  // The search belongs to the document that holds its current match. When Step comes to no further
  // match, the tie is undone and the false result lets the caller turn to another document.
  search.SetDocument(match ? &parts_ : nullptr);
  if (match) RevealMatch(*match);
  return match.has_value();
}

void HtmlDocument::ClearSearchMatches() {
  // The member is null and the old matches are destroyed before the repaint is requested. Nothing
  // is repainted when there were none.
  if (std::exchange(matches_, nullptr)) RepaintView(rendering_.GetView());
}

}  // namespace torvi
