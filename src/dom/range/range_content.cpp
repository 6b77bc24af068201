// The range methods that change or copy the document. Each is a list of small steps, every one a node method or a
// change of character data; those may start mutation listeners, so the list waits in an object of its own while the
// calling thread runs them, and carries on when the method is called again.

#include <deque>

#include "document/dom_access/dom_nodes.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/dom_character_data.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_values.h"
#include "dom/nodes/restart_state.h"
#include "dom/range/dom_range.h"
#include "dom/range/range_tree.h"
#include "dom/threads/es_thread.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

using ContentMode = DomRange::ContentMode;

// The steps work on two pieces of state in the operation: the current node, which the text, clone
// and take steps produce, and the current parent, which the insert steps put it into. Descend and
// Ascend move the parent through the tree being built.
enum class StepKind {
  TextStartPart = 0,
  TextMiddlePart = 1,
  TextEndPart = 2,
  CloneShallow = 3,
  CloneDeep = 4,
  Take = 5,
  InsertBefore = 6,
  InsertAfter = 7,
  SetCurrent = 8,
  Descend = 9,
  Ascend = 10,
};

// What `node` means depends on the kind: the node to copy or remove, the sibling to insert next
// to, or the node to make current. Null has a meaning of its own for the insert steps, Descend and
// Ascend.
struct Step {
  StepKind kind;
  DomNode* node = nullptr;
};

// Null for a call without a calling context; no listener can then make the operation wait through
// this thread.
EsThread* CallingThread(const DomCall& call) { return call.Caller() ? call.Caller()->GetCurrentThread() : nullptr; }

// Asked right after a change of character data: a blocked caller means that listeners started by
// that change have to run first.
bool IsCallerBlocked(const DomCall& call) {
  EsThread* thread = CallingThread(call);
  return thread && thread->IsBlocked();
}

/// The state that a tree change left, which it is resumed with.
DomRestartState* AsRestartState(EsObject* object) {
  return object ? dynamic_cast<DomRestartState*>(DomObject::FromEngineObject(object)) : nullptr;
}

/// A copy of the node that nobody holds yet, of the same document.
Status CloneOf(DomNode& node, bool deep, DomNode*& copy) {
  DomEnvironment* environment = node.GetEnvironment();
  HtmlElement* element = node.GetTreeElement();
  if (!environment || !element) return STATUS_ERROR;
  std::unique_ptr<HtmlElement> made = DomCloneNode(node.GetDocumentContext(), *element, deep);
  if (!made) return STATUS_NO_MEMORY;
  // Until the node object exists, the unique_ptr still frees the copied tree on failure. Only then
  // is it released, with the keep-alive set on the object as no script holds it yet.
  RETURN_IF_ERROR(environment->GetNodeObjectWithOwner(*made, node.GetOwnerDocument(), copy));
  static_cast<void>(made.release());
  copy->SetKeepAlive();
  return STATUS_OK;
}

/// A new node of the container's own kind that holds `text`.
Status PieceOf(DomNode& container, WideView text, DomNode*& piece) {
  // Splitting a comment must give two comments and splitting a CDATA section two sections;
  // everything else becomes plain text.
  switch (container.GetNodeType()) {
    case DomNodeType::Comment: {
      DomComment* made = nullptr;
      RETURN_IF_ERROR(DomComment::Make(container, text, made));
      piece = made;
      return STATUS_OK;
    }
    case DomNodeType::CdataSection: {
      DomCDATASection* made = nullptr;
      RETURN_IF_ERROR(DomCDATASection::Make(container, text, made));
      piece = made;
      return STATUS_OK;
    }
    default: {
      DomText* made = nullptr;
      RETURN_IF_ERROR(DomText::Make(container, text, made));
      piece = made;
      return STATUS_OK;
    }
  }
}

/// The child of `ancestor` on the way down to `node`; null when `node` is `ancestor`.
DomNode* ChildTowards(DomNode& ancestor, DomNode& node) {
  DomNode* child = nullptr;
  // Remembers the last node passed on the way up. Callers pass an ancestor that holds the node, so
  // the walk stops there and not at the root.
  for (DomNode* each = &node; each && each != &ancestor; each = RangeParentOf(*each)) child = each;
  return child;
}

}  // namespace

class RangeContentOperation;

/// Told by the calling thread when it ends: a range must not stay busy for an operation that will never resume.
class RangeBusyRelease final : public EsThreadListener {
 public:
  // Operation and listener point at each other and either may go first. The one that goes clears
  // the other's pointer, through Forget or ReleaseGone.
  explicit RangeBusyRelease(RangeContentOperation& operation) : operation_(&operation) {}
  ~RangeBusyRelease() override;
  Status OnSignal(EsThread& thread, int signal) override;
  void Forget() { operation_ = nullptr; }

 private:
  RangeContentOperation* operation_;
};

/// One running deleteContents, extractContents, cloneContents or insertNode.
class RangeContentOperation final : public DomObject {
 public:
  // An operation that is collected while it waits must not leave the thread's listener pointing at
  // it.
  ~RangeContentOperation() override { DropRelease(); }
  // Frees the range for further calls when the thread that would have resumed the operation is
  // gone.
  void ThreadEnded() { range_.ClearBusy(); }
  void ReleaseGone() { release_ = nullptr; }

  static RangeContentOperation* Make(DomRuntime& runtime, DomRange& range, ContentMode mode) {
    return BindPlain(std::unique_ptr<RangeContentOperation>(new RangeContentOperation(range, mode)), runtime);
  }

  // Between a Take and the insert after it, a removed node may be in no tree and held only here,
  // and the waiting steps hold plain pointers. Marking all of them keeps them alive while
  // listeners run.
  void GCTrace(EsHeap& heap) override {
    const auto mark = [&](DomObject* object) {
      if (object && object->GetEngineObject()) heap.Mark(object->GetEngineObject());
    };
    mark(&range_);
    mark(fragment_);
    mark(current_parent_);
    mark(current_node_);
    mark(collapse_.container);
    mark(split_piece_);
    for (const Step& step : steps_) mark(step.node);
    if (nested_) heap.Mark(nested_);
  }

  /// Makes the fragment of extract and clone, the collapse point, and the steps. False when memory ran out.
  Status Prepare(DomNode* inserted);
  /// Runs the steps until they are done, one waits for listeners, or one fails.
  EsCallResult Run(const DomCall& call, EsExportedValue& result, bool restarted) {
    // The listener exists only while the operation waits. Any answer other than a restart,
    // including a failure, drops it; a second wait reuses the one from the first, so the thread
    // gets no duplicate.
    const EsCallResult ran = RunSteps(call, result, restarted);
    if (ran != EsCallResult::Restart) {
      DropRelease();
    } else if (EsThread* thread = CallingThread(call); thread && !release_) {
      release_ = new RangeBusyRelease(*this);
      thread->AddListener(*release_);
    }
    return ran;
  }

 private:
  EsCallResult RunSteps(const DomCall& call, EsExportedValue& result, bool restarted);
  void DropRelease() {
    if (!release_) return;
    // Forget comes first so that the listener's destructor does not call back into this operation.
    release_->Forget();
    delete std::exchange(release_, nullptr);
  }

  RangeContentOperation(DomRange& range, ContentMode mode) : range_(range), mode_(mode) {}

  // Lets Generate write one list for three modes. Deleting drops the steps that build a copy and
  // keeps the removals and text cuts; cloning turns each removal into a deep copy; extracting
  // keeps the list as written.
  void Add(StepKind kind, DomNode* node = nullptr) {
    if (mode_ == ContentMode::Delete && (kind == StepKind::CloneShallow || kind == StepKind::InsertBefore ||
                                         kind == StepKind::Descend || kind == StepKind::Ascend))
      return;
    if (mode_ == ContentMode::Clone && kind == StepKind::Take) kind = StepKind::CloneDeep;
    steps_.push_back({kind, node});
  }
  void TakeChildren(DomNode& parent, DomNode* from, DomNode* before);
  void Generate();
  EsCallResult RunText(const Step& step, const DomCall& call);
  EsCallResult RunNodeStep(const Step& step, const DomCall& call, EsExportedValue& result, bool restarted);
  EsCallResult Done(EsExportedValue& result);
  void FollowSplitEnd();

  DomRange& range_;
  ContentMode mode_;
  std::deque<Step> steps_;
  DomDocumentFragment* fragment_ = nullptr;
  // The container that the insert steps fill: the fragment at first for extract and clone, later a
  // copied element inside it, or for insertNode a place in the document.
  DomNode* current_parent_ = nullptr;
  DomNode* current_node_ = nullptr;
  // The state of the node method that waits inside the current step; handed back to that method on
  // resumption.
  EsObject* nested_ = nullptr;
  // Set for delete and extract only. Having a value tells Done to collapse the range; `collapse_`
  // holds the same point where GCTrace can mark its container.
  std::optional<RangeBoundary> collapse_point_;
  RangeBoundary collapse_;
  /// insertNode into character data: the end's offset within the text that the split moves into `split_piece_`.
  std::optional<uint32_t> split_end_;
  DomNode* split_piece_ = nullptr;
  RangeBusyRelease* release_ = nullptr;  ///< Owned by the thread it listens to.
};

// The thread may delete the listener by itself; the operation then drops its pointer so that it
// does not delete it again.
RangeBusyRelease::~RangeBusyRelease() {
  if (operation_) operation_->ReleaseGone();
}

Status RangeBusyRelease::OnSignal(EsThread&, int signal) {
  // A mere notice does not end the thread. Other signals do, and they free the range.
  if (signal != static_cast<int>(EsThread::Signal::Notice) && operation_) operation_->ThreadEnded();
  return STATUS_OK;
}

Status RangeContentOperation::Prepare(DomNode* inserted) {
  if (mode_ == ContentMode::Extract || mode_ == ContentMode::Clone) {
    if (!range_.document()) return STATUS_ERROR;
    RETURN_IF_ERROR(DomDocumentFragment::Make(*range_.document(), nullptr, fragment_));
    // The first inserts go straight into the fragment.
    current_parent_ = fragment_;
  }
  const RangeBoundary& start = range_.start();
  DomNode* common = range_.common_ancestor();
  if (!common) return STATUS_ERROR;
  if (mode_ == ContentMode::Delete || mode_ == ContentMode::Extract) {
    // The range ends up at its start if that lies in the common ancestor, and otherwise just
    // behind the child that holds the start. With the start inside child 2, the point is offset 3.
    // It is worked out before anything is removed; the children up to that one stay in place.
    if (start.container == common) {
      collapse_point_ = start;
    } else {
      DomNode* child = ChildTowards(*common, *start.container);
      collapse_point_ = RangeBoundary{common, child ? RangeIndexOf(*child) + 1 : 0};
    }
    collapse_ = *collapse_point_;
  }
  if (mode_ != ContentMode::Insert) {
    Generate();
    return STATUS_OK;
  }
  if (RangeIsCharacterData(*start.container)) {
    const RangeBoundary& end = range_.end();
    // The end in terms of the text that moves away: for "abcdef" with the range 2 to 5, "cdef"
    // moves and the end is offset 3 in it.
    if (end.container == start.container && end.offset > start.offset) split_end_ = end.offset - start.offset;
    // Splits the text and fills the gap. With "abcdef" and offset 2, the text keeps "ab", "cdef"
    // is inserted behind it, and then the new node is inserted behind "ab" as well, landing
    // between the two. The order matters, as both inserts use the same neighbour.
    Add(StepKind::Ascend, start.container);
    Add(StepKind::TextStartPart);
    Add(StepKind::InsertAfter, start.container);
    Add(StepKind::SetCurrent, inserted);
    Add(StepKind::InsertAfter, start.container);
  } else {
    // Here the container itself is the parent. At its end no node follows the start, and a null
    // reference appends.
    Add(StepKind::Descend, start.container);
    Add(StepKind::SetCurrent, inserted);
    Add(StepKind::InsertBefore, DomRange::NodeAfter(start));
  }
  return STATUS_OK;
}

// Queues the siblings from `from` up to, but not including, `before`; null takes them to the last.
// The next sibling is read now, while the tree is whole, because a Take that has run would cut the
// link.
void RangeContentOperation::TakeChildren(DomNode& parent, DomNode* from, DomNode* before) {
  DomNode* child = from;
  while (child && child != before) {
    Add(StepKind::Take, child);
    Add(StepKind::InsertBefore);
    DomNode* next = nullptr;
    if (IsError(child->GetNextSibling(next))) break;
    child = next;
  }
  static_cast<void>(parent);
}

// Plans the whole content before anything changes. Take a DIV with P1 "hello", P2 and P3 "world",
// from 2 in the first text to 3 in the last: P1 is copied shallow and gets "llo", P2 is taken
// whole, and a shallow copy of P3 gets "wor". When extracting, "he" and "ld" stay behind.
void RangeContentOperation::Generate() {
  const RangeBoundary start = range_.start();
  const RangeBoundary end = range_.end();
  DomNode& common = *range_.common_ancestor();
  // With both ends in one container no node is partly selected except a text, so no shallow copies
  // are needed.
  if (start.container == end.container) {
    if (RangeIsCharacterData(*start.container)) {
      Add(StepKind::TextMiddlePart);
      Add(StepKind::InsertBefore);
    } else {
      TakeChildren(*start.container, DomRange::NodeAfter(start), DomRange::NodeAfter(end));
    }
    return;
  }
  // The partly selected nodes on the way down to the start, copied shallow, then what follows the start in each.
  if (start.container != &common) {
    std::vector<DomNode*> path;
    // Collected from the start upwards and walked in reverse below, since the copies have to be
    // nested from the outside in.
    for (DomNode* each = start.container; each && each != &common; each = RangeParentOf(*each)) path.push_back(each);
    for (auto each = path.rbegin(); each != path.rend(); ++each) {
      // The text is not copied here; TextStartPart makes the node for its selected part.
      if (*each == start.container && RangeIsCharacterData(*start.container)) continue;
      Add(StepKind::CloneShallow, *each);
      Add(StepKind::InsertBefore);
      Add(StepKind::Descend);
    }
    if (RangeIsCharacterData(*start.container)) {
      Add(StepKind::TextStartPart);
      Add(StepKind::InsertBefore);
    } else {
      TakeChildren(*start.container, DomRange::NodeAfter(start), nullptr);
      // Leaves the copy of the start container, as the nodes that come next belong to its parent.
      Add(StepKind::Ascend);
    }
    // Going back up, each level adds the siblings behind the branch just finished and then leaves
    // that level's copy. There is one Ascend for each Descend above, so the current parent is the
    // fragment again when the loop ends.
    for (size_t level = 1; level < path.size(); ++level) {
      DomNode* next = nullptr;
      if (IsError(path[level - 1]->GetNextSibling(next))) return;
      TakeChildren(*path[level], next, nullptr);
      Add(StepKind::Ascend);
    }
  }
  // The children of the common ancestor that lie wholly inside.
  DomNode* first = DomRange::NodeAfter(start);
  if (start.container != &common) {
    DomNode* towards = ChildTowards(common, *start.container);
    // The child that holds the start is already dealt with, so the whole children begin at its
    // next sibling; null means that none follow.
    first = nullptr;
    if (towards && IsError(towards->GetNextSibling(first))) return;
  }
  // The first child not to take whole: the one behind the end, or the one that the end cuts
  // through.
  DomNode* last = end.container == &common ? DomRange::NodeAfter(end) : ChildTowards(common, *end.container);
  TakeChildren(common, first, last);
  if (end.container == &common) return;
  // The partly selected nodes on the way down to the end, each with what precedes the end in it.
  std::vector<DomNode*> path;
  for (DomNode* each = end.container; each && each != &common; each = RangeParentOf(*each)) path.push_back(each);
  // No Ascend is needed on this side: whatever lies behind the end is outside the range, so each
  // level is the last thing put into its parent.
  for (auto each = path.rbegin(); each != path.rend(); ++each) {
    DomNode& node = **each;
    if (&node == end.container && RangeIsCharacterData(node)) {
      Add(StepKind::TextEndPart);
      Add(StepKind::InsertBefore);
      continue;
    }
    Add(StepKind::CloneShallow, &node);
    Add(StepKind::InsertBefore);
    Add(StepKind::Descend);
    // In the end container the children stop at the end's offset. Above it they stop at the next
    // node of the path, which the following round copies partly.
    DomNode* stop = &node == end.container ? DomRange::NodeAfter(end) : *std::next(each);
    DomNode* child = nullptr;
    if (IsError(node.GetFirstChild(child))) return;
    TakeChildren(node, child, stop);
  }
}

// Cuts or copies one end's text. For "abcdef" with 2 to 5, TextMiddlePart covers "cde" and leaves
// "abf" behind; cloning leaves the text alone.
EsCallResult RangeContentOperation::RunText(const Step& step, const DomCall& call) {
  const bool start_side = step.kind != StepKind::TextEndPart;
  DomNode& container = *(start_side ? range_.start().container : range_.end().container);
  const WideString data = RangeDataOf(container);
  size_t from = 0, to = data.size();
  if (step.kind == StepKind::TextStartPart || step.kind == StepKind::TextMiddlePart) from = range_.start().offset;
  if (step.kind == StepKind::TextMiddlePart || step.kind == StepKind::TextEndPart) to = range_.end().offset;
  // The offsets are held within the data as it is now, so that substr and erase stay in range even
  // if the text is shorter than the offsets say.
  from = std::min(from, data.size());
  to = std::clamp(to, from, data.size());
  const WideString part = data.substr(from, to - from);
  if (mode_ != ContentMode::Clone) {
    WideString rest = data;
    rest.erase(from, to - from);
    // Describes the change as a deletion at `from`, so that it is not just one whole value
    // replaced by another. In the example it is 3 characters at 2.
    const DomTextChange change{DomTextChange::Kind::Delete, from, to - from, 0};
    if (RanOutOfMemory(DomCharacterData::SetData(container, rest, call.Caller(), &change)))
      return EsCallResult::NoMemory;
  }
  // Deleting needs no node for the removed text. For the other modes the new piece is only made
  // current here; the insert step that follows puts it into the tree.
  if (mode_ != ContentMode::Delete) {
    DomNode* piece = nullptr;
    if (const Status status = PieceOf(container, part, piece); IsError(status)) return DomFailedAnswer(status);
    current_node_ = piece;
    if (mode_ == ContentMode::Insert) split_piece_ = piece;
  }
  return EsCallResult::Value;
}

EsCallResult RangeContentOperation::RunNodeStep(const Step& step, const DomCall& call, EsExportedValue& result,
                                                bool restarted) {
  // Handed over once and cleared, so that a step that waits a second time stores a fresh state and
  // never reuses the old one.
  DomRestartState* nested = restarted ? AsRestartState(std::exchange(nested_, nullptr)) : nullptr;
  switch (step.kind) {
    case StepKind::CloneShallow:
    case StepKind::CloneDeep: {
      DomNode* copy = nullptr;
      if (const Status status = CloneOf(*step.node, step.kind == StepKind::CloneDeep, copy); IsError(status))
        return DomFailedAnswer(status);
      current_node_ = copy;
      return EsCallResult::Value;
    }
    case StepKind::Take: {
      DomNode* parent = RangeParentOf(*step.node);
      // An earlier step's listener can have taken the node out of the tree since the list was
      // made; the removal cannot be carried out then and the script gets an exception.
      if (!parent) return DomThrowInternal(range_, InternalExceptionIndex::UnexpectedMutation, result);
      const EsCallResult removed = parent->RemoveChild(*step.node, call, result, nested);
      // Set only once the removal has gone through, since the insert step that follows places
      // whatever is current.
      if (removed == EsCallResult::Value) current_node_ = step.node;
      return removed;
    }
    case StepKind::InsertBefore:
    case StepKind::InsertAfter: {
      if (!current_parent_ || !current_node_) return EsCallResult::Error;
      DomNode* reference = step.node;
      if (step.kind == StepKind::InsertAfter) {
        // Without a node of its own, the step inserts behind the current node.
        DomNode* after = step.node ? step.node : current_node_;
        reference = nullptr;
        // Not looked up again on a restart: the insertion may already have happened, and the
        // nested state carries on from there.
        if (!restarted && IsError(after->GetNextSibling(reference))) return EsCallResult::NoMemory;
      }
      return current_parent_->InsertBefore(*current_node_, reference, call, result, nested);
    }
    // The other kinds are handled in RunSteps and do not get here.
    default: return EsCallResult::Value;
  }
}

/// The split reaches the range as a deletion, which would pull an end inside the moved text back to the start and
/// leave the range collapsed. The end goes with its text instead, so the range holds the inserted node and that text,
/// as it holds a node inserted at the start of an element container.
void RangeContentOperation::FollowSplitEnd() {
  if (!split_end_ || !split_piece_ || range_.detached()) return;
  DomNode* container = range_.start().container;
  DomNode* parent = RangeParentOf(*split_piece_);
  // Listeners may have moved either half since the split. The end follows only while both texts
  // still share a parent.
  if (!container || !parent || parent != RangeParentOf(*container)) return;
  // The moved text may also have been shortened; an offset beyond it would be no valid boundary.
  if (*split_end_ > RangeDataOf(*split_piece_).size()) return;
  range_.SetEnd({split_piece_, *split_end_});
  range_.Order(true);
}

// Runs once, when the list is empty. Delete and extract collapse the range to the point fixed in
// Prepare; insertNode puts the end back instead. The answers are no value for insertNode, null for
// deleteContents, and the fragment for the other two.
EsCallResult RangeContentOperation::Done(EsExportedValue& result) {
  if (collapse_point_) {
    range_.SetStart(collapse_);
    range_.SetEnd(collapse_);
    range_.Order(true);
  }
  range_.ClearBusy();
  if (mode_ == ContentMode::Insert) {
    FollowSplitEnd();
    result = std::monostate();
  } else if (mode_ == ContentMode::Delete) {
    result = nullptr;
  } else {
    result = fragment_->GetEngineObject();
  }
  return EsCallResult::Value;
}

// Runs from the front of the list and takes a step off only when it is finished, so a waiting
// operation finds its place again by itself. A failure returns at once and leaves the steps
// already done as they are.
EsCallResult RangeContentOperation::RunSteps(const DomCall& call, EsExportedValue& result, bool restarted) {
  const auto suspend = [&] {
    // Marks the range busy while script can run, and hands out this operation as the state with
    // which the method is called again.
    range_.set_busy(true);
    return DomCall::Suspend(result, *GetEngineObject());
  };
  while (!steps_.empty()) {
    const Step step = steps_.front();
    switch (step.kind) {
      case StepKind::TextStartPart:
      case StepKind::TextMiddlePart:
      case StepKind::TextEndPart:
        if (!restarted) {
          if (const EsCallResult ran = RunText(step, call); ran != EsCallResult::Value) return ran;
          if (IsCallerBlocked(call)) {
            // The change is done; only the listeners that it started are still to run.
            steps_.front().kind = StepKind::SetCurrent;
            // Running the text step again would cut the text twice. The replacement only sets the
            // node that is already current and is then taken off like any other step.
            steps_.front().node = current_node_;
            return suspend();
          }
        }
        break;
      case StepKind::SetCurrent: current_node_ = step.node; break;
      // Without a node it enters the one just inserted, which is how a shallow copy becomes the
      // place for its content.
      case StepKind::Descend: current_parent_ = step.node ? step.node : current_node_; break;
      case StepKind::Ascend:
        // With a node it goes to that node's parent, as insertNode needs for a text; without one
        // it goes up from the current parent.
        if (step.node) current_parent_ = step.node;
        if (current_parent_) current_parent_ = RangeParentOf(*current_parent_);
        break;
      default: {
        const EsCallResult ran = RunNodeStep(step, call, result, restarted);
        if (ran == EsCallResult::Restart) {
          // The step stays at the front, so resuming runs the same step again, this time with the
          // nested state.
          nested_ = AsObject(result);
          return suspend();
        }
        if (ran != EsCallResult::Value) return ran;
      }
    }
    steps_.pop_front();
    // Only the step that waited is a restarted one; those after it must begin afresh.
    restarted = false;
  }
  return Done(result);
}

namespace {

/// The value that a run of steps left, or its answer other than a value: an exception, or the state it waits in.
DomResult<EsExportedValue> ValueOf(EsCallResult answer, EsExportedValue& value) {
  DOM_RETURN_IF_FAILED(DomFromAnswer(answer, value));
  return value;
}

/// The node that insertNode or surroundContents places; other objects are refused.
DomResult<DomNode*> NodeToPlace(EsObject& object) {
  DomObject* found = DomObject::FromEngineObject(&object);
  if (!found || !found->Is(DomKind::Node)) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  return static_cast<DomNode*>(found);
}

}  // namespace

// Each call gets an operation of its own. Prepare makes no change to the document, so a failure
// there leaves the content untouched.
DomResult<EsExportedValue> DomRange::StartContents(const DomCall& call, ContentMode mode, DomNode* inserted) {
  DomRuntime* runtime = GetDomRuntime();
  RangeContentOperation* operation = runtime ? RangeContentOperation::Make(*runtime, *this, mode) : nullptr;
  if (!operation) return DomFailure::NoMemory();
  DOM_RETURN_IF_FAILED(DomResult<void>::FromStatus(operation->Prepare(inserted)));
  EsExportedValue value;
  const EsCallResult answer = operation->Run(call, value, false);
  return ValueOf(answer, value);
}

DomResult<EsExportedValue> DomRange::ResumeContents(const DomCall& call, RangeContentOperation& operation) {
  // Read before ClearBusy, so that ending the busy state cannot lose it.
  const bool unexpected = unexpected_mutation();
  ClearBusy();
  // The remaining steps were planned for the tree as it was. If the range reports a change that it
  // did not expect, they are given up instead of being applied to another structure.
  if (unexpected) return DomFailure::Internal(InternalExceptionIndex::UnexpectedMutation);
  if (detached()) return DomExceptionCode::InvalidState;
  EsExportedValue value;
  const EsCallResult answer = operation.Run(call, value, true);
  return ValueOf(answer, value);
}

DomResult<EsExportedValue> DomRange::deleteContents(const DomCall& call) {
  DOM_RETURN_IF_FAILED(Preamble(call));
  return StartContents(call, ContentMode::Delete, nullptr);
}

DomResult<EsExportedValue> DomRange::extractContents(const DomCall& call) {
  DOM_RETURN_IF_FAILED(Preamble(call));
  return StartContents(call, ContentMode::Extract, nullptr);
}

DomResult<EsExportedValue> DomRange::cloneContents(const DomCall& call) {
  DOM_RETURN_IF_FAILED(Preamble(call));
  return StartContents(call, ContentMode::Clone, nullptr);
}

DomResult<EsExportedValue> DomRange::insertNode(const DomCall& call, EsObject& object) {
  DOM_RETURN_IF_FAILED(Preamble(call));
  DomResult<DomNode*> found = NodeToPlace(object);
  if (!found.ok()) return found.failure();
  DomNode& node = *found.value();
  DomDocument* document =
      node.GetNodeType() == DomNodeType::Document ? static_cast<DomDocument*>(&node) : node.GetOwnerDocument();
  // Checked before anything is split, so a node of another document leaves the range's text whole.
  if (document != this->document()) return DomExceptionCode::WrongDocument;
  // These kinds have no place among a container's children. A document fragment is let through
  // here, though surroundContents refuses it.
  switch (node.GetNodeType()) {
    case DomNodeType::Attribute:
    case DomNodeType::Entity:
    case DomNodeType::Document:
    case DomNodeType::DocumentType:
    case DomNodeType::Notation: return RangeException(RangeExceptionCode::InvalidNodeType);
    default: break;
  }
  return StartContents(call, ContentMode::Insert, &node);
}

/// What surroundContents keeps across its three restartable steps: extract, append, insert.
class RangeSurroundState final : public DomObject {
 public:
  static RangeSurroundState* Make(DomRuntime& runtime, DomNode& new_parent) {
    return BindPlain(std::unique_ptr<RangeSurroundState>(new RangeSurroundState(new_parent)), runtime);
  }
  void GCTrace(EsHeap& heap) override {
    if (new_parent_.GetEngineObject()) heap.Mark(new_parent_.GetEngineObject());
    // After the first step this is the extracted fragment. It is out of the document by then, so
    // the state has to keep it alive until it is appended.
    if (EsObject* const* kept = std::get_if<EsObject*>(&value)) heap.Mark(*kept);
    if (nested) heap.Mark(nested);
  }
  DomNode& new_parent() { return new_parent_; }

  // Indexes the Step values in RunSurroundStep and goes up only when a step has finished.
  int step = 0;
  EsExportedValue value;
  // The state left by the step that waits: a content operation for extract and insert, a tree
  // change's restart state for append.
  EsObject* nested = nullptr;

 private:
  explicit RangeSurroundState(DomNode& new_parent) : new_parent_(new_parent) {}
  DomNode& new_parent_;
};

namespace {

/// Extracts the range's content, or inserts `inserted` at its start; a restarted step resumes its operation.
EsCallResult RunContentStep(const DomCall& call, DomRange& range, ContentMode mode, DomNode* inserted,
                            EsObject* resumed, bool restarted, EsExportedValue& value) {
  // The operation already holds its range, mode and remaining steps, so the other arguments do not
  // matter on a restart.
  if (restarted) {
    auto* operation = dynamic_cast<RangeContentOperation*>(DomObject::FromEngineObject(resumed));
    if (!operation) return EsCallResult::Error;
    return operation->Run(call, value, true);
  }
  DomRuntime* runtime = range.GetDomRuntime();
  RangeContentOperation* operation = runtime ? RangeContentOperation::Make(*runtime, range, mode) : nullptr;
  if (!operation) return EsCallResult::NoMemory;
  if (const Status status = operation->Prepare(inserted); IsError(status)) return DomFailedAnswer(status);
  return operation->Run(call, value, false);
}

/// One of surroundContents's steps: extract the content, append it to the new parent, insert that.
EsCallResult RunSurroundStep(const DomCall& call, DomRange& range, RangeSurroundState& state, bool restarted,
                             EsExportedValue& value) {
  enum Step { Extract, Append, Insert };
  switch (state.step) {
    case Extract: return RunContentStep(call, range, ContentMode::Extract, nullptr, state.nested, restarted, value);
    case Append: {
      // The fragment that Extract answered; RunSurround stored it under `value`.
      auto* fragment = dynamic_cast<DomNode*>(DomObject::FromEngineObject(AsObject(state.value)));
      if (!fragment) return EsCallResult::Error;
      // A null reference appends, so children that the new parent already has stay in front of the
      // extracted ones.
      return state.new_parent().InsertBefore(
          *fragment, nullptr, call, value, restarted ? AsRestartState(std::exchange(state.nested, nullptr)) : nullptr);
    }
    default:
      // By now extracting has collapsed the range, so the new parent goes in where the content
      // was.
      return RunContentStep(call, range, ContentMode::Insert, &state.new_parent(), state.nested, restarted, value);
  }
}

/// Runs surroundContents's steps from the one that the state names. Each may wait for listeners; it is resumed
/// with the state that it left in `nested`.
DomResult<void> RunSurround(const DomCall& call, DomRange& range, RangeSurroundState& state, bool restarted) {
  constexpr int kSteps = 3;
  while (state.step < kSteps) {
    EsExportedValue value;
    const EsCallResult ran = RunSurroundStep(call, range, state, restarted, value);
    if (ran == EsCallResult::Restart) {
      // The inner state is kept here while this object is what the script call waits on; resuming
      // therefore comes back to the right step first and to its inner state from there.
      state.nested = AsObject(value);
      range.set_busy(true);
      return DomFailure::Suspend(*state.GetEngineObject());
    }
    if (ran != EsCallResult::Value) return DomFailure::FromAnswer(ran, std::move(value));
    // Only the fragment is needed later; the answers of the other steps are dropped so that they
    // cannot replace it.
    if (state.step == 0) state.value = value;
    ++state.step;
    restarted = false;
  }
  return {};
}

}  // namespace

DomResult<void> DomRange::surroundContents(const DomCall& call, EsObject& object) {
  DOM_RETURN_IF_FAILED(Preamble(call));
  DomResult<DomNode*> found = NodeToPlace(object);
  if (!found.ok()) return found.failure();
  DomNode& new_parent = *found.value();
  // The range may not cut through a node other than text that it partly holds.
  DomNode* common = common_ancestor();
  const bool one_container = start().container == end().container && start().container == common;
  // With ends in two containers, both must be texts directly under the common ancestor. In a P
  // holding "ab", a B with "c", and "de", a range from "ab" to "de" passes, as the B is whole; one
  // from "c" to "de" is refused.
  const auto hangs_from_common = [&](DomNode* container) {
    return RangeIsCharacterData(*container) && RangeParentOf(*container) == common;
  };
  if (!one_container && !(hangs_from_common(start().container) && hangs_from_common(end().container)))
    return RangeException(RangeExceptionCode::BadBoundaryPoints);
  // Refused before the first step, so the content is not taken out for a parent that could never
  // be inserted or filled.
  switch (new_parent.GetNodeType()) {
    case DomNodeType::Attribute:
    case DomNodeType::Entity:
    case DomNodeType::Document:
    case DomNodeType::DocumentType:
    case DomNodeType::DocumentFragment:
    case DomNodeType::Notation: return RangeException(RangeExceptionCode::InvalidNodeType);
    default: break;
  }
  DomRuntime* runtime = GetDomRuntime();
  RangeSurroundState* state = runtime ? RangeSurroundState::Make(*runtime, new_parent) : nullptr;
  if (!state) return DomFailure::NoMemory();
  return RunSurround(call, *this, *state, false);
}

// Used when extract, append or insert waited for listeners. A range detached meanwhile or a tree
// changed unexpectedly stops it here, and the steps already finished are not undone.
DomResult<void> DomRange::ResumeSurroundContents(const DomCall& call, RangeSurroundState& state) {
  if (detached()) return DomExceptionCode::InvalidState;
  const bool unexpected = unexpected_mutation();
  ClearBusy();
  if (unexpected) return DomFailure::Internal(InternalExceptionIndex::UnexpectedMutation);
  return RunSurround(call, *this, state, true);
}

// The rows live beside the content operations, whose states the restarted calls take. The methods that take the
// preamble make the origin check in it.
namespace {

using R = DomRange;
constexpr DomOrigin kInPreamble = DomOrigin::Unchecked;
constexpr DomCheckRule kWithoutArguments{.only_with_count = 0};

// The rows that name a second method are those that may wait: it is called on the restart with the
// state object in place of the script's arguments. insertNode, deleteContents, extractContents and
// cloneContents share one, since the operation knows its own mode; surroundContents has a state
// and a method of its own.
constexpr DomMethod kRangeMethods[] = {
    DomBind<&R::collapse, "b-", "b", kInPreamble>("collapse"),
    DomBind<&R::compareBoundaryPoints, "n-", "no", kInPreamble>("compareBoundaryPoints"),
    DomBind<&R::cloneRange, "", "", DomOrigin::Unchecked, nullptr, nullptr, kWithoutArguments>("cloneRange"),
    DomBind<&R::toString, "", "", DomOrigin::Unchecked>("toString"),
    DomBind<&R::detach, "", "", kInPreamble>("detach"),
    DomBind<&R::intersectsNode, "o-", "o", DomOrigin::Unchecked>("intersectsNode"),
    DomBind<&R::comparePoint, "on-", "on", DomOrigin::Unchecked>("comparePoint"),
    DomBind<&R::createContextualFragment, "s-", "s", DomOrigin::Unchecked>("createContextualFragment"),
    DomBind<&R::insertNode, "", "o", kInPreamble, &R::ResumeContents, nullptr, DomCheckRule{.only_with_count = 1}>(
        "insertNode"),
    DomBind<&R::surroundContents, "", "o", kInPreamble, &R::ResumeSurroundContents>("surroundContents"),
    DomBind<&R::setStart, "-n-", "on", kInPreamble>("setStart"),
    DomBind<&R::setEnd, "-n-", "on", kInPreamble>("setEnd"),
    DomBind<&R::setStartBefore, "", "o", kInPreamble>("setStartBefore"),
    DomBind<&R::setStartAfter, "", "o", kInPreamble>("setStartAfter"),
    DomBind<&R::setEndBefore, "", "o", kInPreamble>("setEndBefore"),
    DomBind<&R::setEndAfter, "", "o", kInPreamble>("setEndAfter"),
    DomBind<&R::selectNode, "", "o", kInPreamble>("selectNode"),
    DomBind<&R::selectNodeContents, "", "o", kInPreamble>("selectNodeContents"),
    DomBind<&R::deleteContents, "", "", kInPreamble, &R::ResumeContents, nullptr, kWithoutArguments>("deleteContents"),
    DomBind<&R::extractContents, "", "", kInPreamble, &R::ResumeContents, nullptr, kWithoutArguments>(
        "extractContents"),
    DomBind<&R::cloneContents, "", "", kInPreamble, &R::ResumeContents, nullptr, kWithoutArguments>("cloneContents"),
};

}  // namespace

DomPrototypeMethods DomRangePrototypeMethods() { return {kRangeMethods, {}}; }

}  // namespace torvi
