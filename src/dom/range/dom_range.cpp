#include "dom/range/dom_range.h"

#include <cmath>

#include "browsing/frames_document.h"
#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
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

constexpr std::pair<std::string_view, int> kRangeConstants[] = {
    {"START_TO_START", 0},
    {"START_TO_END", 1},
    {"END_TO_END", 2},
    {"END_TO_START", 3},
};
constexpr std::pair<std::string_view, int> kRangeExceptionConstants[] = {
    {"BAD_BOUNDARYPOINTS_ERR", 1},
    {"INVALID_NODE_TYPE_ERR", 2},
};

DomDocument* DocumentOf(DomNode& node) {
  return node.GetNodeType() == DomNodeType::Document ? static_cast<DomDocument*>(&node) : node.GetOwnerDocument();
}

DomRange* RangeOf(const DomCall& call) { return static_cast<DomRange*>(call.This()); }

/// Attributes, entities, documents, fragments and notations have no place among siblings.
bool IsUnplaceable(DomNodeType type) {
  return type == DomNodeType::Attribute || type == DomNodeType::Entity || type == DomNodeType::Document ||
         type == DomNodeType::DocumentFragment || type == DomNodeType::Notation;
}

/// The node argument of a method that has passed the preamble: a Node of the range's document.
std::optional<EsCallResult> CheckNodeArgument(const DomCall& call, DomRange& range, DomNode*& node,
                                              EsExportedValue& result) {
  node = DomNodeArgument(call, 0);
  if (!node) return DomThrowInternal(range, InternalExceptionIndex::WrongArguments, result);
  if (DocumentOf(*node) != range.document()) return DomThrow(range, DomExceptionCode::WrongDocument, result);
  return std::nullopt;
}

}  // namespace

int RangeComparePoints(const RangeBoundary& a, const RangeBoundary& b, DomNode** common) {
  if (common) *common = nullptr;
  if (!a.container || !b.container) return 0;
  if (a.container == b.container) {
    if (common) *common = a.container;
    return a.offset < b.offset ? -1 : a.offset > b.offset ? 1 : 0;
  }
  const std::vector<DomNode*> chain_a = RangeAncestry(*a.container);
  const std::vector<DomNode*> chain_b = RangeAncestry(*b.container);
  if (chain_a.back() != chain_b.back()) return 0;
  // Walk down from the top while the two chains agree; the last shared node holds both.
  size_t ia = chain_a.size() - 1, ib = chain_b.size() - 1;
  while (ia > 0 && ib > 0 && chain_a[ia - 1] == chain_b[ib - 1]) --ia, --ib;
  if (common) *common = chain_a[ia];
  DomNode* child_a = ia > 0 ? chain_a[ia - 1] : nullptr;
  DomNode* child_b = ib > 0 ? chain_b[ib - 1] : nullptr;
  const uint32_t offset_a = child_a ? RangeIndexOf(*child_a) : a.offset;
  const uint32_t offset_b = child_b ? RangeIndexOf(*child_b) : b.offset;
  if (offset_a != offset_b) return offset_a < offset_b ? -1 : 1;
  if (child_a && !child_b) return 1;
  if (child_b && !child_a) return -1;
  return 0;
}

DomRange::DomRange(DomDocument& document) : document_(&document) {
  start_ = end_ = {&document, 0};
  common_ = root_ = &document;
}

DomRange* DomRange::Make(DomDocument& document) {
  DomRuntime* runtime = document.GetDomRuntime();
  if (!runtime) return nullptr;
  DomRange* range = Bind(std::unique_ptr<DomRange>(new DomRange(document)), *runtime,
                         runtime->GetPrototype(DomPrototype::Range), "Range");
  if (range && document.GetEnvironment()) document.GetEnvironment()->GetEvents().AddMutationObserver(*range);
  return range;
}

DomRange::~DomRange() { DomMutationObserver::Unlink(); }

DomNode* DomRange::NodeAfter(const RangeBoundary& point) {
  return point.container ? RangeChildAt(*point.container, point.offset) : nullptr;
}

void DomRange::Order(bool prefer_start) {
  DomNode* common = nullptr;
  const int order = RangeComparePoints(start_, end_, &common);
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
  if (busy_) unexpected_mutation_ = true;
  detached_ = true;
  start_ = end_ = {};
  common_ = root_ = nullptr;
  document_ = nullptr;
  DomMutationObserver::Unlink();
}

std::optional<EsCallResult> DomRange::Preamble(const DomCall& call, EsExportedValue& result) {
  if (busy_) return DomThrowInternal(*this, InternalExceptionIndex::ResourceBusy, result);
  if (detached_) return DomThrow(*this, DomExceptionCode::InvalidState, result);
  if (!CheckRuntimeAccess(*this, call.Caller())) return EsCallResult::Error;
  ClearBusy();
  return std::nullopt;
}

/// The exception answers BAD_BOUNDARYPOINTS_ERR and INVALID_NODE_TYPE_ERR through its prototype, so that a script
/// can compare its code with them.
EsCallResult DomRange::ThrowRangeException(RangeExceptionCode code, EsExportedValue& result) const {
  DomRuntime* runtime = GetDomRuntime();
  if (!runtime) return EsCallResult::NoMemory;
  const int number = static_cast<int>(code);
  const std::string_view name = kRangeExceptionConstants[number - 1].first;
  const WideString message(name.begin(), name.end());
  const Status status = DomMakeException(*runtime, "RangeException", message, number,
                                         runtime->GetPrototype(DomPrototype::RangeException), result);
  return status == STATUS_OK ? EsCallResult::Exception : EsCallResult::NoMemory;
}

EsGetResult DomRange::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::StartContainer:
    case DomAtom::StartOffset:
    case DomAtom::EndContainer:
    case DomAtom::EndOffset:
    case DomAtom::Collapsed:
    case DomAtom::CommonAncestorContainer: break;
    default: return DomObject::GetByAtom(atom, value, access);
  }
  if (detached_) return GetThrowDomException(DomExceptionCode::InvalidState, value);
  switch (atom) {
    case DomAtom::StartContainer: return FoundObject(value, start_.container->GetEngineObject());
    case DomAtom::StartOffset: return FoundNumber(value, start_.offset);
    case DomAtom::EndContainer: return FoundObject(value, end_.container->GetEngineObject());
    case DomAtom::EndOffset: return FoundNumber(value, end_.offset);
    case DomAtom::Collapsed: return FoundBool(value, collapsed());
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
      if (!CheckRuntimeAccess(*this, DomCallerOf(access))) return EsPutResult::SecurityError;
      return PutThrowDomException(detached_ ? DomExceptionCode::InvalidState : DomExceptionCode::NoModificationAllowed,
                                  value);
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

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
  if (!root_->GetChildContainer() || top_of(&element) != top_of(root_->GetChildContainer())) return STATUS_OK;
  DomNode* node = nullptr;
  RETURN_IF_ERROR(root_->NodeForElement(element, node));
  DomNode* parent = RangeParentOf(*node);
  if (!parent) return STATUS_OK;
  if (busy_ && common_ && DomNode::Contains(*common_, *node)) unexpected_mutation_ = true;
  // The index counts the siblings now in place: after the insertion, before the removal.
  const uint32_t index = RangeIndexOf(*node);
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
    common_ = common ? common : start_.container;
  }
  return STATUS_OK;
}

Status DomRange::ElementInserted(HtmlElement& element) { return ChildChanged(element, true); }
Status DomRange::ElementRemovalStarting(HtmlElement& element) { return ChildChanged(element, false); }

// A range whose tree goes has nothing left to stand on, so it ends as detach would end it.
void DomRange::TreeFreed(HtmlElement& top) {
  if (!detached_ && root_ && root_->GetChildContainer() == &top) Reset();
}

Status DomRange::CharacterDataChanged(HtmlElement& element, const DomTextChange& change) {
  if (detached_) return STATUS_OK;
  for (RangeBoundary* point : {&start_, &end_}) {
    if (!point->container || point->container->GetTreeElement() != &element || point->offset <= change.offset) continue;
    size_t offset = point->offset;
    if (change.kind != DomTextChange::Kind::Insert)
      offset = offset < change.offset + change.removed ? change.offset : offset - change.removed;
    if (change.kind != DomTextChange::Kind::Delete) offset += change.inserted;
    point->offset = static_cast<uint32_t>(offset);
  }
  return STATUS_OK;
}

// The script methods.

EsCallResult DomRange::setBoundary(const DomCall& call, EsExportedValue& result, Boundary boundary) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  if (auto done = DomCheckArguments(call, "on", result)) return *done;
  DomRange& range = *RangeOf(call);
  if (auto done = range.Preamble(call, result)) return *done;
  DomNode* node = nullptr;
  if (auto done = CheckNodeArgument(call, range, node, result)) return *done;
  DomNode* root = RangeRootOf(*node);
  if (!root) return range.ThrowRangeException(RangeExceptionCode::BadBoundaryPoints, result);
  const double offset = std::trunc(std::get<double>(call.Argument(1)));
  if (offset < 0 || offset > RangeNodeLength(*node)) return DomThrow(range, DomExceptionCode::IndexSize, result);
  const RangeBoundary point{node, static_cast<uint32_t>(offset)};
  const bool start = boundary == Boundary::Start;
  if (root != range.root_) {
    range.root_ = root;
    range.start_ = range.end_ = point;
  } else if (start) {
    range.start_ = point;
  } else {
    range.end_ = point;
  }
  range.Order(start);
  return DomReturnUndefined(result);
}

EsCallResult DomRange::setRelative(const DomCall& call, EsExportedValue& result, RelativeBoundary where) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  if (auto done = DomCheckArguments(call, "o", result)) return *done;
  DomRange& range = *RangeOf(call);
  if (auto done = range.Preamble(call, result)) return *done;
  DomNode* node = nullptr;
  if (auto done = CheckNodeArgument(call, range, node, result)) return *done;
  const DomNodeType top = RangeAncestry(*node).back()->GetNodeType();
  if (IsUnplaceable(node->GetNodeType()) ||
      (top != DomNodeType::Attribute && top != DomNodeType::Document && top != DomNodeType::DocumentFragment))
    return range.ThrowRangeException(RangeExceptionCode::InvalidNodeType, result);
  DomNode* parent = RangeParentOf(*node);
  DomNode* root = RangeRootOf(*node);
  if (!parent || !root) return range.ThrowRangeException(RangeExceptionCode::BadBoundaryPoints, result);
  const uint32_t index = RangeIndexOf(*node);
  const bool start = where == RelativeBoundary::StartBefore || where == RelativeBoundary::StartAfter;
  const bool before = where == RelativeBoundary::StartBefore || where == RelativeBoundary::EndBefore;
  const RangeBoundary point{parent, before ? index : index + 1};
  if (root != range.root_) {
    range.root_ = root;
    range.start_ = range.end_ = {parent, index};
  }
  (start ? range.start_ : range.end_) = point;
  range.Order(start);
  return DomReturnUndefined(result);
}

EsCallResult DomRange::collapse(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  if (auto done = DomCheckArguments(call, "b", result)) return *done;
  DomRange& range = *RangeOf(call);
  if (auto done = range.Preamble(call, result)) return *done;
  if (std::get<bool>(call.Argument(0))) {
    range.end_ = range.start_;
  } else {
    range.start_ = range.end_;
  }
  range.common_ = range.start_.container;
  return DomReturnUndefined(result);
}

EsCallResult DomRange::selectNode(const DomCall& call, EsExportedValue& result, NodeSelection what) {
  const bool contents = what == NodeSelection::Contents;
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  if (auto done = DomCheckArguments(call, "o", result)) return *done;
  DomRange& range = *RangeOf(call);
  if (auto done = range.Preamble(call, result)) return *done;
  DomNode* node = nullptr;
  if (auto done = CheckNodeArgument(call, range, node, result)) return *done;
  if (!contents && IsUnplaceable(node->GetNodeType()))
    return range.ThrowRangeException(RangeExceptionCode::InvalidNodeType, result);
  DomNode* root = RangeRootOf(*node);
  DomNode* parent = contents ? node : RangeParentOf(*node);
  if (!root || !parent) return range.ThrowRangeException(RangeExceptionCode::BadBoundaryPoints, result);
  range.root_ = root;
  if (contents) {
    range.start_ = {node, 0};
    range.end_ = {node, RangeNodeLength(*node)};
  } else {
    const uint32_t index = RangeIndexOf(*node);
    range.start_ = {parent, index};
    range.end_ = {parent, index + 1};
  }
  range.Order(true);
  return DomReturnUndefined(result);
}

EsCallResult DomRange::compareBoundaryPoints(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  if (auto done = DomCheckArguments(call, "no", result)) return *done;
  DomRange& range = *RangeOf(call);
  if (auto done = range.Preamble(call, result)) return *done;
  DomObject* other = DomObject::FromEngineObject(AsObject(call.Argument(1)));
  if (!other || !other->IsA(kKind)) return DomThrowInternal(range, InternalExceptionIndex::WrongArguments, result);
  auto& source = static_cast<DomRange&>(*other);
  if (source.detached_) return DomThrow(range, DomExceptionCode::InvalidState, result);
  const double how = std::trunc(std::get<double>(call.Argument(0)));
  if (how < 0 || how > 3) return DomThrow(range, DomExceptionCode::NotSupported, result);
  const int which = static_cast<int>(how);
  const RangeBoundary& mine = which == 0 || which == 3 ? range.start_ : range.end_;
  const RangeBoundary& theirs = which == 0 || which == 1 ? source.start_ : source.end_;
  result = static_cast<double>(RangeComparePoints(mine, theirs));
  return EsCallResult::Value;
}

EsCallResult DomRange::cloneRange(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  if (!call.Arguments().empty()) return DomReturnUndefined(result);
  DomRange& range = *RangeOf(call);
  if (range.detached_) return DomThrow(range, DomExceptionCode::InvalidState, result);
  DomRange* copy = Make(*range.document_);
  if (!copy) return EsCallResult::NoMemory;
  copy->start_ = range.start_;
  copy->end_ = range.end_;
  copy->root_ = range.root_;
  copy->Order(true);
  result = copy->GetEngineObject();
  return EsCallResult::Value;
}

Status DomRange::GetText(WideString& text) const {
  text.clear();
  if (!start_.container || !end_.container) return STATUS_OK;
  const RangeBoundary& start = start_;
  const RangeBoundary& end = end_;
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
    if (DomNode* child = RangeChildAt(*node, start.offset)) {
      node = child;
    } else {
      RETURN_IF_ERROR(node->GetNextInOrder(node, true));
    }
  }
  DomNode* stop = RangeIsCharacterData(*end.container) ? nullptr : RangeChildAt(*end.container, end.offset);
  if (!stop && !RangeIsCharacterData(*end.container)) RETURN_IF_ERROR(end.container->GetNextInOrder(stop, true));
  while (node && node != stop) {
    if (RangeIsCharacterData(*node) && node->GetNodeType() != DomNodeType::ProcessingInstruction) {
      WideString data = RangeDataOf(*node);
      if (node == end.container) data.resize(std::min<size_t>(data.size(), end.offset));
      if (cut_start && node == start.container) data.erase(0, std::min<size_t>(data.size(), start.offset));
      text += data;
      if (node == end.container) break;
    }
    RETURN_IF_ERROR(node->GetNextInOrder(node, false));
  }
  return STATUS_OK;
}

EsCallResult DomRange::toString(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  DomRange& range = *RangeOf(call);
  if (range.detached_) return DomThrow(range, DomExceptionCode::InvalidState, result);
  WideString text;
  if (RanOutOfMemory(range.GetText(text))) return EsCallResult::NoMemory;
  result = std::move(text);
  return EsCallResult::Value;
}

EsCallResult DomRange::detach(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  DomRange& range = *RangeOf(call);
  if (auto done = range.Preamble(call, result)) return *done;
  range.Reset();
  return DomReturnUndefined(result);
}

EsCallResult DomRange::intersectsNode(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  if (auto done = DomCheckArguments(call, "o", result)) return *done;
  DomRange& range = *RangeOf(call);
  if (range.detached_) return DomThrow(range, DomExceptionCode::InvalidState, result);
  DomNode* node = DomNodeArgument(call, 0);
  if (!node) return DomThrowInternal(range, InternalExceptionIndex::WrongArguments, result);
  if (DocumentOf(*node) != range.document_) {
    result = false;
    return EsCallResult::Value;
  }
  if (IsUnplaceable(node->GetNodeType())) return range.ThrowRangeException(RangeExceptionCode::InvalidNodeType, result);
  DomNode* parent = RangeParentOf(*node);
  if (!parent || !RangeRootOf(*node)) return range.ThrowRangeException(RangeExceptionCode::BadBoundaryPoints, result);
  const uint32_t index = RangeIndexOf(*node);
  const RangeBoundary node_start{parent, index};
  const RangeBoundary node_end{parent, index + 1};
  const auto within = [&](const RangeBoundary& point) {
    return RangeComparePoints(range.start_, point) <= 0 && RangeComparePoints(range.end_, point) >= 0;
  };
  result = within(node_start) || within(node_end) ||
           (RangeComparePoints(range.start_, node_start) >= 0 && RangeComparePoints(range.end_, node_end) <= 0);
  return EsCallResult::Value;
}

EsCallResult DomRange::comparePoint(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  if (auto done = DomCheckArguments(call, "on", result)) return *done;
  DomRange& range = *RangeOf(call);
  if (range.detached_) return DomThrow(range, DomExceptionCode::InvalidState, result);
  DomNode* node = DomNodeArgument(call, 0);
  if (!node) return DomThrowInternal(range, InternalExceptionIndex::WrongArguments, result);
  const double offset = std::trunc(std::get<double>(call.Argument(1)));
  const RangeBoundary point{node, offset < 0 ? 0u : static_cast<uint32_t>(std::min(offset, 4294967295.0))};
  DomNode* common = nullptr;
  const int from_start = RangeComparePoints(range.start_, point, &common);
  int answer = 0;
  if (!common || from_start > 0) {
    answer = -1;
  } else if (from_start < 0) {
    answer = RangeComparePoints(range.end_, point) < 0 ? 1 : 0;
  }
  result = static_cast<double>(answer);
  return EsCallResult::Value;
}

EsCallResult DomRange::createContextualFragment(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, kKind, result)) return *done;
  if (auto done = DomCheckArguments(call, "s", result)) return *done;
  DomRange& range = *RangeOf(call);
  if (range.detached_ || !range.document_) return DomThrow(range, DomExceptionCode::InvalidState, result);
  const WideString& markup = *AsString(call.Argument(0));
  // The markup is read as if it stood in the nearest element at the start.
  DomNode* context = range.start_.container;
  while (context && context->GetNodeType() != DomNodeType::Element) context = RangeParentOf(*context);
  const HtmlElement* context_element = context ? context->GetTreeElement() : nullptr;
  DomDocument& document = *range.document_;
  DomEnvironment* environment = document.GetEnvironment();
  if (!environment) return EsCallResult::Error;
  DomDocumentFragment* fragment = nullptr;
  if (!document.IsXml()) {
    if (IsError(DomDocumentFragment::Make(document, nullptr, fragment)) || !fragment->GetContainer())
      return EsCallResult::NoMemory;
    DomEnvironmentScope scope(*environment, call.Caller());
    scope.SetOwnerDocument(&document);
    if (ParseFragment(*fragment->GetContainer(), document.GetDocumentContext(), markup, context_element) ==
        STATUS_NO_MEMORY)
      return EsCallResult::NoMemory;
  } else {
    // The elements use the vocabulary tables of the frame's own document, as other parses for scripts do.
    FramesDocument* frames = environment->GetFramesDocument();
    LogicalDocument* logical = frames ? frames->GetLogicalDocument() : nullptr;
    XmlNamespaceChain namespaces;
    if (context_element && RanOutOfMemory(XmlNamespaceDeclarationsOfElement(namespaces, *context_element)))
      return EsCallResult::NoMemory;
    LSParsedText parsed;
    if (logical) parsed = LSParseText(*logical, markup, document.GetUrl(), true, namespaces);
    // Markup that is not well-formed gives an empty fragment.
    std::unique_ptr<HtmlElement> container = parsed.failed || !logical ? nullptr : std::move(parsed.fragment);
    if (IsError(DomDocumentFragment::Make(document, std::move(container), fragment))) return EsCallResult::NoMemory;
  }
  result = fragment->GetEngineObject();
  return EsCallResult::Value;
}

EsCallResult DomCreateRange(const DomCall& call, EsExportedValue& result) {
  if (auto done = DomCheckThis(call, DomKind::Document, result)) return *done;
  if (!DomObject::CheckRuntimeAccess(*call.This(), call.Caller())) return EsCallResult::Error;
  DomRange* range = DomRange::Make(static_cast<DomDocument&>(*call.This()));
  if (!range) return EsCallResult::NoMemory;
  result = range->GetEngineObject();
  return EsCallResult::Value;
}

namespace {

constexpr DomMethod kRangeMethods[] = {
    {DomRange::collapse, "collapse", "b-"},
    {DomRange::compareBoundaryPoints, "compareBoundaryPoints", "n-"},
    {DomRange::cloneRange, "cloneRange", {}},
    {DomRange::toString, "toString", {}},
    {DomRange::detach, "detach", {}},
    {DomRange::intersectsNode, "intersectsNode", "o-"},
    {DomRange::comparePoint, "comparePoint", "on-"},
    {DomRange::createContextualFragment, "createContextualFragment", "s-"},
    {DomRange::insertNode, "insertNode", {}},
    {DomRange::surroundContents, "surroundContents", {}},
};

constexpr DomSelectorMethod kRangeSelectorMethods[] = {
    DomSelect<DomRange::setBoundary>(DomRange::Boundary::Start, "setStart", "-n-"),
    DomSelect<DomRange::setBoundary>(DomRange::Boundary::End, "setEnd", "-n-"),
    DomSelect<DomRange::setRelative>(DomRange::RelativeBoundary::StartBefore, "setStartBefore"),
    DomSelect<DomRange::setRelative>(DomRange::RelativeBoundary::StartAfter, "setStartAfter"),
    DomSelect<DomRange::setRelative>(DomRange::RelativeBoundary::EndBefore, "setEndBefore"),
    DomSelect<DomRange::setRelative>(DomRange::RelativeBoundary::EndAfter, "setEndAfter"),
    DomSelect<DomRange::selectNode>(DomRange::NodeSelection::Node, "selectNode"),
    DomSelect<DomRange::selectNode>(DomRange::NodeSelection::Contents, "selectNodeContents"),
    DomSelect<DomRange::contents>(DomRange::ContentMode::Delete, "deleteContents"),
    DomSelect<DomRange::contents>(DomRange::ContentMode::Extract, "extractContents"),
    DomSelect<DomRange::contents>(DomRange::ContentMode::Clone, "cloneContents"),
};

}  // namespace

DomPrototypeMethods DomRangePrototypeMethods() { return {kRangeMethods, kRangeSelectorMethods}; }

void DomRangeAddConstants(DomPrototype prototype, DomObject& object) {
  if (prototype == DomPrototype::Range)
    for (const auto& [name, value] : kRangeConstants) DomAddIntegerConstant(object, name, value);
  if (prototype == DomPrototype::RangeException)
    for (const auto& [name, value] : kRangeExceptionConstants) DomAddIntegerConstant(object, name, value);
}

}  // namespace torvi
