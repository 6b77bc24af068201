/*
 * Moves through a root's subtree in document order and keeps its place while the tree changes. The
 * position is a reference node plus the direction of the last successful move: the iterator stands
 * after the reference following a forward move, and before it otherwise. Step walks from there and
 * changes the position only when the filter accepts a node. As a mutation observer, the iterator
 * also moves its reference when an element around it is about to be removed. Detaching clears the
 * root, after which moves and shared properties answer InvalidState.
 */
#include "document/html_element.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_values.h"
#include "dom/traversal/dom_traversal.h"
#include "dom/traversal/traversal_internal.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

/// The next node in document order, staying inside `root`.
Status FollowingIn(DomNode& root, DomNode& node, bool skip_children, DomNode*& found) {
  // Tries the first child, then climbs until a node has a next sibling. The climb stops at the
  // root before asking for its sibling, so the last node inside the root gives null, as does a
  // root without children.
  found = nullptr;
  if (!skip_children) RETURN_IF_ERROR(node.GetFirstChild(found));
  for (DomNode* climb = &node; !found && climb && climb != &root;) {
    RETURN_IF_ERROR(climb->GetNextSibling(found));
    if (!found) RETURN_IF_ERROR(climb->GetParentNode(climb));
  }
  return STATUS_OK;
}

/// The previous node in document order, the root itself the last; null before the root.
Status PrecedingIn(DomNode& root, DomNode& node, DomNode*& found) {
  found = nullptr;
  // The root may have siblings and a parent of its own, so the walk has to stop before looking at
  // them.
  if (&node == &root) return STATUS_OK;
  DomNode* sibling = nullptr;
  RETURN_IF_ERROR(node.GetPreviousSibling(sibling));
  if (!sibling) return node.GetParentNode(found);
  // The node just before is the deepest last descendant of the previous sibling. If that sibling
  // is a list whose second and last item holds only a text, the text is found, not the list.
  DomNode* last = sibling;
  while (last) {
    sibling = last;
    RETURN_IF_ERROR(sibling->GetLastChild(last));
  }
  found = sibling;
  return STATUS_OK;
}

}  // namespace

DomNode* TraversalMove::Following(DomNode& node, bool skip_children) {
  DomNode* found = nullptr;
  if (runner_.root && RanOutOfMemory(FollowingIn(*runner_.root, node, skip_children, found))) out_of_memory_ = true;
  return out_of_memory_ ? nullptr : found;
}

DomNode* TraversalMove::Preceding(DomNode& node) {
  DomNode* found = nullptr;
  if (runner_.root && RanOutOfMemory(PrecedingIn(*runner_.root, node, found))) out_of_memory_ = true;
  return out_of_memory_ ? nullptr : found;
}

DomNodeIterator* DomNodeIterator::Make(DomRuntime& runtime, const NodeFilterRunner& runner) {
  DomNodeIterator* iterator = Bind(std::unique_ptr<DomNodeIterator>(new DomNodeIterator(runner)), runtime,
                                   runtime.GetPrototype(DomPrototype::NodeIterator), "NodeIterator");
  // Observes the environment of the root, whose tree the reference has to follow.
  if (iterator && runner.root && runner.root->GetEnvironment())
    runner.root->GetEnvironment()->GetEvents().AddMutationObserver(*iterator);
  return iterator;
}

DomNodeIterator::~DomNodeIterator() { Detach(); }

// A null root is the sign of a detached iterator that the property methods, Step and the removal
// handler test for.
void DomNodeIterator::Detach() {
  DomMutationObserver::Unlink();
  runner_.root = nullptr;
  reference_ = nullptr;
}

EsGetResult DomNodeIterator::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (!TraversalIsSharedProperty(atom)) return DomObject::GetByAtom(atom, value, access);
  if (!runner_.root) return GetThrowDomException(DomExceptionCode::InvalidState, value);
  return TraversalGetShared(runner_, atom, value);
}

EsPutResult DomNodeIterator::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (!TraversalIsSharedProperty(atom)) return DomObject::PutByAtom(atom, value, access);
  const DomExceptionCode code = runner_.root ? DomExceptionCode::NoModificationAllowed : DomExceptionCode::InvalidState;
  return PutThrowDomException(code, value);
}

// The reference is marked apart from the root, since an accepted node may have left the root's
// tree.
void DomNodeIterator::GCTrace(EsHeap& heap) {
  runner_.Trace(heap);
  if (reference_ && reference_->GetEngineObject()) heap.Mark(reference_->GetEngineObject());
  if (pending_ && pending_->GetEngineObject()) heap.Mark(pending_->GetEngineObject());
}

DomResult<EsExportedValue> DomNodeIterator::Step(const DomCall& call, Direction direction) {
  const bool forward = direction == Direction::Forward;
  // Refuses a second move while one waits, for instance a nextNode call made by the filter itself.
  // A restart passes, as it finishes the move that is pending.
  if (!call.IsRestart() && (pending_ || !runner_.root)) return DomExceptionCode::InvalidState;
  TraversalMove walk(runner_, call);
  if (auto ended = walk.Resume(pending_)) return std::move(*ended);
  // Tested again because the filter may have called detach while the move was suspended. It
  // follows Resume, so the pending state is already cleared.
  if (!runner_.root || !reference_) return DomExceptionCode::InvalidState;
  // A node the filter accepts ends the move, even when the filter has meanwhile taken it out of the tree, where a
  // second walk from the reference would no longer find it.
  NodeFilterVerdict answered = NodeFilterVerdict::NoAnswer;
  if (DomNode* accepted = walk.Answered(answered); accepted && answered == NodeFilterVerdict::Accept) {
    reference_ = accepted;
    last_forward_ = forward;
    return walk.Finish(answered, accepted, pending_);
  }

  // The reference itself comes first when the direction turns, as the iterator stands between it and its neighbour.
  DomNode* node = reference_;
  // A new iterator has the root as reference and last_forward_ false, so its first nextNode judges
  // the root itself, while a first previousNode steps before the root and gives null.
  bool step = last_forward_ == forward;
  NodeFilterVerdict verdict = NodeFilterVerdict::Reject;
  while (node) {
    if (step) node = forward ? walk.Following(*node, false) : walk.Preceding(*node);
    step = true;
    if (!node) break;
    verdict = walk.Judge(*node);
    // Reject and Skip both just carry the loop on: the children of a rejected node are still
    // visited, unlike in the tree walker.
    if (!IsVerdict(verdict) || verdict == NodeFilterVerdict::Accept) break;
  }
  if (node && verdict == NodeFilterVerdict::Accept) {
    reference_ = node;
    last_forward_ = forward;
  }
  // Past the end the reference and direction stay unchanged, so a later move starts again from the
  // last accepted node.
  if (!node) verdict = NodeFilterVerdict::Accept;
  return walk.Finish(verdict, node, pending_);
}

DomResult<void> DomNodeIterator::detach() {
  Detach();
  return {};
}

Status DomNodeIterator::ElementRemovalStarting(HtmlElement& element) {
  if (!runner_.root || !reference_) return STATUS_OK;
  HtmlElement* reference_element = reference_->GetTreeElement();
  HtmlElement* root_element = runner_.root->GetTreeElement();
  HtmlElement* root_container = runner_.root->GetChildContainer();
  // Only a removal that takes the reference along, but leaves the root in place, calls for a new
  // position.
  if (!reference_element || &element == root_element || !element.IsAncestorOf(reference_element)) return STATUS_OK;
  if (!root_container || &element == root_container || !root_container->IsAncestorOf(&element)) return STATUS_OK;
  DomNode* removed = nullptr;
  RETURN_IF_ERROR(reference_->NodeForElement(element, removed));
  DomNode* before = nullptr;
  // The neighbours are looked up now, while the element is still linked to its siblings and
  // parent.
  RETURN_IF_ERROR(PrecedingIn(*runner_.root, *removed, before));
  if (last_forward_) {
    reference_ = before;
    return STATUS_OK;
  }
  DomNode* after = nullptr;
  // Skips the children, as they leave with the element and cannot hold the reference.
  RETURN_IF_ERROR(FollowingIn(*runner_.root, *removed, true, after));
  if (after) {
    reference_ = after;
    return STATUS_OK;
  }
  // With nothing after the removed subtree, the reference falls back to the node before it, and
  // the direction turns so that the iterator stands after that node. If the last of three leaf
  // items goes, the second becomes the reference, and previousNode judges it first.
  reference_ = before;
  last_forward_ = true;
  return STATUS_OK;
}

}  // namespace torvi
