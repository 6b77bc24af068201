// What the tree walker and the node iterator share inside the traversal code.
#pragma once

#include <optional>

#include "dom/core/dom_object.h"
#include "dom/threads/es_async_interface.h"
#include "dom/traversal/dom_traversal.h"

namespace torvi {

/// One call of a script filter, which stores the filter's answer when its thread ends.
class NodeFilterCall final : public DomObject, public EsAsyncResultCallback {
 public:
  static constexpr int kNoAnswer = -2;
  static constexpr int kThrew = -3;

  static NodeFilterCall* Make(DomRuntime& runtime);
  void GCTrace(EsHeap& heap) override;
  Status HandleResult(Source source, Outcome outcome, const EsExportedValue& value) override;

  /// 1, 2 or 3 as the filter answered, or one of the two above.
  int verdict() const { return verdict_; }
  const EsExportedValue& exception() const { return exception_; }

 private:
  NodeFilterCall() = default;
  int verdict_ = kNoAnswer;
  EsExportedValue exception_;
};

/// One move of a traversal object. A move that suspended for its filter is walked again from the same start after
/// the restart; the verdicts given so far come from the pending state, so no node is asked twice in one move.
class TraversalMove {
 public:
  TraversalMove(NodeFilterRunner& runner, const DomCall& call) : runner_(runner), call_(call) {}

  /// On a restart, takes the filter's answer. A value means the move ends with it.
  std::optional<DomResult<EsExportedValue>> Resume(TraversalPendingState*& pending);
  /// After `Resume`, the node that the filter has just answered for, and its verdict; null on a first call.
  DomNode* Answered(NodeFilterVerdict& verdict) const {
    verdict = answered_verdict_;
    return answered_;
  }
  /// Accept, Reject or Skip; anything else ends the walk, which then passes it to `Finish`.
  NodeFilterVerdict Judge(DomNode& node);
  /// The step, or null; out of memory makes every later step null and the move fail.
  DomNode* Navigate(DomNode& node, Status (DomNode::*step)(DomNode*&));
  /// The method's answer for a walk that ended with `ended` (Accept with the found node or null).
  DomResult<EsExportedValue> Finish(NodeFilterVerdict ended, DomNode* found, TraversalPendingState*& pending);

  DomNode* Parent(DomNode& node) { return Navigate(node, &DomNode::GetParentNode); }
  DomNode* First(DomNode& node) { return Navigate(node, &DomNode::GetFirstChild); }
  DomNode* Last(DomNode& node) { return Navigate(node, &DomNode::GetLastChild); }
  DomNode* Next(DomNode& node) { return Navigate(node, &DomNode::GetNextSibling); }
  DomNode* Previous(DomNode& node) { return Navigate(node, &DomNode::GetPreviousSibling); }
  /// Document order within the root's subtree.
  DomNode* Following(DomNode& node, bool skip_children);
  DomNode* Preceding(DomNode& node);

 private:
  NodeFilterRunner& runner_;
  const DomCall& call_;
  TraversalPendingState* state_ = nullptr;
  NodeFilterCall* started_ = nullptr;
  DomNode* candidate_ = nullptr;
  DomNode* answered_ = nullptr;
  NodeFilterVerdict answered_verdict_ = NodeFilterVerdict::NoAnswer;
  bool out_of_memory_ = false;
};

inline bool IsVerdict(NodeFilterVerdict verdict) {
  return verdict == NodeFilterVerdict::Accept || verdict == NodeFilterVerdict::Reject ||
         verdict == NodeFilterVerdict::Skip;
}

/// root, whatToShow, filter and expandEntityReferences; NotFound for any other atom.
EsGetResult TraversalGetShared(const NodeFilterRunner& runner, DomAtom atom, EsExportedValue* value);
bool TraversalIsSharedProperty(DomAtom atom);

}  // namespace torvi
