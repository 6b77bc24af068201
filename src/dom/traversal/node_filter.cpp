/*
 * Starts script filters, turns their answers into verdicts and builds the traversal objects with
 * their method tables. A filter call only starts here: NodeFilterCall stores the answer later,
 * while the move suspends on a TraversalPendingState that remembers earlier verdicts. On the
 * restart Resume moves the answer into that state, and the walk runs again from its start, with
 * Judge taking known verdicts from the state. Finish turns the end of a walk into a result or
 * another suspension. Resume therefore has to come before Judge, and Finish last.
 */
#include <cmath>

#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_values.h"
#include "dom/threads/es_async_interface.h"
#include "dom/traversal/dom_traversal.h"
#include "dom/traversal/traversal_internal.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

// The FILTER_ values equal the first three NodeFilterVerdict numbers, which lets Resume cast an
// answer straight to a verdict. A single SHOW_ mask is the bit that Shows tests for a node type:
// type 8 uses bit 7, which is 128, SHOW_COMMENT.
constexpr std::pair<std::string_view, double> kNodeFilterConstants[] = {
    {"FILTER_ACCEPT", 1},
    {"FILTER_REJECT", 2},
    {"FILTER_SKIP", 3},
    {"SHOW_ALL", 4294967295.0},
    {"SHOW_ELEMENT", 1},
    {"SHOW_ATTRIBUTE", 2},
    {"SHOW_TEXT", 4},
    {"SHOW_CDATA_SECTION", 8},
    {"SHOW_ENTITY_REFERENCE", 16},
    {"SHOW_ENTITY", 32},
    {"SHOW_PROCESSING_INSTRUCTION", 64},
    {"SHOW_COMMENT", 128},
    {"SHOW_DOCUMENT", 256},
    {"SHOW_DOCUMENT_TYPE", 512},
    {"SHOW_DOCUMENT_FRAGMENT", 1024},
    {"SHOW_NOTATION", 2048},
};

/// The script's whatToShow as an unsigned 32-bit number, by the usual modulo conversion.
uint32_t MaskArgument(double number) {
  // NaN and the infinities have no remainder to convert, so they become an empty mask, under which
  // Shows hides all nodes.
  if (!std::isfinite(number)) return 0;
  // fmod keeps the sign of its first operand, so a negative remainder is lifted by 2^32 before the
  // cast, which would be undefined for a negative result. For example, -1 becomes 4294967295, the
  // same as SHOW_ALL, and 4294967297 becomes 1.
  const double modulo = std::fmod(std::trunc(number), 4294967296.0);
  return static_cast<uint32_t>(modulo < 0 ? modulo + 4294967296.0 : modulo);
}

}  // namespace

NodeFilterCall* NodeFilterCall::Make(DomRuntime& runtime) {
  return BindPlain(std::unique_ptr<NodeFilterCall>(new NodeFilterCall()), runtime);
}

// A thrown object is held only by this call between the end of the filter's thread and the
// restart, so it is marked here for Resume to pass on.
void NodeFilterCall::GCTrace(EsHeap& heap) {
  if (EsObject* const* thrown = std::get_if<EsObject*>(&exception_)) heap.Mark(*thrown);
}

// Stores the answer for Resume to read. The verdict starts as kNoAnswer, and only a thrown value
// or exactly 1, 2 or 3 held as a double replaces it; 2.5, a boolean or a string leaves it alone,
// and the move then ends with undefined.
Status NodeFilterCall::HandleResult(Source, Outcome outcome, const EsExportedValue& value) {
  if (outcome == Outcome::FailedWithValue) {
    verdict_ = kThrew;
    exception_ = value;
    return STATUS_OK;
  }
  const double* number = std::get_if<double>(&value);
  if (outcome == Outcome::Finished && number && (*number == 1 || *number == 2 || *number == 3))
    verdict_ = static_cast<int>(*number);
  return STATUS_OK;
}

// Node type n is tested at bit n - 1: type 3 gives 1 << 2, which is 4, SHOW_TEXT. The range check
// has to come before the shift, as type 0 would wrap to a huge shift count.
bool NodeFilterRunner::Shows(const DomNode& node) const {
  const unsigned type = static_cast<unsigned>(node.GetNodeType());
  return type >= 1 && type <= 12 && (what_to_show & (1u << (type - 1))) != 0;
}

// Tests the mask before the filter, so a hidden node costs no script call. A hidden node gives
// Skip, not Reject, so the tree walker still enters its children. With a filter, the best outcome
// here is CallStarted; the real verdict arrives through `asking` after this method has returned.
NodeFilterVerdict NodeFilterRunner::Accept(DomNode& node, const DomCall& call, NodeFilterCall*& started) {
  started = nullptr;
  if (!Shows(node)) return NodeFilterVerdict::Skip;
  if (!filter) return NodeFilterVerdict::Accept;
  DomRuntime* runtime = root ? root->GetDomRuntime() : nullptr;
  DomEnvironment* environment = root ? root->GetEnvironment() : nullptr;
  if (!runtime || !environment) return NodeFilterVerdict::NoAnswer;
  NodeFilterCall* asking = NodeFilterCall::Make(*runtime);
  if (!asking) return NodeFilterVerdict::NoMemory;
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  const EsExportedValue argument = node.GetEngineObject();
  EsAsyncInterface& scripts = environment->GetAsyncInterface();
  scripts.SetWantExceptions();
  // A function object is called itself, while another kind of object is asked through its
  // acceptNode method. Both get the node as their single argument and report to the same callback
  // object.
  const Status status = filter->GetClassName() == "Function"
                            ? scripts.CallFunction(*filter, filter, {&argument, 1}, asking, thread)
                            : scripts.CallMethod(*filter, u"acceptNode", {&argument, 1}, asking, thread);
  // Lack of memory stays apart from other failures to start, because Finish raises an error for it
  // but answers undefined for NoAnswer.
  if (status == STATUS_NO_MEMORY) return NodeFilterVerdict::NoMemory;
  if (IsError(status)) return NodeFilterVerdict::NoAnswer;
  started = asking;
  return NodeFilterVerdict::CallStarted;
}

void NodeFilterRunner::Trace(EsHeap& heap) const {
  if (root && root->GetEngineObject()) heap.Mark(root->GetEngineObject());
  if (filter) heap.Mark(filter);
}

TraversalPendingState* TraversalPendingState::Make(DomRuntime& runtime) {
  return BindPlain(std::unique_ptr<TraversalPendingState>(new TraversalPendingState()), runtime);
}

// The state holds plain pointers, and a filter may take judged nodes out of the tree. KnownVerdict
// compares addresses, so the nodes are kept alive as long as the state: a new node at a reused
// address would otherwise inherit an old verdict.
void TraversalPendingState::GCTrace(EsHeap& heap) {
  if (call && call->GetEngineObject()) heap.Mark(call->GetEngineObject());
  if (candidate && candidate->GetEngineObject()) heap.Mark(candidate->GetEngineObject());
  for (const Judged& judged : verdicts_)
    if (judged.node->GetEngineObject()) heap.Mark(judged.node->GetEngineObject());
}

// Only answers of script filters are stored, through Resume. A Skip from the mask is worked out
// again on a second walk, which costs no script call.
std::optional<NodeFilterVerdict> TraversalPendingState::KnownVerdict(const DomNode& node) const {
  for (const Judged& judged : verdicts_)
    if (judged.node == &node) return judged.verdict;
  return std::nullopt;
}

// Asks the filter only for a node that has no verdict yet in this move. When a call starts, it is
// kept with its node so that Finish can store both in the pending state.
NodeFilterVerdict TraversalMove::Judge(DomNode& node) {
  if (state_)
    if (const std::optional<NodeFilterVerdict> known = state_->KnownVerdict(node)) return *known;
  NodeFilterCall* started = nullptr;
  const NodeFilterVerdict verdict = runner_.Accept(node, call_, started);
  if (verdict != NodeFilterVerdict::CallStarted) return verdict;
  started_ = started;
  candidate_ = &node;
  return verdict;
}

// A step that runs out of memory looks to the walk like the edge of the tree. The flag stays set
// so that Finish can tell the two apart.
DomNode* TraversalMove::Navigate(DomNode& node, Status (DomNode::*step)(DomNode*&)) {
  DomNode* next = nullptr;
  if (RanOutOfMemory((node.*step)(next))) out_of_memory_ = true;
  return out_of_memory_ ? nullptr : next;
}

// Returns nullopt on a first call, and also on a restart whose filter gave a verdict; in both
// cases the caller goes on to walk. If the filter skips one node and accepts the next, the move
// runs three times: the first run asks about one, the second knows it and asks about the other,
// and the third finishes.
std::optional<DomResult<EsExportedValue>> TraversalMove::Resume(TraversalPendingState*& pending) {
  if (!call_.IsRestart()) return std::nullopt;
  state_ = call_.RestartState<TraversalPendingState>();
  // Cleared before any early return, so a move that ends here with an error or undefined does not
  // leave the object refusing later moves. Finish sets it again if the walk suspends once more.
  pending = nullptr;
  if (!state_ || !state_->call || !state_->candidate) return DomFailure::Failed();
  NodeFilterCall& answer = *state_->call;
  state_->call = nullptr;
  if (answer.verdict() == NodeFilterCall::kThrew)
    return DomFailure::FromAnswer(EsCallResult::Exception, answer.exception());
  if (answer.verdict() == NodeFilterCall::kNoAnswer) return EsExportedValue();
  answered_ = state_->candidate;
  answered_verdict_ = static_cast<NodeFilterVerdict>(answer.verdict());
  state_->Remember(*answered_, answered_verdict_);
  return std::nullopt;
}

// Checks for lack of memory first, because a walk cut short by it ends like one that found
// nothing.
DomResult<EsExportedValue> TraversalMove::Finish(NodeFilterVerdict ended, DomNode* found,
                                                 TraversalPendingState*& pending) {
  if (out_of_memory_) return DomFailure::NoMemory();
  switch (ended) {
    case NodeFilterVerdict::CallStarted: {
      DomRuntime* runtime = runner_.root ? runner_.root->GetDomRuntime() : nullptr;
      // A state from an earlier suspension of this move is used again, since it carries the
      // verdicts given so far.
      if (!state_ && runtime) state_ = TraversalPendingState::Make(*runtime);
      if (!state_) return DomFailure::NoMemory();
      state_->call = started_;
      state_->candidate = candidate_;
      // Besides marking the object as busy, this pointer is what its GCTrace follows to keep the
      // state alive.
      pending = state_;
      return DomFailure::Suspend(*state_->GetEngineObject());
    }
    case NodeFilterVerdict::NoAnswer: return EsExportedValue();
    // The filter's exception was left in the call's result when it threw.
    case NodeFilterVerdict::Exception: return DomFailure::FromAnswer(EsCallResult::Exception, {});
    case NodeFilterVerdict::NoMemory: return DomFailure::NoMemory();
    default: break;
  }
  // A walk that found nothing gives null, which scripts can tell from the undefined of a filter
  // without a usable answer.
  return found ? EsExportedValue(found->GetEngineObject()) : EsExportedValue(nullptr);
}

namespace {

// Checks access to the root separately from the document, as the root is an argument and may
// belong elsewhere. The kind check must come first, because the cast to DomNode below relies on
// it.
DomResult<DomObject*> CreateTraversal(DomDocument& document, const DomCall& call, EsObject* root_value,
                                      double what_to_show, EsObject* filter, bool expand, DomTraversalKind kind) {
  if (!root_value) return DomExceptionCode::NotSupported;
  DomObject* root_object = DomObject::FromEngineObject(root_value);
  if (!root_object || !root_object->Is(DomKind::Node))
    return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  if (!DomObject::CheckRuntimeAccess(document, call.Caller()) ||
      !DomObject::CheckRuntimeAccess(*root_object, call.Caller()))
    return DomFailure::Failed();

  NodeFilterRunner runner;
  runner.root = static_cast<DomNode*>(root_object);
  runner.what_to_show = MaskArgument(what_to_show);
  runner.filter = filter;
  runner.expand_entity_references = expand;
  DomRuntime* runtime = document.GetDomRuntime();
  if (!runtime) return DomFailure::Failed();
  DomObject* made = kind == DomTraversalKind::TreeWalker
                        ? static_cast<DomObject*>(DomTreeWalker::Make(*runtime, runner))
                        : static_cast<DomObject*>(DomNodeIterator::Make(*runtime, runner));
  if (!made) return DomFailure::NoMemory();
  return made;
}

}  // namespace

DomResult<DomObject*> DomCreateTreeWalker(DomDocument& document, const DomCall& call, EsObject* root,
                                          double what_to_show, EsObject* filter, bool expand) {
  return CreateTraversal(document, call, root, what_to_show, filter, expand, DomTraversalKind::TreeWalker);
}

DomResult<DomObject*> DomCreateNodeIterator(DomDocument& document, const DomCall& call, EsObject* root,
                                            double what_to_show, EsObject* filter, bool expand) {
  return CreateTraversal(document, call, root, what_to_show, filter, expand, DomTraversalKind::NodeIterator);
}

EsGetResult TraversalGetShared(const NodeFilterRunner& runner, DomAtom atom, EsExportedValue* value) {
  switch (atom) {
    case DomAtom::Root: return FoundObject(value, runner.root ? runner.root->GetEngineObject() : nullptr);
    case DomAtom::WhatToShow: return FoundNumber(value, runner.what_to_show);
    case DomAtom::Filter: return FoundObject(value, runner.filter);
    case DomAtom::ExpandEntityReferences: return FoundBool(value, runner.expand_entity_references);
    default: return EsGetResult::NotFound;
  }
}

// Has to list the same atoms as TraversalGetShared: both objects test here before they read a
// shared property or refuse to write one.
bool TraversalIsSharedProperty(DomAtom atom) {
  return atom == DomAtom::Root || atom == DomAtom::WhatToShow || atom == DomAtom::Filter ||
         atom == DomAtom::ExpandEntityReferences;
}

void DomNodeFilterAddConstants(DomObject& object) {
  for (const auto& [name, value] : kNodeFilterConstants) DomAddConstant(object, name, value);
}

namespace {

template <DomTreeWalker::WalkerMove M>
consteval DomMethod WalkerRow(std::string_view name) {
  // Binds a first call to Move and a restart to ResumeMove. Both reach Step, which tells them
  // apart through the call's IsRestart.
  return DomBind<&DomTreeWalker::Move<M>, "", "", DomOrigin::Checked, &DomTreeWalker::ResumeMove<M>>(name);
}

template <DomNodeIterator::Direction D>
consteval DomMethod IteratorRow(std::string_view name) {
  return DomBind<&DomNodeIterator::Move<D>, "", "", DomOrigin::Checked, &DomNodeIterator::ResumeMove<D>>(name);
}

using enum DomTreeWalker::WalkerMove;
constexpr DomMethod kTreeWalkerMethods[] = {
    WalkerRow<ParentNode>("parentNode"),   WalkerRow<FirstChild>("firstChild"),
    WalkerRow<LastChild>("lastChild"),     WalkerRow<PreviousSibling>("previousSibling"),
    WalkerRow<NextSibling>("nextSibling"), WalkerRow<PreviousNode>("previousNode"),
    WalkerRow<NextNode>("nextNode"),
};

// detach first, then the moves, in the order in which scripts have always found them.
constexpr DomMethod kNodeIteratorMethods[] = {
    DomBind<&DomNodeIterator::detach, "", "">("detach"),
    IteratorRow<DomNodeIterator::Direction::Forward>("nextNode"),
    IteratorRow<DomNodeIterator::Direction::Backward>("previousNode"),
};

}  // namespace

DomPrototypeMethods DomTraversalPrototypeMethods(DomPrototype prototype) {
  if (prototype == DomPrototype::TreeWalker) return {kTreeWalkerMethods, {}};
  if (prototype == DomPrototype::NodeIterator) return {kNodeIteratorMethods, {}};
  return {};
}

}  // namespace torvi
