// What a node method that waits for mutation listeners keeps until it is called again. Each method has a state of
// its own, with named fields.
#pragma once

#include <array>
#include <optional>
#include <utility>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_object.h"

namespace torvi {

class DomCall;
class DomNode;
class DomText;
class EsHeap;

/// A text node as a node, for a header that sees the class only declared.
const DomNode* AsNode(const DomText* text);
inline const DomNode* Const(const DomNode* node) { return node; }

/// A plain object in the call's result while the call is suspended. The nodes it names stay alive with it, and so
/// does the state of the nested call that suspended it, which is resumed first.
class DomRestartState : public DomObject {
 public:
  void GCTrace(EsHeap& heap) final;

  /// The state that a nested call left in its answer, to be resumed first.
  void KeepNested(const EsExportedValue& answer);
  /// The nested call's state, taken out; null when there is none, or it is not a `State`.
  template <class State>
  State* TakeNested() {
    EsObject* taken = std::exchange(nested_, nullptr);
    return taken ? dynamic_cast<State*>(DomObject::FromEngineObject(taken)) : nullptr;
  }
  EsObject* Nested() const { return nested_; }

  /// A new state of the type, bound in the caller's runtime; null when memory runs out or there is no caller.
  template <class State>
  static State* Make(const DomCall& call) {
    DomRuntime* runtime = CallerOf(call);
    return runtime ? DomObject::BindPlain(std::make_unique<State>(), *runtime) : nullptr;
  }

 protected:
  /// Marks what the state names.
  virtual void Trace(EsHeap& heap) = 0;
  static void Mark(EsHeap& heap, const DomNode* node);

 private:
  static DomRuntime* CallerOf(const DomCall& call);

  EsObject* nested_ = nullptr;
};

/// The state of a Node method that changes the tree; the Node methods that are not typed yet keep their nodes by
/// position.
class NodeRestartState final : public DomRestartState {
 public:
  /// Null when memory runs out.
  static NodeRestartState* Make(DomRuntime& runtime);

  int step = 0;
  std::array<DomNode*, 4> nodes{};
  /// The nested call's state; null when that call has nothing to resume.
  EsObject* nested = nullptr;
  /// What the call returns once it is done.
  EsExportedValue saved;
  size_t offset = 0;
  WideString text;
  /// Set while the textContent setter waits in a removal rather than an insertion.
  bool in_removal = false;

 protected:
  void Trace(EsHeap& heap) override;
};

/// The state of one method: `Progress` names its fields and lists the nodes among them.
template <class Progress>
class DomRestartOf final : public DomRestartState {
 public:
  Progress progress;

 protected:
  void Trace(EsHeap& heap) override {
    progress.ForEachNode([&](const DomNode* node) { Mark(heap, node); });
  }
};

/// Leaves `at` in the call's state, made on first need, and suspends the call with it. `nested` is the answer of
/// the nested call that made us wait, whose own state is resumed first.
template <class Progress>
DomFailure DomSuspend(const DomCall& call, DomRestartOf<Progress>*& state, const Progress& at,
                      const EsExportedValue* nested = nullptr) {
  if (!state && !(state = DomRestartState::Make<DomRestartOf<Progress>>(call))) return DomFailure::NoMemory();
  state->progress = at;
  if (nested) state->KeepNested(*nested);
  return DomFailure::Suspend(*state->GetEngineObject());
}

/// splitText: waiting in the insertion of the new node, or for listeners after the text was cut.
struct SplitTextProgress {
  enum class Phase : uint8_t { Inserting, Finished };

  Phase phase = Phase::Inserting;
  DomText* node = nullptr;
  DomText* split = nullptr;
  /// Where the new node goes: before `next` under `parent`.
  DomNode* parent = nullptr;
  DomNode* next = nullptr;
  size_t offset = 0;

  template <class Visit>
  void ForEachNode(Visit&& visit) const {
    for (const DomNode* held : {AsNode(node), AsNode(split), Const(parent), Const(next)}) visit(held);
  }
};

/// replaceWholeText: the text node, its parent, the node of the run being removed and the one after it, and the
/// new text.
struct ReplaceWholeTextProgress {
  enum class Phase : uint8_t { Removing, Replacing };

  Phase phase = Phase::Removing;
  DomText* node = nullptr;
  DomNode* parent = nullptr;
  DomNode* current = nullptr;
  DomNode* next = nullptr;
  WideString content;

  template <class Visit>
  void ForEachNode(Visit&& visit) const {
    for (const DomNode* held : {AsNode(node), Const(parent), Const(current), Const(next)}) visit(held);
  }
};

}  // namespace torvi
