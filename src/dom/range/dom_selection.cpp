/*
 * Gives scripts a view of the text selection that the interaction layer holds, and turns script
 * calls into changes of it. No copy of the selection is kept here: reads map the shown anchor and
 * focus to DOM boundary points through Points, and changes go back through SetFromRange. Between
 * the two, methods work on a temporary DomRange with its points in tree order, so whether the
 * focus comes first travels beside it as a separate `backward` flag. Two selection objects for one
 * document therefore show the same state, and a missing interaction layer reads as no selection.
 */
#include "dom/range/dom_selection.h"

#include "document/document_parts.h"
#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_values.h"
#include "dom/range/range_tree.h"
#include "layout/interaction/html_document.h"
#include "layout/selection/text_selection.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

/// The element under which a DOM container's children live in the tree.
HtmlElement* ElementOf(DomNode& node) {
  // Falls back to the child container for a node that has no tree element of its own; the result
  // can still be null, which TextPointOf checks.
  return node.GetTreeElement() ? node.GetTreeElement() : node.GetChildContainer();
}

/// A DOM boundary point as a place of the shown text. Points between elements go into the nearest text.
SelectionPoint TextPointOf(DomNode& container, uint32_t offset) {
  HtmlElement* element = ElementOf(container);
  // Character data passes its offset through unchanged, because it already counts code units. An
  // element without children has no text to move into, so it stands for itself.
  if (!element || RangeIsCharacterData(container) || !element->FirstChildActual())
    return {element, static_cast<int>(offset)};
  HtmlElement* child = element->FirstChildActual();
  // The offset counts children, so the walk stops at the child just after the point. With three
  // children, offset 1 gives the second child; offset 3 runs off the end, and the point then
  // becomes the end of the last child.
  for (uint32_t index = 0; index < offset && child; ++index) child = child->NextSiblingActual();
  const bool after = !child;
  if (after) child = element->LastChildActual();
  // A child that is text, a line break or a leaf is used directly. Only text can take a nonzero
  // offset: a point after a final text "abc" becomes offset 3 in it, while one after a final Br
  // stays at offset 0.
  if (child->IsTextOrGroup() || child->IsMatchingType(ElementType::Br) || !child->FirstChildActual())
    return {child, after && child->IsTextOrGroup() ? static_cast<int>(GetDomTextContent(*child).size()) : 0};
  // The last text inside the child for a point after it, else the first.
  HtmlElement* text = nullptr;
  // NextActual goes on past the child's subtree, so the ancestor test is what ends the walk. For a
  // child holding the texts "ab" and "cde", a point before it stops at "ab" with offset 0, and a
  // point after it runs on to "cde" with offset 3.
  for (HtmlElement* each = child->FirstChildActual(); each && child->IsAncestorOf(each); each = each->NextActual()) {
    if (!each->IsTextOrGroup()) continue;
    text = each;
    if (!after) break;
  }
  // A subtree without text still yields a place, the child itself.
  if (!text) return {child, 0};
  return {text, after ? static_cast<int>(GetDomTextContent(*text).size()) : 0};
}

}  // namespace

DomSelection* DomSelection::Make(DomDocument& document) {
  DomRuntime* runtime = document.GetDomRuntime();
  if (!runtime) return nullptr;
  return Bind(std::unique_ptr<DomSelection>(new DomSelection(document)), *runtime,
              runtime->GetPrototype(DomPrototype::Selection), "Selection");
}

// Looked up on each call and not stored, so a caller sees the current interaction layer. It is
// null while the document has no environment parts, and callers must check for that.
HtmlDocument* DomSelection::Interaction() const {
  const DocumentParts* shown = document_.GetEnvironmentParts();
  return shown ? shown->GetHtmlDocument() : nullptr;
}

// The pair is anchor first, focus second, whichever comes first in the tree; GetRange does the
// ordering. If either point can't be mapped, the whole selection counts as none.
std::optional<std::pair<RangeBoundary, RangeBoundary>> DomSelection::Points() {
  HtmlDocument* interaction = Interaction();
  const TextSelection* selection = interaction ? interaction->GetTextSelection() : nullptr;
  // A collapsed selection is still one: a caret that extend can stretch.
  if (!selection || !selection->anchor().element || !selection->focus().element) return std::nullopt;
  const auto map = [&](SelectionPoint point) -> std::optional<RangeBoundary> {
    HtmlElement* element = point.element;
    while (element && !element->IsActual()) element = element->ParentActual();
    if (!element) return std::nullopt;
    // A piece of a text group counts from the start of the group, which is the text node.
    if (element->IsText() && element->ParentActual() && element->ParentActual()->IsTextOrGroup()) {
      // Adds up the lengths of the pieces before this one. After pieces of 4 and 6 units, offset 3
      // in the third piece becomes 13 in the group.
      for (HtmlElement* before = element->PrevSiblingActual(); before; before = before->PrevSiblingActual())
        point.offset += static_cast<int>(GetDomTextContent(*before).size());
      element = element->ParentActual();
    }
    DomNode* node = nullptr;
    if (IsError(document_.NodeForElement(*element, node))) return std::nullopt;
    // The clamp keeps a negative offset from wrapping to a huge unsigned value.
    if (element->IsTextOrGroup()) return RangeBoundary{node, static_cast<uint32_t>(std::max(point.offset, 0))};
    DomNode* parent = RangeParentOf(*node);
    if (!parent) return std::nullopt;
    // An element that isn't text becomes the place just before it in its parent, so the offset
    // within the element is dropped here.
    return RangeBoundary{parent, RangeIndexOf(*node)};
  };
  const std::optional<RangeBoundary> anchor = map(selection->anchor());
  const std::optional<RangeBoundary> focus = map(selection->focus());
  if (!anchor || !focus) return std::nullopt;
  return std::make_pair(*anchor, *focus);
}

// A null result has two meanings, told apart by `status`: STATUS_OK means there is no selection,
// STATUS_NO_MEMORY that the range could not be made. Callers therefore look at the status before
// the pointer.
DomRange* DomSelection::GetRange(Status& status, bool* backward) {
  status = STATUS_OK;
  if (backward) *backward = false;
  const auto points = Points();
  if (!points) return nullptr;
  DomRange* range = DomRange::Make(document_);
  if (!range) {
    status = STATUS_NO_MEMORY;
    return nullptr;
  }
  auto [start, end] = *points;
  // Only a focus strictly before the anchor counts as backward, so a caret is reported as forward.
  if (RangeComparePoints(end, start) < 0) {
    std::swap(start, end);
    if (backward) *backward = true;
  }
  range->SetStart(start);
  range->SetEnd(end);
  range->Order(true);
  return range;
}

void DomSelection::SetFromRange(const DomRange& range, bool backward) {
  HtmlDocument* interaction = Interaction();
  if (!interaction || !range.start().container || !range.end().container) return;
  // Reflow has to come before the mapping, so that the elements found by TextPointOf belong to the
  // tree as layout leaves it. A failed reflow doesn't stop the selection from being set.
  if (DocumentParts* document = DomEnvironment::DocumentPartsOf(document_)) IgnoreStatus(document->Reflow());
  const SelectionPoint start = TextPointOf(*range.start().container, range.start().offset);
  const SelectionPoint end = TextPointOf(*range.end().container, range.end().offset);
  // SetSelection takes the anchor first. In a backward selection the anchor is the later point, so
  // the range's end goes first.
  if (backward)
    interaction->SetSelection(end, start);
  else
    interaction->SetSelection(start, end);
}

EsGetResult DomSelection::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::AnchorNode:
    case DomAtom::AnchorOffset:
    case DomAtom::FocusNode:
    case DomAtom::FocusOffset:
    case DomAtom::IsCollapsed:
    case DomAtom::RangeCount: break;
    default: return DomObject::GetByAtom(atom, value, access);
  }
  // A null `value` asks only whether the property exists, which is answered without mapping the
  // selection.
  if (!value) return EsGetResult::Found;
  const auto points = Points();
  switch (atom) {
    case DomAtom::AnchorNode: return FoundObject(value, points ? points->first.container->GetEngineObject() : nullptr);
    case DomAtom::AnchorOffset: return FoundNumber(value, points ? points->first.offset : 0);
    case DomAtom::FocusNode: return FoundObject(value, points ? points->second.container->GetEngineObject() : nullptr);
    case DomAtom::FocusOffset: return FoundNumber(value, points ? points->second.offset : 0);
    case DomAtom::IsCollapsed:
      return FoundBool(value, !points || (points->first.container == points->second.container &&
                                          points->first.offset == points->second.offset));
    default: return FoundNumber(value, points ? 1 : 0);
  }
}

// Assignments to these properties are accepted and dropped; they don't reach the selection or the
// base class.
EsPutResult DomSelection::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::AnchorNode:
    case DomAtom::AnchorOffset:
    case DomAtom::FocusNode:
    case DomAtom::FocusOffset:
    case DomAtom::IsCollapsed:
    case DomAtom::RangeCount: return EsPutResult::Done;
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

void DomSelection::GCTrace(EsHeap& heap) {
  // Keeps the document's engine object alive as long as the selection is reachable, since the
  // methods work through `document_`.
  if (document_.GetEngineObject()) heap.Mark(document_.GetEngineObject());
}

// GetRange fails for nothing but memory.
DomResult<DomObject*> DomSelection::getRangeAt(double index) {
  // The index is truncated first, so 0.9 and -0.5 both count as 0. Any other index gives null and
  // not an exception.
  if (std::trunc(index) != 0) return nullptr;
  Status status = STATUS_OK;
  DomRange* range = GetRange(status);
  DOM_RETURN_IF_FAILED(DomOnlyMemory(status, DomPassOver::CannotFail));
  if (!range) {
    // Without a selection, a collapsed range where the frame's current element is.
    range = DomRange::Make(document_);
    if (!range) return DomFailure::NoMemory();
    HtmlDocument* interaction = Interaction();
    DomNode* current = nullptr;
    // If there is no current element, or no node can be had for it, the range stays where Make put
    // it, at the start of the document.
    if (interaction && interaction->GetCurrentElement() &&
        IsOk(document_.NodeForElement(*interaction->GetCurrentElement(), current)) && current) {
      range->SetStart({current, 0});
      range->SetEnd({current, 0});
      range->Order(true);
    }
  }
  return static_cast<DomObject*>(range);
}

namespace {

/// A boundary point that setStart would accept for the selection's document.
std::optional<RangeBoundary> ValidPoint(EsObject& object, double given, DomDocument& document) {
  DomObject* found = DomObject::FromEngineObject(&object);
  DomNode* node = found && found->Is(DomKind::Node) ? static_cast<DomNode*>(found) : nullptr;
  if (!node || !RangeRootOf(*node)) return std::nullopt;
  // A document node is taken as its own owner, so a point directly in the document passes the
  // comparison below.
  DomDocument* owner =
      node->GetNodeType() == DomNodeType::Document ? static_cast<DomDocument*>(node) : node->GetOwnerDocument();
  if (owner != &document) return std::nullopt;
  const double offset = std::trunc(given);
  // An offset equal to the length is valid, as the place after the last child or code unit. In a
  // node of length 3, 3.7 truncates to 3 and passes, while 4 is refused.
  if (offset < 0 || offset > RangeNodeLength(*node)) return std::nullopt;
  return RangeBoundary{node, static_cast<uint32_t>(offset)};
}

}  // namespace

DomResult<void> DomSelection::collapse(EsObject& node, double offset) {
  // A point that setStart refuses leaves the selection as it is, silently.
  const std::optional<RangeBoundary> point = ValidPoint(node, offset, document_);
  if (!point) return {};
  DomRange* range = DomRange::Make(document_);
  if (!range) return DomFailure::NoMemory();
  range->SetStart(*point);
  range->SetEnd(*point);
  range->Order(true);
  SetFromRange(*range);
  return {};
}

DomResult<void> DomSelection::extend(EsObject& node, double offset) {
  Status status = STATUS_OK;
  bool backward = false;
  DomRange* range = GetRange(status, &backward);
  DOM_RETURN_IF_FAILED(DomOnlyMemory(status, DomPassOver::CannotFail));
  const std::optional<RangeBoundary> point = ValidPoint(node, offset, document_);
  // Without a selection there is no anchor to stretch from, so the call does nothing, just as for
  // a refused point.
  if (!range || !point) return {};
  // The focus moves; a focus that passes the anchor collapses the selection onto itself.
  if (backward) {
    // Here the focus is the range's start, so the start moves and wins if the points invert. With
    // the anchor at 5 and the focus at 2, extending to 8 gives 8 to 5, which collapses onto 8.
    range->SetStart(*point);
    range->Order(true);
  } else {
    // The mirror case: with the anchor at 2 and the focus at 5, extending to 1 gives 2 to 1, and
    // preferring the end collapses it onto 1.
    range->SetEnd(*point);
    range->Order(false);
  }
  SetFromRange(*range, backward);
  return {};
}

// Start and end mean tree order, not anchor and focus: collapsing a backward selection to its
// start lands on the old focus.
DomResult<void> DomSelection::CollapseTo(bool end) {
  Status status = STATUS_OK;
  bool backward = false;
  DomRange* range = GetRange(status, &backward);
  DOM_RETURN_IF_FAILED(DomOnlyMemory(status, DomPassOver::CannotFail));
  if (!range) return {};
  const RangeBoundary point = end ? range->end() : range->start();
  range->SetStart(point);
  range->SetEnd(point);
  range->Order(true);
  SetFromRange(*range, backward);
  return {};
}

DomResult<void> DomSelection::collapseToStart() { return CollapseTo(false); }

DomResult<void> DomSelection::collapseToEnd() { return CollapseTo(true); }

DomResult<bool> DomSelection::containsNode() { return false; }

DomResult<void> DomSelection::addRange(DomRange& range) {
  const auto points = Points();
  // The new range takes effect only when there is no selection or just a caret; a selection that
  // spans something is left as it is.
  if (!points || (points->first.container == points->second.container && points->first.offset == points->second.offset))
    SetFromRange(range);
  return {};
}

DomResult<void> DomSelection::removeAllRanges() {
  if (HtmlDocument* interaction = Interaction(); interaction && interaction->GetTextSelection())
    interaction->ClearSelection();
  return {};
}

DomResult<WideString> DomSelection::toString() {
  Status status = STATUS_OK;
  DomRange* range = GetRange(status);
  DOM_RETURN_IF_FAILED(DomOnlyMemory(status, DomPassOver::CannotFail));
  WideString text;
  // No selection gives an empty string and not a failure, while a failure of GetText is passed on
  // to the script.
  if (range) DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(range->GetText(text)));
  return text;
}

// Shared by four entries of the method table, which scripts can call without an error and without
// any effect on the selection.
DomResult<void> DomSelection::ChangeNothing() { return {}; }

DomResult<EsExportedValue> DomWindowGetSelection(DomObject& window) {
  DomEnvironment* environment = window.GetEnvironment();
  if (!environment) return EsExportedValue();
  // The document's object is made on first use, and a page may ask for its selection before it names the document.
  DOM_RETURN_IF_FAILED(DomOnlyMemory(environment->EnsureDocument(), DomPassOver::NothingToDo));
  DomDocument* document = environment->GetDocument();
  if (!document) return EsExportedValue();
  // Each call makes a new object, so scripts can't rely on identity between two results, though
  // both read the same selection.
  DomSelection* selection = DomSelection::Make(*document);
  if (!selection) return DomFailure::NoMemory();
  return EsExportedValue(selection->GetEngineObject());
}

namespace {

// No selection method makes an origin check: window.getSelection made it.
constexpr DomMethod kSelectionMethods[] = {
    DomBind<&DomSelection::getRangeAt, "n-", "n", DomOrigin::Unchecked>("getRangeAt"),
    DomBind<&DomSelection::collapse, "-n-", "on", DomOrigin::Unchecked>("collapse"),
    DomBind<&DomSelection::extend, "-n-", "on", DomOrigin::Unchecked>("extend"),
    DomBind<&DomSelection::containsNode, "-b-", "", DomOrigin::Unchecked>("containsNode"),
    DomBind<&DomSelection::ChangeNothing, "", "", DomOrigin::Unchecked>("selectAllChildren"),
    DomBind<&DomSelection::addRange, "", "o", DomOrigin::Unchecked>("addRange"),
    DomBind<&DomSelection::ChangeNothing, "", "", DomOrigin::Unchecked>("removeRange"),
    DomBind<&DomSelection::removeAllRanges, "", "", DomOrigin::Unchecked>("removeAllRanges"),
    DomBind<&DomSelection::ChangeNothing, "", "", DomOrigin::Unchecked>("deleteFromDocument"),
    DomBind<&DomSelection::ChangeNothing, "b-", "", DomOrigin::Unchecked>("selectionLanguageChange"),
    DomBind<&DomSelection::toString, "", "", DomOrigin::Unchecked>("toString"),
    DomBind<&DomSelection::collapseToStart, "", "", DomOrigin::Unchecked>("collapseToStart"),
    DomBind<&DomSelection::collapseToEnd, "", "", DomOrigin::Unchecked>("collapseToEnd"),
};

}  // namespace

DomPrototypeMethods DomSelectionPrototypeMethods() { return {kSelectionMethods, {}}; }

}  // namespace torvi
