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

/// The state of one method: `Progress` names its fields, and its HeldNodes lists the nodes among them.
template <class Progress>
class DomRestartOf final : public DomRestartState {
 public:
  Progress progress;

 protected:
  void Trace(EsHeap& heap) override {
    for (const DomNode* node : progress.HeldNodes()) Mark(heap, node);
  }
};

/// The state that a call left, when it is the state of the method that asks; null otherwise.
template <class Progress>
DomRestartOf<Progress>* DomStateOf(DomRestartState* state) {
  return state ? dynamic_cast<DomRestartOf<Progress>*>(state) : nullptr;
}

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

/// The same for a method that answers the engine itself: the nested call's state is what it left in `result`.
template <class Progress>
EsCallResult DomSuspendCall(const DomCall& call, DomRestartOf<Progress>*& state, const Progress& at,
                            EsExportedValue& result, bool keep_nested = true) {
  if (!state && !(state = DomRestartState::Make<DomRestartOf<Progress>>(call))) return EsCallResult::NoMemory;
  state->progress = at;
  if (keep_nested) state->KeepNested(result);
  return DomCall::Suspend(result, *state->GetEngineObject());
}

/// insertBefore: `parent` takes `child` before `reference`. It waits while the child is adopted, while it leaves
/// its old parent, for listeners after the insertion, or in the insertion of `current`, a child of a fragment.
struct InsertBeforeProgress {
  enum class Step : uint8_t { Check, Adopting, Removing, Finished, FragmentChild };

  Step step = Step::Check;
  DomNode* parent = nullptr;
  DomNode* child = nullptr;
  DomNode* reference = nullptr;
  /// The old parent while the child leaves it; the fragment's child being inserted.
  DomNode* current = nullptr;

  auto HeldNodes() const { return std::array{Const(parent), Const(child), Const(reference), Const(current)}; }
};

/// removeChild: the removal listeners have heard of it, and the child leaves once they have run.
struct RemoveChildProgress {
  DomNode* parent = nullptr;
  DomNode* child = nullptr;

  auto HeldNodes() const { return std::array{Const(parent), Const(child)}; }
};

/// replaceChild: the old child leaving, then the new one going in before what followed it.
struct ReplaceChildProgress {
  enum class Step : uint8_t { Remove, Insert };

  Step step = Step::Remove;
  DomNode* parent = nullptr;
  DomNode* child = nullptr;
  DomNode* old_child = nullptr;
  DomNode* next = nullptr;

  auto HeldNodes() const { return std::array{Const(parent), Const(child), Const(old_child), Const(next)}; }
};

/// normalize: the walk goes on from `current`, once the removal of `removing` from `removing_parent` is done.
struct NormalizeProgress {
  DomNode* node = nullptr;
  DomNode* current = nullptr;
  DomNode* removing_parent = nullptr;
  DomNode* removing = nullptr;

  auto HeldNodes() const { return std::array{Const(node), Const(current), Const(removing_parent), Const(removing)}; }
};

/// The removal of every child, one at a time, of `parent`; `child` is the one leaving.
struct RemoveAllChildrenProgress {
  DomNode* parent = nullptr;
  DomNode* child = nullptr;

  auto HeldNodes() const { return std::array{Const(parent), Const(child)}; }
};

/// The textContent setter: removing the children, or inserting the text in pieces from `offset` on.
struct TextContentProgress {
  bool in_removal = true;
  WideString text;
  size_t offset = 0;
  /// The piece whose insertion waits.
  DomNode* inserting = nullptr;

  auto HeldNodes() const { return std::array{Const(inserting)}; }
};

/// adoptNode: the node leaves `parent` first.
struct AdoptProgress {
  DomNode* document = nullptr;
  DomNode* node = nullptr;
  DomNode* parent = nullptr;

  auto HeldNodes() const { return std::array{Const(document), Const(node), Const(parent)}; }
};

/// A table edit: `node` goes in before `reference` under `parent`, leaves it, or replaces `reference`. A new body
/// goes in before the table's foot (`reference`) first, and `row` then into it.
struct TableEditProgress {
  enum class Step : uint8_t { Insert, Remove, Replace, InsertSectionThenRow };

  Step step = Step::Insert;
  DomNode* parent = nullptr;
  DomNode* node = nullptr;
  DomNode* reference = nullptr;
  DomNode* row = nullptr;
  /// The delete methods give nothing back.
  bool answers_nothing = false;

  auto HeldNodes() const { return std::array{Const(parent), Const(node), Const(reference), Const(row)}; }
};

/// A write of markup or text into or beside an element: the old content leaving, then `content`, made from
/// `text`, going in before `reference` under `parent`.
struct MarkupProgress {
  enum class Step : uint8_t { Removing, Inserting };

  Step step = Step::Removing;
  DomNode* parent = nullptr;
  DomNode* reference = nullptr;
  DomNode* content = nullptr;
  WideString text;

  auto HeldNodes() const { return std::array{Const(parent), Const(reference), Const(content)}; }
};

/// removeNode: the children of `element` moving out before it, `child` the one on its way, then the element
/// leaving `parent`.
struct RemoveNodeProgress {
  enum class Step : uint8_t { MovingChildren, RemovingElement };

  Step step = Step::MovingChildren;
  DomNode* parent = nullptr;
  DomNode* element = nullptr;
  DomNode* child = nullptr;

  auto HeldNodes() const { return std::array{Const(parent), Const(element), Const(child)}; }
};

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

  auto HeldNodes() const { return std::array{AsNode(node), AsNode(split), Const(parent), Const(next)}; }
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

  auto HeldNodes() const { return std::array{AsNode(node), Const(parent), Const(current), Const(next)}; }
};

}  // namespace torvi
