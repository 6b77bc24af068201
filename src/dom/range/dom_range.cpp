/*
 * Keeps two boundary points, each a container and an offset, usable while scripts move them and
 * the tree changes. The methods that set points pass Preamble, build the new point, bring both
 * ends into one tree, and call Order, which keeps the start from lying after the end and refreshes
 * the common ancestor. RangeComparePoints underlies that order and the script comparisons. As a
 * mutation observer the range also shifts its points when children or text change. Reset ends it:
 * the points become null, and script methods then answer InvalidState.
 */
#include "dom/range/dom_range.h"

#include <cmath>

#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/xml_logical_tree_walker.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/ls/ls_tree_builder.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_values.h"
#include "dom/range/range_tree.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

// compareBoundaryPoints tests these numbers directly, so a change here needs one there.
constexpr std::pair<std::string_view, int> kRangeConstants[] = {
    {"START_TO_START", 0},
    {"START_TO_END", 1},
    {"END_TO_END", 2},
    {"END_TO_START", 3},
};
// RangeException finds the name of code n at index n - 1, so the entries must stay in order and
// without gaps: code 2 reads index 1, INVALID_NODE_TYPE_ERR.
constexpr std::pair<std::string_view, int> kRangeExceptionConstants[] = {
    {"BAD_BOUNDARYPOINTS_ERR", 1},
    {"INVALID_NODE_TYPE_ERR", 2},
};

// A document counts as its own document, so that a range can stand on the document node itself.
DomDocument* DocumentOf(DomNode& node) {
  return node.GetNodeType() == DomNodeType::Document ? static_cast<DomDocument*>(&node) : node.GetOwnerDocument();
}

/// Attributes, entities, documents, fragments and notations have no place among siblings.
bool IsUnplaceable(DomNodeType type) {
  return type == DomNodeType::Attribute || type == DomNodeType::Entity || type == DomNodeType::Document ||
         type == DomNodeType::DocumentFragment || type == DomNodeType::Notation;
}

/// An object argument as a node: any other object is WRONG_ARGUMENTS_ERR.
DomResult<DomNode*> AsNode(EsObject& object) {
  DomObject* node = DomObject::FromEngineObject(&object);
  // The kind test must come first, since the static_cast below checks nothing.
  if (!node || !node->Is(DomKind::Node)) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  return static_cast<DomNode*>(node);
}

/// The node argument of a method that has passed the preamble: a Node of the range's document.
DomResult<DomNode*> NodeOfDocument(EsObject& object, const DomRange& range) {
  DomResult<DomNode*> node = AsNode(object);
  if (node.ok() && DocumentOf(*node.value()) != range.document()) return DomExceptionCode::WrongDocument;
  return node;
}

}  // namespace

// Gives -1, 0 or 1 as `a` lies before, at or after `b`. Zero also stands for points that cannot be
// compared, because one is empty or they have different tops. `common` tells the cases apart: it
// is null only when there was no comparison.
int RangeComparePoints(const RangeBoundary& a, const RangeBoundary& b, DomNode** common) {
  if (common) *common = nullptr;
  if (!a.container || !b.container) return 0;
  if (a.container == b.container) {
    if (common) *common = a.container;
    return a.offset < b.offset ? -1 : a.offset > b.offset ? 1 : 0;
  }
  // A chain begins with the container itself at index 0 and ends with the top of its tree.
  const std::vector<DomNode*> chain_a = RangeAncestry(*a.container);
  const std::vector<DomNode*> chain_b = RangeAncestry(*b.container);
  if (chain_a.back() != chain_b.back()) return 0;
  // Walk down from the top while the two chains agree; the last shared node holds both.
  size_t ia = chain_a.size() - 1, ib = chain_b.size() - 1;
  while (ia > 0 && ib > 0 && chain_a[ia - 1] == chain_b[ib - 1]) --ia, --ib;
  if (common) *common = chain_a[ia];
  // The child is the branch of the common node that leads to the point. It is null when the common
  // node is the container itself, and then the point's own offset is used.
  DomNode* child_a = ia > 0 ? chain_a[ia - 1] : nullptr;
  DomNode* child_b = ib > 0 ? chain_b[ib - 1] : nullptr;
  const uint32_t offset_a = child_a ? RangeIndexOf(*child_a) : a.offset;
  const uint32_t offset_b = child_b ? RangeIndexOf(*child_b) : b.offset;
  if (offset_a != offset_b) return offset_a < offset_b ? -1 : 1;
  // At equal offsets the deeper point is the later one. With a text as child 2 of P, a point in
  // the text compares as 2 against (P, 2), and lies after it because that point stands before the
  // whole child. Against (P, 3) it is smaller already.
  if (child_a && !child_b) return 1;
  if (child_b && !child_a) return -1;
  return 0;
}

// A new range is collapsed at the very start of the document.
DomRange::DomRange(DomDocument& document) : document_(&document) {
  start_ = end_ = {&document, 0};
  common_ = root_ = &document;
}

DomRange* DomRange::Make(DomDocument& document) {
  DomRuntime* runtime = document.GetDomRuntime();
  // Null stands for a missing runtime as well as for a failed binding.
  if (!runtime) return nullptr;
  DomRange* range = Bind(std::unique_ptr<DomRange>(new DomRange(document)), *runtime,
                         runtime->GetPrototype(DomPrototype::Range), "Range");
  // Without an environment the range is still made, but it is not registered and hears of no
  // changes.
  if (range && document.GetEnvironment()) document.GetEnvironment()->GetEvents().AddMutationObserver(*range);
  return range;
}

// The list of observers must not keep a pointer to a freed range.
DomRange::~DomRange() { DomMutationObserver::Unlink(); }

DomNode* DomRange::NodeAfter(const RangeBoundary& point) {
  return point.container ? RangeChildAt(*point.container, point.offset) : nullptr;
}

// Restores the order after a change, letting the boundary named by `prefer_start` win. If the
// start is set to 7 while the end is at 4 in the same node, both become 7; if the end was set to 4
// while the start was at 7, both become 4.
void DomRange::Order(bool prefer_start) {
  DomNode* common = nullptr;
  const int order = RangeComparePoints(start_, end_, &common);
  // Stored before the early return, so that points already in order get a fresh common ancestor
  // too. It is null when they share no tree.
  common_ = common;
  if (order <= 0) return;
  if (prefer_start) {
    end_ = start_;
  } else {
    start_ = end_;
  }
  common_ = start_.container;
}

void DomRange::Reset() {
  // Records that the points vanished while an operation was working with the range.
  if (busy_) unexpected_mutation_ = true;
  detached_ = true;
  start_ = end_ = {};
  common_ = root_ = nullptr;
  document_ = nullptr;
  // From here on the range hears of no more changes.
  DomMutationObserver::Unlink();
}

// The entry check of the methods that change the range, and of compareBoundaryPoints. It must run
// before arguments are looked at, so that a busy, detached or inaccessible range is reported ahead
// of a bad argument.
DomResult<void> DomRange::Preamble(const DomCall& call) {
  if (busy_) return DomFailure::Internal(InternalExceptionIndex::ResourceBusy);
  if (detached_) return DomExceptionCode::InvalidState;
  if (!CheckRuntimeAccess(*this, call.Caller())) return DomFailure::Failed();
  // Reached only when no operation is busy, so a refused call leaves the running one's state
  // untouched.
  ClearBusy();
  return {};
}

/// The exception answers BAD_BOUNDARYPOINTS_ERR and INVALID_NODE_TYPE_ERR through its prototype, so that a script
/// can compare its code with them.
DomFailure DomRange::RangeException(RangeExceptionCode code) const {
  DomRuntime* runtime = GetDomRuntime();
  if (!runtime) return DomFailure::NoMemory();
  const int number = static_cast<int>(code);
  // The codes start at 1 and the table at 0.
  const std::string_view name = kRangeExceptionConstants[number - 1].first;
  const WideString message(name.begin(), name.end());
  EsExportedValue exception;
  const Status status = DomMakeException(*runtime, "RangeException", message, number,
                                         runtime->GetPrototype(DomPrototype::RangeException), exception);
  if (status != STATUS_OK) return DomFailure::NoMemory();
  return DomFailure::FromAnswer(EsCallResult::Exception, std::move(exception));
}

EsGetResult DomRange::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::StartContainer:
    case DomAtom::StartOffset:
    case DomAtom::EndContainer:
    case DomAtom::EndOffset:
    case DomAtom::Collapsed:
    // Only these six names belong to the range. Any other goes to the base class, even on a
    // detached range.
    case DomAtom::CommonAncestorContainer: break;
    default: return DomObject::GetByAtom(atom, value, access);
  }
  // Reset leaves the containers null, so the dereferences below depend on this test.
  if (detached_) return GetThrowDomException(DomExceptionCode::InvalidState, value);
  switch (atom) {
    case DomAtom::StartContainer: return FoundObject(value, start_.container->GetEngineObject());
    case DomAtom::StartOffset: return FoundNumber(value, start_.offset);
    case DomAtom::EndContainer: return FoundObject(value, end_.container->GetEngineObject());
    case DomAtom::EndOffset: return FoundNumber(value, end_.offset);
    case DomAtom::Collapsed: return FoundBool(value, collapsed());
    // The one name left is the common ancestor, which can be null.
    default: return FoundObject(value, common_ ? common_->GetEngineObject() : nullptr);
  }
}

EsPutResult DomRange::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::StartContainer:
    case DomAtom::StartOffset:
    case DomAtom::EndContainer:
    case DomAtom::EndOffset:
    case DomAtom::Collapsed:
    case DomAtom::CommonAncestorContainer:
      // Access is tested first, so that a caller without it does not learn whether the range is
      // detached. With access the write still fails, since all six are read-only.
      if (!CheckRuntimeAccess(*this, DomCallerOf(access))) return EsPutResult::SecurityError;
      return PutThrowDomException(detached_ ? DomExceptionCode::InvalidState : DomExceptionCode::NoModificationAllowed,
                                  value);
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

// The range holds plain pointers, so marking is what keeps its nodes alive when no script refers
// to them. Nodes without an engine object are passed over.
void DomRange::GCTrace(EsHeap& heap) {
  for (DomNode* node : {start_.container, end_.container, common_, root_, static_cast<DomNode*>(document_)})
    if (node && node->GetEngineObject()) heap.Mark(node->GetEngineObject());
}

// Following the tree.

Status DomRange::ChildChanged(HtmlElement& element, bool inserted) {
  if (detached_ || !document_ || !root_) return STATUS_OK;
  // Only changes of the range's own tree concern it; the node objects of others would get the wrong owner.
  const auto top_of = [](const HtmlElement* each) {
    while (each && each->ParentActual()) each = each->ParentActual();
    return each;
  };
  // Two elements belong to the same tree when climbing their parents ends at the same element. A
  // root without a child container has no such tree to compare.
  if (!root_->GetChildContainer() || top_of(&element) != top_of(root_->GetChildContainer())) return STATUS_OK;
  DomNode* node = nullptr;
  RETURN_IF_ERROR(root_->NodeForElement(element, node));
  DomNode* parent = RangeParentOf(*node);
  if (!parent) return STATUS_OK;
  // Only a change below the common ancestor disturbs an operation under way.
  if (busy_ && common_ && DomNode::Contains(*common_, *node)) unexpected_mutation_ = true;
  // The index counts the siblings now in place: after the insertion, before the removal.
  const uint32_t index = RangeIndexOf(*node);
  // With a point at offset 3 of the parent, an insertion at index 1 makes it 4 and a removal at
  // index 1 makes it 2, while a change at index 3 leaves it alone. A point inside the changed node
  // itself is moved out, to the node's place in its parent.
  for (RangeBoundary* point : {&start_, &end_}) {
    if (point->container == parent && index < point->offset) {
      point->offset = inserted ? point->offset + 1 : point->offset - 1;
    } else if (DomNode::Contains(*node, *point->container)) {
      *point = {parent, index};
    }
  }
  if (!inserted) {
    // The removed node is still in place, so the points that moved to its parent order as they will.
    DomNode* common = nullptr;
    RangeComparePoints(start_, end_, &common);
    // Falls back to the start's container, so that a range that is not detached keeps a common
    // ancestor.
    common_ = common ? common : start_.container;
  }
  return STATUS_OK;
}

Status DomRange::ElementInserted(HtmlElement& element) { return ChildChanged(element, true); }
Status DomRange::ElementRemovalStarting(HtmlElement& element) { return ChildChanged(element, false); }

// A range whose tree goes has nothing left to stand on, so it ends as detach would end it.
void DomRange::TreeFreed(HtmlElement& top) {
  // Other trees may go without effect; only the one whose top carries the range's root ends it.
  if (!detached_ && root_ && root_->GetChildContainer() == &top) Reset();
}

// Shifts the points that stand in the changed text. A point at or before the place of the change
// stays, so text inserted exactly at a point lands after it.
Status DomRange::CharacterDataChanged(HtmlElement& element, const DomTextChange& change) {
  if (detached_) return STATUS_OK;
  for (RangeBoundary* point : {&start_, &end_}) {
    if (!point->container || point->container->GetTreeElement() != &element || point->offset <= change.offset) continue;
    size_t offset = point->offset;
    // Deleting 3 units at 2 takes a point at 4, inside the cut, back to 2, and a point at 7 to 4.
    if (change.kind != DomTextChange::Kind::Insert)
      offset = offset < change.offset + change.removed ? change.offset : offset - change.removed;
    // Inserting 3 units at 2 takes a point at 7 to 10.
    if (change.kind != DomTextChange::Kind::Delete) offset += change.inserted;
    point->offset = static_cast<uint32_t>(offset);
  }
  return STATUS_OK;
}

// The script methods.

DomResult<void> DomRange::SetBoundary(const DomCall& call, EsObject& object, double given, Boundary boundary) {
  DOM_RETURN_IF_FAILED(Preamble(call));
  DomResult<DomNode*> node = NodeOfDocument(object, *this);
  if (!node.ok()) return node.failure();
  DomNode* root = RangeRootOf(*node.value());
  if (!root) return RangeException(RangeExceptionCode::BadBoundaryPoints);
  // The fraction goes before the test, so -0.5 counts as 0. An offset equal to the node's length
  // is valid and means its end.
  const double offset = std::trunc(given);
  if (offset < 0 || offset > RangeNodeLength(*node.value())) return DomExceptionCode::IndexSize;
  const RangeBoundary point{node.value(), static_cast<uint32_t>(offset)};
  const bool start = boundary == Boundary::Start;
  // A range cannot span two trees, so a point in another tree takes both ends with it.
  if (root != root_) {
    root_ = root;
    start_ = end_ = point;
  } else if (start) {
    start_ = point;
  } else {
    end_ = point;
  }
  // The boundary just set stays where the script put it, and the other one yields if they crossed.
  Order(start);
  return {};
}

DomResult<void> DomRange::setStart(const DomCall& call, EsObject& node, double offset) {
  return SetBoundary(call, node, offset, Boundary::Start);
}

DomResult<void> DomRange::setEnd(const DomCall& call, EsObject& node, double offset) {
  return SetBoundary(call, node, offset, Boundary::End);
}

// Sets one boundary beside a node, so the container is the node's parent and the offset comes from
// its index.
DomResult<void> DomRange::SetRelative(const DomCall& call, EsObject& object, RelativeBoundary where) {
  DOM_RETURN_IF_FAILED(Preamble(call));
  DomResult<DomNode*> found = NodeOfDocument(object, *this);
  if (!found.ok()) return found.failure();
  DomNode& node = *found.value();
  // The node must be placeable itself and its tree must end in an attribute, a document or a
  // fragment. A loose subtree is refused with INVALID_NODE_TYPE_ERR.
  const DomNodeType top = RangeAncestry(node).back()->GetNodeType();
  if (IsUnplaceable(node.GetNodeType()) ||
      (top != DomNodeType::Attribute && top != DomNodeType::Document && top != DomNodeType::DocumentFragment))
    return RangeException(RangeExceptionCode::InvalidNodeType);
  DomNode* parent = RangeParentOf(node);
  DomNode* root = RangeRootOf(node);
  if (!parent || !root) return RangeException(RangeExceptionCode::BadBoundaryPoints);
  const uint32_t index = RangeIndexOf(node);
  const bool start = where == RelativeBoundary::StartBefore || where == RelativeBoundary::StartAfter;
  const bool before = where == RelativeBoundary::StartBefore || where == RelativeBoundary::EndBefore;
  // For the child at index 2, before it is offset 2 and after it is offset 3.
  const RangeBoundary point{parent, before ? index : index + 1};
  if (root != root_) {
    root_ = root;
    start_ = end_ = {parent, index};
  }
  (start ? start_ : end_) = point;
  Order(start);
  return {};
}

DomResult<void> DomRange::setStartBefore(const DomCall& call, EsObject& node) {
  return SetRelative(call, node, RelativeBoundary::StartBefore);
}

DomResult<void> DomRange::setStartAfter(const DomCall& call, EsObject& node) {
  return SetRelative(call, node, RelativeBoundary::StartAfter);
}

DomResult<void> DomRange::setEndBefore(const DomCall& call, EsObject& node) {
  return SetRelative(call, node, RelativeBoundary::EndBefore);
}

DomResult<void> DomRange::setEndAfter(const DomCall& call, EsObject& node) {
  return SetRelative(call, node, RelativeBoundary::EndAfter);
}

DomResult<void> DomRange::collapse(const DomCall& call, bool to_start) {
  DOM_RETURN_IF_FAILED(Preamble(call));
  if (to_start) {
    end_ = start_;
  } else {
    start_ = end_;
  }
  // Both points now share one container, so no comparison is needed.
  common_ = start_.container;
  return {};
}

// With `contents` the node is itself the container and needs no place among siblings, so a
// document or fragment is accepted there, while selecting the node as a whole refuses it.
DomResult<void> DomRange::Select(const DomCall& call, EsObject& object, bool contents) {
  DOM_RETURN_IF_FAILED(Preamble(call));
  DomResult<DomNode*> found = NodeOfDocument(object, *this);
  if (!found.ok()) return found.failure();
  DomNode& node = *found.value();
  if (!contents && IsUnplaceable(node.GetNodeType())) return RangeException(RangeExceptionCode::InvalidNodeType);
  DomNode* root = RangeRootOf(node);
  DomNode* parent = contents ? &node : RangeParentOf(node);
  if (!root || !parent) return RangeException(RangeExceptionCode::BadBoundaryPoints);
  // Both points are set anew below, so the old tree needs no care.
  root_ = root;
  if (contents) {
    start_ = {&node, 0};
    end_ = {&node, RangeNodeLength(node)};
  } else {
    // The child at index 2 is held between offsets 2 and 3 of its parent.
    const uint32_t index = RangeIndexOf(node);
    start_ = {parent, index};
    end_ = {parent, index + 1};
  }
  // The points are in order already; the call is needed for the common ancestor.
  Order(true);
  return {};
}

DomResult<void> DomRange::selectNode(const DomCall& call, EsObject& node) { return Select(call, node, false); }

DomResult<void> DomRange::selectNodeContents(const DomCall& call, EsObject& node) { return Select(call, node, true); }

DomResult<double> DomRange::compareBoundaryPoints(const DomCall& call, double given, EsObject& source_range) {
  DOM_RETURN_IF_FAILED(Preamble(call));
  DomObject* other = DomObject::FromEngineObject(&source_range);
  if (!other || !other->IsA(kKind)) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  auto& source = static_cast<DomRange&>(*other);
  // A detached source has no points left to compare.
  if (source.detached_) return DomExceptionCode::InvalidState;
  const double how = std::trunc(given);
  if (how < 0 || how > 3) return DomExceptionCode::NotSupported;
  const int which = static_cast<int>(how);
  // In the constant's name the first word picks the source's point and the second this range's:
  // START_TO_END, 1, compares this range's end with the source's start.
  const RangeBoundary& mine = which == 0 || which == 3 ? start_ : end_;
  const RangeBoundary& theirs = which == 0 || which == 1 ? source.start_ : source.end_;
  return static_cast<double>(RangeComparePoints(mine, theirs));
}

DomResult<DomObject*> DomRange::cloneRange() {
  if (detached_) return DomExceptionCode::InvalidState;
  // Make registers the copy as an observer of its own, so it follows the tree independently of
  // this range.
  DomRange* copy = Make(*document_);
  if (!copy) return DomFailure::NoMemory();
  copy->start_ = start_;
  copy->end_ = end_;
  // Make set the root to the document, which would be wrong for a range inside a fragment.
  copy->root_ = root_;
  copy->Order(true);
  return static_cast<DomObject*>(copy);
}

Status DomRange::GetText(WideString& text) const {
  text.clear();
  if (!start_.container || !end_.container) return STATUS_OK;
  const RangeBoundary& start = start_;
  const RangeBoundary& end = end_;
  // Within one node the walk is not needed: "hello" from 1 to 3 gives "el".
  if (start.container == end.container && RangeIsCharacterData(*start.container)) {
    const WideString data = RangeDataOf(*start.container);
    if (end.offset > start.offset && start.offset < data.size())
      text = data.substr(start.offset, end.offset - start.offset);
    return STATUS_OK;
  }
  // Every character-data node from the start point to the end point, in document order.
  DomNode* node = start.container;
  const bool cut_start = RangeIsCharacterData(*node);
  if (!cut_start) {
    // Starts at the child after the point. When the point lies behind the last child, the walk
    // goes on with what follows the container instead.
    if (DomNode* child = RangeChildAt(*node, start.offset)) {
      node = child;
    } else {
      RETURN_IF_ERROR(node->GetNextInOrder(node, true));
    }
  }
  DomNode* stop = RangeIsCharacterData(*end.container) ? nullptr : RangeChildAt(*end.container, end.offset);
  // `stop` is the first node beyond the end point. It stays null when nothing follows, and the
  // walk then runs out by itself.
  if (!stop && !RangeIsCharacterData(*end.container)) RETURN_IF_ERROR(end.container->GetNextInOrder(stop, true));
  while (node && node != stop) {
    if (RangeIsCharacterData(*node) && node->GetNodeType() != DomNodeType::ProcessingInstruction) {
      WideString data = RangeDataOf(*node);
      // The minimum keeps resize from lengthening data that is shorter than the offset.
      if (node == end.container) data.resize(std::min<size_t>(data.size(), end.offset));
      if (cut_start && node == start.container) data.erase(0, std::min<size_t>(data.size(), start.offset));
      text += data;
      if (node == end.container) break;
    }
    RETURN_IF_ERROR(node->GetNextInOrder(node, false));
  }
  return STATUS_OK;
}

DomResult<WideString> DomRange::toString() {
  if (detached_) return DomExceptionCode::InvalidState;
  WideString text;
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(GetText(text)));
  return text;
}

DomResult<void> DomRange::detach(const DomCall& call) {
  // A second detach fails here with InvalidState.
  DOM_RETURN_IF_FAILED(Preamble(call));
  Reset();
  return {};
}

DomResult<bool> DomRange::intersectsNode(EsObject& object) {
  if (detached_) return DomExceptionCode::InvalidState;
  DomResult<DomNode*> found = AsNode(object);
  if (!found.ok()) return found.failure();
  DomNode& node = *found.value();
  // A node of another document is simply not met, where the methods that set points raise
  // WrongDocument.
  if (DocumentOf(node) != document_) return false;
  if (IsUnplaceable(node.GetNodeType())) return RangeException(RangeExceptionCode::InvalidNodeType);
  DomNode* parent = RangeParentOf(node);
  if (!parent || !RangeRootOf(node)) return RangeException(RangeExceptionCode::BadBoundaryPoints);
  // The node is treated as a small range of its own, from just before it to just after it.
  const uint32_t index = RangeIndexOf(node);
  const RangeBoundary node_start{parent, index};
  const RangeBoundary node_end{parent, index + 1};
  const auto within = [&](const RangeBoundary& point) {
    return RangeComparePoints(start_, point) <= 0 && RangeComparePoints(end_, point) >= 0;
  };
  // The last case is a node that surrounds the whole range, so that neither of its ends lies
  // within.
  return within(node_start) || within(node_end) ||
         (RangeComparePoints(start_, node_start) >= 0 && RangeComparePoints(end_, node_end) <= 0);
}

DomResult<double> DomRange::comparePoint(EsObject& object, double given) {
  if (detached_) return DomExceptionCode::InvalidState;
  DomResult<DomNode*> node = AsNode(object);
  if (!node.ok()) return node.failure();
  const double offset = std::trunc(given);
  // Negative offsets become 0, and large ones are limited to the greatest uint32_t, because a
  // double beyond it has no defined conversion.
  const RangeBoundary point{node.value(), offset < 0 ? 0u : static_cast<uint32_t>(std::min(offset, 4294967295.0))};
  DomNode* common = nullptr;
  const int from_start = RangeComparePoints(start_, point, &common);
  // Points without a shared tree compare as 0, which would read as "inside", so the missing common
  // node is tested and answers -1.
  if (!common || from_start > 0) return -1.0;
  if (from_start < 0) return RangeComparePoints(end_, point) < 0 ? 1.0 : 0.0;
  return 0.0;
}

DomResult<DomObject*> DomRange::createContextualFragment(const DomCall& call, WideView markup) {
  if (detached_ || !document_) return DomExceptionCode::InvalidState;
  // The markup is read as if it stood in the nearest element at the start.
  DomNode* context = start_.container;
  while (context && context->GetNodeType() != DomNodeType::Element) context = RangeParentOf(*context);
  // Stays null when no element encloses the start, and the markup is then read without a context.
  const HtmlElement* context_element = context ? context->GetTreeElement() : nullptr;
  DomDocument& document = *document_;
  DomEnvironment* environment = document.GetEnvironment();
  if (!environment) return DomFailure::Failed();
  DomDocumentFragment* fragment = nullptr;
  if (!document.IsXml()) {
    // The fragment is made first, since the parser writes straight into its container.
    DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(DomDocumentFragment::Make(document, nullptr, fragment)));
    if (!fragment->GetContainer()) return DomFailure::NoMemory();
    // The scope lasts to the end of this block and so covers the whole parse.
    DomEnvironmentScope scope(*environment, call.Caller());
    scope.SetOwnerDocument(&document);
    // The document's parser never stands in a new fragment, so only memory can stop the parse.
    DOM_RETURN_IF_FAILED(
        DomOnlyMemory(ParseFragment(*fragment->GetContainer(), document.GetDocumentContext(), markup, context_element),
                      DomPassOver::CannotFail));
  } else {
    // The elements use the vocabulary tables of the frame's own document, as other parses for scripts do.
    LogicalDocument* logical = environment->GetLogicalDocument();
    // Gathers the namespace declarations of the context element, so that the markup can use
    // prefixes declared there.
    XmlNamespaceChain namespaces;
    if (context_element)
      DOM_RETURN_IF_FAILED(
          DomOnlyMemory(XmlNamespaceDeclarationsOfElement(namespaces, *context_element), DomPassOver::Refinement));
    LSParsedText parsed;
    if (logical) parsed = LSParseText(*logical, markup, document.GetUrl(), true, namespaces);
    // Markup that is not well-formed gives an empty fragment.
    std::unique_ptr<HtmlElement> container = parsed.failed || !logical ? nullptr : std::move(parsed.fragment);
    DOM_RETURN_IF_FAILED(
        DomResult<void>::FromStatus(DomDocumentFragment::Make(document, std::move(container), fragment)));
  }
  return static_cast<DomObject*>(fragment);
}

DomResult<DomObject*> DomCreateRange(DomDocument& document) {
  DomRange* range = DomRange::Make(document);
  // A document without a runtime is reported as lack of memory too, since Make answers null for
  // both.
  if (!range) return DomFailure::NoMemory();
  return static_cast<DomObject*>(range);
}

// Prototypes other than these two are left unchanged.
void DomRangeAddConstants(DomPrototype prototype, DomObject& object) {
  if (prototype == DomPrototype::Range)
    for (const auto& [name, value] : kRangeConstants) DomAddIntegerConstant(object, name, value);
  if (prototype == DomPrototype::RangeException)
    for (const auto& [name, value] : kRangeExceptionConstants) DomAddIntegerConstant(object, name, value);
}

}  // namespace torvi
