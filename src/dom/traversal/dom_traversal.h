// The traversal objects that documents give scripts: tree walkers and node iterators, which choose nodes through a
// whatToShow mask and an optional filter of script code.
#pragma once

#include <cstdint>
#include <vector>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"
#include "dom/events/environment_events.h"

namespace torvi {

class DomDocument;
class DomNode;
class EsThread;
class NodeFilterCall;
class TraversalPendingState;

/// What asking about one node gave.
enum class NodeFilterVerdict : int {
  Accept = 1,
  Reject = 2,
  Skip = 3,
  CallStarted = 10,  ///< The filter runs in a thread of its own; the move suspends until it answers.
  NoAnswer = 11,     ///< The filter gave no 1, 2 or 3, or could not be called: the move ends with undefined.
  Exception = 12,    ///< The filter threw; the exception is in the method's result.
  NoMemory = 13,
};

/// What the two traversal objects share: the root, the mask and the filter, and the call in progress.
struct NodeFilterRunner {
  DomNode* root = nullptr;
  uint32_t what_to_show = 0;
  EsObject* filter = nullptr;
  bool expand_entity_references = false;

  /// The mask alone, then the filter; a started call is left in `started` for the restart.
  NodeFilterVerdict Accept(DomNode& node, const DomCall& call, NodeFilterCall*& started);
  /// Whether the mask shows the node at all.
  bool Shows(const DomNode& node) const;
  void Trace(EsHeap& heap) const;
};

/// One move that waits for its filter: the verdicts already given in this move, which are not asked again when the
/// move is walked once more after the restart, and the call still out.
class TraversalPendingState final : public DomObject {
 public:
  static TraversalPendingState* Make(DomRuntime& runtime);
  void GCTrace(EsHeap& heap) override;

  /// Nullopt for a node the filter has not judged in this move.
  std::optional<NodeFilterVerdict> KnownVerdict(const DomNode& node) const;
  void Remember(DomNode& node, NodeFilterVerdict verdict) { verdicts_.push_back({&node, verdict}); }

  /// The call still out and the node that it judges.
  NodeFilterCall* call = nullptr;
  DomNode* candidate = nullptr;

 private:
  struct Judged {
    DomNode* node;
    NodeFilterVerdict verdict;
  };
  TraversalPendingState() = default;
  std::vector<Judged> verdicts_;
};

class DomTreeWalker final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::TreeWalker;
  static DomTreeWalker* Make(DomRuntime& runtime, const NodeFilterRunner& runner);

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  enum class WalkerMove { ParentNode, FirstChild, LastChild, PreviousSibling, NextSibling, PreviousNode, NextNode };
  /// parentNode, firstChild and the other moves; one that waits for its filter is made again with the state.
  template <WalkerMove M>
  DomResult<EsExportedValue> Move(const DomCall& call) {
    return Step(call, M);
  }
  template <WalkerMove M>
  DomResult<EsExportedValue> ResumeMove(const DomCall& call, TraversalPendingState&) {
    return Step(call, M);
  }

  NodeFilterRunner& runner() { return runner_; }
  DomNode* current() const { return current_; }
  TraversalPendingState* pending() const { return pending_; }

 private:
  explicit DomTreeWalker(const NodeFilterRunner& runner) : runner_(runner), current_(runner.root) {}
  DomResult<EsExportedValue> Step(const DomCall& call, WalkerMove move);

  NodeFilterRunner runner_;
  DomNode* current_;
  TraversalPendingState* pending_ = nullptr;
};

class DomNodeIterator final : public DomObject, private DomMutationObserver {
 public:
  static constexpr DomKind kKind = DomKind::NodeIterator;
  static DomNodeIterator* Make(DomRuntime& runtime, const NodeFilterRunner& runner);
  ~DomNodeIterator() override;

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  /// nextNode and previousNode; a move that waits for its filter is made again with the state.
  enum class Direction { Backward, Forward };
  template <Direction D>
  DomResult<EsExportedValue> Move(const DomCall& call) {
    return Step(call, D);
  }
  template <Direction D>
  DomResult<EsExportedValue> ResumeMove(const DomCall& call, TraversalPendingState&) {
    return Step(call, D);
  }
  DomResult<void> detach();

 private:
  explicit DomNodeIterator(const NodeFilterRunner& runner) : runner_(runner), reference_(runner.root) {}
  DomResult<EsExportedValue> Step(const DomCall& call, Direction direction);
  void Detach();
  /// Moves the reference node off a subtree that is about to leave the tree.
  Status ElementRemovalStarting(HtmlElement& element) override;

  NodeFilterRunner runner_;
  DomNode* reference_;
  bool last_forward_ = false;
  TraversalPendingState* pending_ = nullptr;
};

/// document.createTreeWalker and createNodeIterator, which check the caller's access to the root as well as to the
/// document.
enum class DomTraversalKind { TreeWalker, NodeIterator };
DomResult<DomObject*> DomCreateTreeWalker(DomDocument& document, const DomCall& call, EsObject* root,
                                          double what_to_show, EsObject* filter, bool expand);
DomResult<DomObject*> DomCreateNodeIterator(DomDocument& document, const DomCall& call, EsObject* root,
                                            double what_to_show, EsObject* filter, bool expand);
DomPrototypeMethods DomTraversalPrototypeMethods(DomPrototype prototype);
/// FILTER_ACCEPT and the SHOW_ masks, on the NodeFilter prototype and its constructor. May raise.
void DomNodeFilterAddConstants(DomObject& object);

}  // namespace torvi
