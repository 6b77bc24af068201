/*
 * Runs the tree walker's moves as searches that start at the current node and ask Judge about the
 * nodes they reach. A rejected node closes its subtree to the searches that go down, while a
 * skipped one is passed over but its children are entered. When Judge returns something other than
 * a verdict, the search hands it up at once, and Step lets Finish suspend or end the move. After a
 * restart the same search runs again from the same current node, so the searches keep no state
 * between runs. A move changes the current node only when it finds one.
 */
#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_values.h"
#include "dom/traversal/dom_traversal.h"
#include "dom/traversal/traversal_internal.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

using WalkerMove = DomTreeWalker::WalkerMove;

/// Where a walk ended: Accept with the node found (null for none), or the filter's interruption.
struct WalkEnd {
  NodeFilterVerdict verdict = NodeFilterVerdict::Accept;
  DomNode* found = nullptr;
};

// Accept with a null node means that the search ran to its end, which Finish turns into null.
constexpr WalkEnd kNone{};

// Judges the root too, when the climb reaches it, but goes no higher. Reject and Skip are alike
// here, since the climb leaves the node's subtree anyway. The null check also ends the climb from
// a current node outside the root.
WalkEnd ParentNode(TraversalMove& move, DomNode& root, DomNode& current) {
  DomNode* node = &current;
  while (node != &root) {
    node = move.Parent(*node);
    if (!node) return kNone;
    const NodeFilterVerdict verdict = move.Judge(*node);
    if (!IsVerdict(verdict)) return {verdict};
    if (verdict == NodeFilterVerdict::Accept) return {verdict, node};
  }
  return kNone;
}

/// firstChild and lastChild: the children of the current node, descending into skipped ones.
WalkEnd Children(TraversalMove& move, DomNode& root, DomNode& current, bool first) {
  // The current node itself is not judged, so its children are searched whatever the filter would
  // say of it.
  DomNode* node = first ? move.First(current) : move.Last(current);
  while (node) {
    const NodeFilterVerdict verdict = move.Judge(*node);
    if (!IsVerdict(verdict)) return {verdict};
    if (verdict == NodeFilterVerdict::Accept) return {verdict, node};
    // Only a skipped node is entered; a rejected one, or a skipped one without children, falls
    // through to the search for a sibling.
    if (verdict == NodeFilterVerdict::Skip) {
      if (DomNode* child = first ? move.First(*node) : move.Last(*node)) {
        node = child;
        continue;
      }
    }
    // Leaves the skipped nodes that the search went into. They have been judged on the way down,
    // so the climb only looks for their siblings.
    while (node) {
      if (DomNode* sibling = first ? move.Next(*node) : move.Previous(*node)) {
        node = sibling;
        break;
      }
      DomNode* parent = move.Parent(*node);
      // Back at the current node its children are used up, and going on would give its siblings
      // instead.
      if (!parent || parent == &root || parent == &current) return kNone;
      node = parent;
    }
  }
  return kNone;
}

/// nextSibling and previousSibling: the siblings, descending into skipped ones, then the siblings of the parents
/// that the filter does not accept.
WalkEnd Siblings(TraversalMove& move, DomNode& root, DomNode& current, bool next) {
  DomNode* node = &current;
  if (node == &root) return kNone;
  while (true) {
    DomNode* sibling = next ? move.Next(*node) : move.Previous(*node);
    while (sibling) {
      node = sibling;
      const NodeFilterVerdict verdict = move.Judge(*node);
      if (!IsVerdict(verdict)) return {verdict};
      if (verdict == NodeFilterVerdict::Accept) return {verdict, node};
      sibling = next ? move.First(*node) : move.Last(*node);
      // A rejected node's child is dropped in favour of its sibling, and a skipped node without
      // children moves on in the same way.
      if (verdict == NodeFilterVerdict::Reject || !sibling) sibling = next ? move.Next(*node) : move.Previous(*node);
    }
    // No sibling is left at this level, so the search moves up. If the parent is skipped, its own
    // siblings count as siblings of the current node, because in the filtered view they stand side
    // by side.
    node = move.Parent(*node);
    if (!node || node == &root) return kNone;
    const NodeFilterVerdict verdict = move.Judge(*node);
    if (!IsVerdict(verdict)) return {verdict};
    // An accepted parent is a real boundary in the filtered view: nodes beyond it are not
    // siblings, so the move finds nothing.
    if (verdict == NodeFilterVerdict::Accept) return kNone;
  }
}

WalkEnd PreviousNode(TraversalMove& move, DomNode& root, DomNode& current) {
  DomNode* node = &current;
  while (node != &root) {
    DomNode* sibling = move.Previous(*node);
    while (sibling) {
      node = sibling;
      NodeFilterVerdict verdict = move.Judge(*node);
      if (!IsVerdict(verdict)) return {verdict};
      // Goes down to the last descendant even through an accepted node, because descendants come
      // later in document order and so lie nearer. With an accepted section before the current
      // node, its last accepted paragraph is found first, and the section only by a later move. A
      // rejected node stops the descent.
      while (verdict != NodeFilterVerdict::Reject) {
        DomNode* last = move.Last(*node);
        if (!last) break;
        node = last;
        verdict = move.Judge(*node);
        if (!IsVerdict(verdict)) return {verdict};
      }
      if (verdict == NodeFilterVerdict::Accept) return {verdict, node};
      sibling = move.Previous(*node);
    }
    if (node == &root) return kNone;
    DomNode* parent = move.Parent(*node);
    if (!parent) return kNone;
    node = parent;
    // All nodes before this one under the parent have failed, so the parent is next in reverse
    // order. It may have been judged on the way down; a script filter's answer is then taken from
    // the pending state.
    const NodeFilterVerdict verdict = move.Judge(*node);
    if (!IsVerdict(verdict)) return {verdict};
    if (verdict == NodeFilterVerdict::Accept) return {verdict, node};
  }
  return kNone;
}

WalkEnd NextNode(TraversalMove& move, DomNode& root, DomNode& current) {
  DomNode* node = &current;
  // Starts as Accept so that the children of the current node are entered without judging that
  // node again.
  NodeFilterVerdict verdict = NodeFilterVerdict::Accept;
  while (true) {
    while (verdict != NodeFilterVerdict::Reject) {
      DomNode* child = move.First(*node);
      if (!child) break;
      node = child;
      verdict = move.Judge(*node);
      if (!IsVerdict(verdict)) return {verdict};
      if (verdict == NodeFilterVerdict::Accept) return {verdict, node};
    }
    DomNode* following = nullptr;
    // Looks for the next sibling of the node or of its nearest ancestor that has one. The root is
    // tested before its sibling is fetched, so the search does not run on past the root.
    for (DomNode* climb = node; climb && !following; climb = move.Parent(*climb)) {
      if (climb == &root) return kNone;
      following = move.Next(*climb);
    }
    if (!following) return kNone;
    node = following;
    verdict = move.Judge(*node);
    if (!IsVerdict(verdict)) return {verdict};
    if (verdict == NodeFilterVerdict::Accept) return {verdict, node};
  }
}

WalkEnd Walk(TraversalMove& move, WalkerMove which, DomNode& root, DomNode& current) {
  switch (which) {
    case WalkerMove::ParentNode: return ParentNode(move, root, current);
    case WalkerMove::FirstChild: return Children(move, root, current, true);
    case WalkerMove::LastChild: return Children(move, root, current, false);
    case WalkerMove::PreviousSibling: return Siblings(move, root, current, false);
    case WalkerMove::NextSibling: return Siblings(move, root, current, true);
    case WalkerMove::PreviousNode: return PreviousNode(move, root, current);
    case WalkerMove::NextNode: return NextNode(move, root, current);
  }
  return kNone;
}

}  // namespace

DomTreeWalker* DomTreeWalker::Make(DomRuntime& runtime, const NodeFilterRunner& runner) {
  return Bind(std::unique_ptr<DomTreeWalker>(new DomTreeWalker(runner)), runtime,
              runtime.GetPrototype(DomPrototype::TreeWalker), "TreeWalker");
}

EsGetResult DomTreeWalker::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom == DomAtom::CurrentNode) return FoundObject(value, current_ ? current_->GetEngineObject() : nullptr);
  if (TraversalIsSharedProperty(atom)) return TraversalGetShared(runner_, atom, value);
  return DomObject::GetByAtom(atom, value, access);
}

EsPutResult DomTreeWalker::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (TraversalIsSharedProperty(atom)) return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
  if (atom != DomAtom::CurrentNode) return DomObject::PutByAtom(atom, value, access);
  // The waiting move starts again from the current node after its filter answers, so a change now
  // would make the second walk differ from the first.
  if (pending_) return PutThrowDomException(DomExceptionCode::InvalidState, value);
  DomObject* object = DomObject::FromEngineObject(AsObject(value));
  // Another environment's node is refused, but the node need not lie under the root, which is why
  // the searches also stop at a null parent.
  if (!object || !object->Is(DomKind::Node) || object->GetEnvironment() != GetEnvironment())
    return PutThrowDomException(DomExceptionCode::NotSupported, value);
  current_ = static_cast<DomNode*>(object);
  return EsPutResult::Done;
}

void DomTreeWalker::GCTrace(EsHeap& heap) {
  runner_.Trace(heap);
  // Marked by itself, as the current node can lie outside the root's tree.
  if (current_ && current_->GetEngineObject()) heap.Mark(current_->GetEngineObject());
  if (pending_ && pending_->GetEngineObject()) heap.Mark(pending_->GetEngineObject());
}

DomResult<EsExportedValue> DomTreeWalker::Step(const DomCall& call, WalkerMove move) {
  // Stops a filter from starting another move on the walker that is waiting for it; a restart is
  // let through.
  if (!call.IsRestart() && pending_) return DomExceptionCode::InvalidState;
  TraversalMove walk(runner_, call);
  if (auto ended = walk.Resume(pending_)) return std::move(*ended);
  if (!runner_.root || !current_) return DomFailure::Failed();
  const WalkEnd end = Walk(walk, move, *runner_.root, *current_);
  // Skipped for an empty search, so the walker stays where it was when a move returns null.
  if (end.verdict == NodeFilterVerdict::Accept && end.found) current_ = end.found;
  return walk.Finish(end.verdict, end.found, pending_);
}

}  // namespace torvi
