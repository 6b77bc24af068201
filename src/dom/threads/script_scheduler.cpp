/*
 * Runs the script threads of one document, or of none, in short slices on the message loop. A
 * thread enters `runnable_` through AddRunnable, which posts a run message; HandleCallback then
 * calls RunSlice, whose loop executes the first thread until it blocks, the time is up or the
 * queue is empty. Timeouts wait in `waiting_`, sorted by due time, and move to `runnable_` when
 * due; `held_` keeps those that are not to fire for now. While `in_slice_` is set, nothing may
 * delete the running thread, so removal and cancellation only suspend it and the slice finishes
 * the work. The listener pair at the top ties threads of two schedulers together.
 */
#include "dom/threads/script_scheduler.h"

#include <algorithm>

#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "dom/dom_environment.h"
#include "dom/dom_messages.h"
#include "dom/threads/script_threads.h"
#include "dom/threads/terminating_actions.h"
#include "foundation/arithmetic.h"
#include "foundation/core/status_condition.h"
#include "foundation/messages/message_handler.h"
#include "foundation/time/clock.h"
#include "prefs/collections/script_prefs.h"
#include "script/es_context.h"
#include "script/es_engine.h"

namespace torvi {
namespace {

MessageParam NextSchedulerId() {
  static MessageParam last_id = 0;
  return ++last_id;
}

/// Holds a thread of another document until the thread in front of it, of this one, has ended; and cancels that
/// thread when the one it stands in front of ends first.
class CrossDocumentInterruption {
 public:
  class Inner;

  /// Sits on the interrupted thread and owns nothing: the inner listener sits on the interrupting thread.
  class Outer final : public EsThreadListener {
   public:
    explicit Outer(Inner& inner) : inner_(&inner) {}
    ~Outer() override;
    Status OnSignal(EsThread& thread, int signal) override;
    // Called when the inner listener dies first, so that this one's destructor does not write to
    // freed memory.
    void Forget() { inner_ = nullptr; }

   private:
    Inner* inner_;
  };

  // Carries the keep-alive hold on the interrupted thread. The hold is let go once, by OnSignal or
  // by the destructor, and a null `interrupted_` marks that it has been given up.
  class Inner final : public EsThreadListener {
   public:
    Inner(EsThread& interrupting, EsThread& interrupted) : interrupting_(interrupting), interrupted_(&interrupted) {}
    ~Inner() override {
      if (outer_) outer_->Forget();
      // A thread that goes without its end being told still lets the other document's thread go.
      if (interrupted_) IgnoreStatus(interrupted_->ReleaseKeepAlive());
    }
    Status OnSignal(EsThread&, int signal) override {
      if (signal == static_cast<int>(EsThread::Signal::Notice)) return STATUS_OK;
      Status status = STATUS_OK;
      // Emptying the member first keeps the destructor, which `delete this` runs below, from
      // releasing the hold a second time.
      if (EsThread* interrupted = std::exchange(interrupted_, nullptr)) {
        interrupting_.SetInterruptedThread(nullptr);
        status = interrupted->ReleaseKeepAlive();
      }
      delete this;
      return status;
    }
    void SetOuter(Outer* outer) { outer_ = outer; }
    EsThread& interrupting() const { return interrupting_; }
    void ForgetInterrupted() {
      interrupted_ = nullptr;
      outer_ = nullptr;
    }

   private:
    EsThread& interrupting_;
    EsThread* interrupted_;
    Outer* outer_ = nullptr;
  };
};

CrossDocumentInterruption::Outer::~Outer() {
  // The interrupted thread is going: the inner listener must not reach for it any longer.
  if (inner_) inner_->ForgetInterrupted();
}

Status CrossDocumentInterruption::Outer::OnSignal(EsThread&, int signal) {
  if (signal == static_cast<int>(EsThread::Signal::Notice)) return STATUS_OK;
  Status status = STATUS_OK;
  if (Inner* inner = std::exchange(inner_, nullptr)) {
    EsThread& interrupting = inner->interrupting();
    // Both of the inner listener's pointers are cleared before the cancelling below. That signals
    // the interrupting thread and so reaches Inner::OnSignal, which must neither release a hold on
    // the thread now ending nor touch this listener.
    inner->ForgetInterrupted();
    interrupting.SetInterruptedThread(nullptr);
    // Only a cancelled thread takes its interrupter with it; one that has ended leaves it to run on its own.
    ScriptScheduler* scheduler = interrupting.GetScheduler();
    if (scheduler && signal == static_cast<int>(EsThread::Signal::Cancelled))
      status = scheduler->CancelThread(interrupting);
  }
  delete this;
  return status;
}

}  // namespace

ScriptScheduler::ScriptScheduler(DomRuntime* runtime, FramesDocument* document)
    : message_id_(NextSchedulerId()),
      runtime_(runtime),
      document_(document),
      handler_(document ? document->GetMessageHandler() : MainMessageHandler()),
      tab_(document ? document->GetTab() : nullptr) {}

// With `removing_` set, CancelThread returns at once, so a listener told of a cancellation cannot
// delete a thread that is being deleted here.
ScriptScheduler::~ScriptScheduler() {
  removing_ = true;
  CancelAndDelete(held_);
  CancelAndDelete(waiting_);
  CancelAndDelete(runnable_);
  UnregisterMessages();
}

// Takes the first thread anew each round, because the listeners told may change the queue. A
// listener that fails does not stop the clearing.
void ScriptScheduler::CancelAndDelete(List<EsThread>& queue) {
  while (EsThread* thread = queue.First()) {
    IgnoreStatus(TrapFrame::Run([&] { return thread->Signal(EsThread::Signal::Cancelled); }));
    if (thread == current_) current_ = nullptr;
    delete thread;
  }
}

// The script that wrote a new document in place of this one goes on, and so does what it schedules, for as long as
// the written document is shown.
bool ScriptScheduler::IsDocumentLive() const {
  if (!document_ || document_->IsCurrent()) return true;
  const FramesDocument* written = document_->GetScripts().GetReplacedBy();
  return written && written->IsCurrent();
}

// Without a document the global preference decides; a document without a script environment counts
// as allowed.
bool ScriptScheduler::MayRun() const {
  if (!document_) return ScriptPrefs::Get().Boolean(ScriptPref::Scripting);
  const DomEnvironment* environment = DomEnvironment::Of(document_->GetScripts());
  return !environment || environment->IsEnabled();
}

bool ScriptScheduler::IsWindowSuspended() const { return tab_ && tab_->AreScriptsSuspended(); }

// Looks at the first thread alone, since no other is executed before it; an empty queue is not
// blocked.
bool ScriptScheduler::IsFirstBlocked() const {
  return runnable_.First() && runnable_.First()->GetBlockType() != EsThread::BlockType::Unblocked;
}

// Takes over the thread: a refusal destroys it, and success is STATUS_SCRIPT_QUEUED, not
// STATUS_OK. With `interrupted` the thread goes directly in front of that one, otherwise to the
// end of the queue.
Status ScriptScheduler::AddRunnable(std::unique_ptr<EsThread> thread, EsThread* interrupted) {
  if (closed_ || !MayRun()) return STATUS_SCRIPT_NOT_STARTED;
  // A thread that interrupts another may still start in a document that is no longer live, because
  // the interrupted one waits for it.
  if (!interrupted && !IsDocumentLive()) return STATUS_SCRIPT_NOT_STARTED;
  if (terminating_pending_ && !interrupted) {
    // Only an event thread can still run, in front of a terminating thread that waits for a navigation to be decided.
    EsThread* last = runnable_.Last();
    if (thread->GetType() != EsThread::Kind::Event || !last || last->GetBlockType() != EsThread::BlockType::Navigation)
      return STATUS_SCRIPT_NOT_STARTED;
    interrupted = last;
  }
  if (thread->GetScheduler() && thread->GetScheduler() != this) return STATUS_ERROR;
  // Threads that interrupt one another without end, as listeners do whose work sends their event again, end as a
  // script whose calls go too deep.
  if (interrupted && interrupted->GetInterruptionDepth() + 1 >= kEsMaxControlDepth) {
    // The new thread would stand one deeper than the one it interrupts, so the greatest depth let
    // in is `kEsMaxControlDepth` - 1. The chain behind is aborted too, as refusing just this
    // thread would let the others go on and try again.
    interrupted->AbortChain(kEsControlOverflow);
    return STATUS_SCRIPT_NOT_STARTED;
  }
  // AddCrossDocument calls back into this method with a thread of this scheduler or with null, so
  // this branch is not taken a second time.
  if (interrupted && interrupted->GetScheduler() != this) return AddCrossDocument(std::move(thread), *interrupted);

  // The queue owns the thread from here on; an error returned below no longer destroys it through
  // the pointer.
  EsThread& added = *thread.release();
  if (interrupted) {
    // The running thread has to stop so that the loop in RunThreads comes round to the one now in
    // front of it.
    if (in_slice_ && interrupted == current_) interrupted->SuspendContext();
    runnable_.InsertBefore(added, interrupted);
    added.SetInterruptedThread(interrupted);
  } else {
    runnable_.Append(added);
  }
  added.SetScheduler(this);
  if (added.GetType() == EsThread::Kind::TerminatingAction)
    RETURN_IF_ERROR(OnTerminatingThreadAdded(static_cast<EsTerminatingActionThread&>(added)));
  // No message is needed within a slice: the loop takes the first thread afresh each round, and
  // RunSlice posts for what is left.
  if (in_slice_) return STATUS_SCRIPT_QUEUED;
  current_ = runnable_.First();
  RETURN_IF_ERROR(PostRunMessage());
  return STATUS_SCRIPT_QUEUED;
}

// Queues a thread here that interrupts one of another scheduler. AddRunnable places it in front of
// whatever thread of this scheduler is waiting for `interrupted`, if there is one; afterwards the
// link is set to the thread really interrupted.
Status ScriptScheduler::AddCrossDocument(std::unique_ptr<EsThread> thread, EsThread& interrupted) {
  EsThread& added = *thread;
  const Status status = AddRunnable(std::move(thread), FindInterruptedThread(interrupted));
  // Unless it was queued, the thread may be gone already, so `added` must not be used past this
  // point.
  if (status != STATUS_SCRIPT_QUEUED) return status;
  added.SetInterruptedThread(&interrupted);
  // Each listener is released from its pointer only after its thread has accepted it, because
  // AddListener may raise.
  const Status made = TrapFrame::Run([&] {
    auto inner = std::make_unique<CrossDocumentInterruption::Inner>(added, interrupted);
    auto outer = std::make_unique<CrossDocumentInterruption::Outer>(*inner);
    inner->SetOuter(outer.get());
    added.AddListener(*inner);
    inner.release();
    interrupted.AddListener(*outer);
    outer.release();
  });
  if (IsError(made)) return made;
  // The hold comes last, when the inner listener that will let it go is in place.
  interrupted.AddKeepAlive();
  return status;
}

// Finds the first thread in this queue that cannot go on until `thread` has ended, directly or
// through other documents; null if there is none. Say T1 of this document is interrupted by T2 of
// another, and T2 by a new thread for this document: starting at T2, the search finds T1, and the
// new thread goes in front of it. Put behind T1 it would never run, since T1 waits for T2 and T2
// for the new thread.
EsThread* ScriptScheduler::FindInterruptedThread(EsThread& thread) const {
  EsThread* found = nullptr;
  // True if `a` stands before `b` in this queue; a null `b`, nothing found yet, loses to any
  // candidate.
  const auto earlier = [this](EsThread* a, EsThread* b) {
    if (!b) return true;
    for (const EsThread& each : runnable_) {
      if (&each == a) return true;
      if (&each == b) return false;
    }
    return false;
  };
  // The threads behind this one in its queue have to wait for it as well, so their links count
  // too.
  for (EsThread* each = &thread; each; each = each->Next()) {
    EsThread* target = each->GetInterruptedThread();
    // A link within one queue needs no following: the interrupted thread stands further back and
    // the walk reaches it anyway.
    if (!target || target->GetScheduler() == each->GetScheduler()) continue;
    EsThread* candidate = target->GetScheduler() == this ? target : FindInterruptedThread(*target);
    if (candidate && earlier(candidate, found)) found = candidate;
  }
  return found;
}

// A thread without a scheduler is new and gets the next id. A repeating timeout coming back from
// RunThreads still belongs to this scheduler and so keeps the id that script knows it by.
Status ScriptScheduler::AddTimeout(std::unique_ptr<EsTimeoutThread> thread) {
  if (timeouts_refused_ || !MayRun()) return STATUS_SCRIPT_NOT_STARTED;
  if (!thread->GetScheduler()) {
    thread->SetScheduler(this);
    thread->SetId(++last_timeout_id_);
  } else if (thread->GetScheduler() != this) {
    return STATUS_ERROR;
  }
  thread->SetDueTime(GetRuntimeMS());
  EsTimeoutThread& added = *thread.release();
  InsertWaiting(added);
  // The pending message is timed for the first waiting thread, so it needs setting again only when
  // the new one takes that place.
  if (waiting_.First() == &added) RETURN_IF_ERROR(PostTimeoutMessage());
  return STATUS_SCRIPT_QUEUED;
}

// Keeps `waiting_` sorted by due time. PostTimeoutMessage and HandleDueTimeouts rely on it, as
// they judge by the first thread alone.
void ScriptScheduler::InsertWaiting(EsTimeoutThread& thread) {
  EsThread* later =
      std::ranges::find_if(
          waiting_, [&](const EsThread& each) { return thread.IsDueBefore(static_cast<const EsTimeoutThread&>(each)); })
          .
          operator->();
  waiting_.InsertBefore(thread, later);
}

void ScriptScheduler::HoldTimeouts() {
  held_.AppendAll(waiting_);
  // Nothing waits now, so this only takes back a timeout message that is on its way.
  IgnoreStatus(PostTimeoutMessage());
}

// Each thread is sorted in again, so that it takes its turn among timeouts added while it was
// held.
void ScriptScheduler::ReleaseHeldTimeouts() {
  while (EsThread* first = held_.First()) InsertWaiting(static_cast<EsTimeoutThread&>(*first));
}

// Joins the action to the terminating thread at the end of the queue, or makes such a thread if
// there is none. When the scheduler is closed the action is destroyed without being run, and the
// answer is still STATUS_OK.
Status ScriptScheduler::AddTerminatingAction(std::unique_ptr<EsTerminatingAction> action, EsThread* interrupted) {
  if (closed_) return STATUS_OK;
  // If a thread of this scheduler is itself waiting for `interrupted`, the action goes to the end
  // of the queue instead, so that the waiting thread runs first.
  if (interrupted && FindInterruptedThread(*interrupted)) interrupted = nullptr;
  EsThread* last = runnable_.Last();
  if (last && last->GetType() == EsThread::Kind::TerminatingAction) {
    static_cast<EsTerminatingActionThread*>(last)->AddAction(std::move(action));
    return STATUS_OK;
  }
  auto made = std::make_unique<EsTerminatingActionThread>();
  EsTerminatingActionThread& thread = *made;
  // The action goes first, so that the sub-documents told of the new thread see what it will do.
  thread.AddAction(std::move(action));
  const Status status = AddRunnable(std::move(made), interrupted);
  return IsError(status) ? status : STATUS_OK;
}

bool ScriptScheduler::CanAddTerminatingAction(bool final_only) const {
  const EsThread* last = runnable_.Last();
  return !last || last->GetType() != EsThread::Kind::TerminatingAction ||
         static_cast<const EsTerminatingActionThread*>(last)->CanAdd(final_only);
}

// Tells the queued threads that the document is about to end and has the sub-documents queue an
// action that waits on `thread`. When memory runs out RemoveAll clears the queues, so the caller
// must not use the thread after an error.
Status ScriptScheduler::OnTerminatingThreadAdded(EsTerminatingActionThread& thread) {
  Status status = STATUS_OK;
  for (EsThread& each : runnable_) {
    if (RanOutOfMemory(each.Signal(EsThread::Signal::Notice))) status = STATUS_NO_MEMORY;
  }
  if (document_ && IsOk(status)) {
    // Every document inside this one unloads first, and holds the thread until it has.
    for (FramesDocument* frame : document_->GetFrameTree().GetDocuments()) {
      ScriptScheduler* scheduler = Of(frame->GetScripts());
      if (!scheduler) continue;
      const Status queued =
          TrapFrame::Run([&] { return scheduler->AddTerminatingAction(std::make_unique<EsWaitAction>(thread)); });
      if (RanOutOfMemory(queued)) status = STATUS_NO_MEMORY;
    }
  }
  if (RanOutOfMemory(status)) {
    RemoveAll();
    return status;
  }
  // From now on AddRunnable turns away threads that interrupt nothing, apart from events that can
  // go in front of a thread waiting for a navigation.
  terminating_pending_ = true;
  return STATUS_OK;
}

void ScriptScheduler::TerminatingThreadDone() { terminating_pending_ = false; }

// Closes the scheduler until Reopen. During a slice the runnable threads stay, since one of them
// is executing; the request is noted and RunSlice calls this again after its loop.
void ScriptScheduler::RemoveThreads(ThreadRemoval removal) {
  removing_ = true;
  closed_ = true;
  if (in_slice_) {
    removal_requested_ = true;
    if (current_) current_->SuspendContext();
  } else {
    CancelAndDelete(runnable_);
    current_ = nullptr;
    slice_message_pending_ = false;
  }
  // Timeouts can be deleted even during a slice, because the slice executes from `runnable_`
  // alone.
  if (removal == ThreadRemoval::RunnableAndWaiting) {
    timeouts_refused_ = true;
    CancelAndDelete(held_);
    CancelAndDelete(waiting_);
  }
  UnregisterMessages();
  removing_ = false;
}

// Empties the three queues but, unlike RemoveThreads, leaves the scheduler open for new threads.
// It does nothing during a slice, so RunSlice calls it after clearing `in_slice_`.
void ScriptScheduler::RemoveAll() {
  if (in_slice_) return;
  removing_ = true;
  CancelAndDelete(runnable_);
  CancelAndDelete(held_);
  CancelAndDelete(waiting_);
  UnregisterMessages();
  current_ = nullptr;
  removing_ = false;
}

Status ScriptScheduler::Reopen() {
  terminating_pending_ = false;
  closed_ = false;
  // Removing the threads also took back the timeout message, so the waiting timeouts are started
  // again here. HandleDueTimeouts answers an empty list with STATUS_ERROR, hence the test.
  return HasWaiting() ? HandleDueTimeouts() : STATUS_OK;
}

// Takes the thread out of its queue without deleting it; the caller owns it afterwards.
void ScriptScheduler::ThreadFinished(EsThread& thread) {
  if (thread.GetScheduler() != this) return;
  if (&thread == current_) current_ = nullptr;
  thread.ListElement<EsThread>::Unlink();
  if (runnable_.IsEmpty()) NotifyIdle();
}

void ScriptScheduler::NotifyIdle() {
  if (document_) document_->GetScripts().OnScriptsIdle();
}

// Signals the thread, cancels those that interrupt it from in front, and then deletes it, unless
// it is the one running.
Status ScriptScheduler::CancelThread(EsThread& thread) {
  if (removing_) return STATUS_OK;
  bool out_of_memory = RanOutOfMemory(thread.Signal(EsThread::Signal::Cancelled));
  // Threads in front of this one that interrupt it go first.
  for (EsThread* before = thread.Previous(); before && thread.GetInterrupterCount() > 0;) {
    // Read now, because `before` may be deleted below.
    EsThread* next = before->Previous();
    if (before->GetInterruptedThread() == &thread) {
      // One already told of its end is not cancelled again; cutting its link is enough. This also
      // covers the running thread, which a cancellation signals but leaves in the queue, so that
      // the walk meets it a second time.
      if (before->IsSignalled()) {
        before->SetInterruptedThread(nullptr);
      } else {
        out_of_memory |= RanOutOfMemory(CancelThread(*before));
        // The nested call may have deleted several threads further forward, `next` among them, so
        // the walk starts again from this thread.
        next = thread.Previous();
      }
    }
    before = next;
  }
  // The running thread cannot be deleted underneath its own Execute; it is suspended, and
  // RunThreads deletes it once it has finished.
  if (in_slice_ && &thread == current_) {
    thread.SuspendContext();
  } else {
    const bool was_current = &thread == current_;
    // Asked before unlinking, as the queue no longer contains the thread afterwards. Cancelling a
    // thread from another list must not report the scripts as idle.
    const bool runnable = runnable_.Contains(thread);
    thread.ListElement<EsThread>::Unlink();
    delete &thread;
    if (was_current) {
      current_ = runnable_.First();
      out_of_memory |= RanOutOfMemory(PostRunMessage());
    }
    if (runnable && runnable_.IsEmpty()) NotifyIdle();
  }
  return out_of_memory ? STATUS_NO_MEMORY : STATUS_OK;
}

// Looks through the runnable, the waiting and the held timeouts; an id that is not found is no
// error.
Status ScriptScheduler::CancelTimeout(uint32_t id) {
  // Kept for comparison alone: the thread may be deleted below, so the pointer must not be
  // followed afterwards.
  EsThread* first_waiting = waiting_.First();
  const auto matches = [id](const EsThread& each) {
    return each.GetType() == EsThread::Kind::Timeout && static_cast<const EsTimeoutThread&>(each).GetId() == id;
  };
  if (auto running = std::ranges::find_if(runnable_, matches); running != runnable_.end()) {
    // A timeout that has started, perhaps the very one that asks for this, finishes its run and
    // just does not repeat.
    if (running->HasStarted()) {
      static_cast<EsTimeoutThread&>(*running).ClearRepeat();
    } else {
      RETURN_IF_ERROR(CancelThread(*running));
    }
  } else if (auto waiting = std::ranges::find_if(waiting_, matches); waiting != waiting_.end()) {
    IgnoreStatus(waiting->Signal(EsThread::Signal::Cancelled));
    delete &*waiting;
  } else if (auto held = std::ranges::find_if(held_, matches); held != held_.end()) {
    IgnoreStatus(held->Signal(EsThread::Signal::Cancelled));
    delete &*held;
  }
  // The message on its way was timed for the thread that was first before.
  if (waiting_.First() != first_waiting) return PostTimeoutMessage();
  return STATUS_OK;
}

// A thread further back is not executing, so for it noting the type is enough.
void ScriptScheduler::Block(EsThread& thread, EsThread::BlockType type) {
  thread.SetBlockType(type);
  if (in_slice_ && &thread == runnable_.First() && current_) current_->SuspendContext();
}

// Unblocking a thread that is not blocked is an error. One further back gets no message; it runs
// when it comes to the front.
Status ScriptScheduler::Unblock(EsThread& thread) {
  if (thread.GetBlockType() == EsThread::BlockType::Unblocked) return STATUS_ERROR;
  thread.SetBlockType(EsThread::BlockType::Unblocked);
  if (&thread == runnable_.First()) return PostRunMessage();
  return STATUS_OK;
}

EsThread* ScriptScheduler::GetCurrentThread() {
  if (!current_) current_ = runnable_.First();
  return current_;
}

WideString ScriptScheduler::GetThreadContextDescription() const {
  return in_slice_ && current_ ? current_->GetInfoString() : WideString(u"Unknown context");
}

// The flag is set only on success, so a failed registration is tried again at the next post.
Status ScriptScheduler::RegisterMessages() {
  if (messages_registered_) return STATUS_OK;
  if (!handler_) return STATUS_ERROR;
  RETURN_IF_ERROR(TrapFrame::Run([&] {
    handler_->SetCallBackList(this, message_id_, {MSG_ES_RUN_SLICE, MSG_ES_TIMEOUT});
  }));
  messages_registered_ = true;
  return STATUS_OK;
}

void ScriptScheduler::UnregisterMessages() {
  if (timeout_message_pending_) RemoveDelayedMessage(handler_, MSG_ES_TIMEOUT, message_id_);
  if (messages_registered_ && handler_) handler_->UnsetCallBacks(this);
  slice_message_pending_ = timeout_message_pending_ = messages_registered_ = false;
}

// Keeps at most one run message on its way, and answers STATUS_OK when there is nothing to post
// for. RunSlice and Unblock call it again when their part of the condition has changed.
Status ScriptScheduler::PostRunMessage() {
  if (closed_ || slice_message_pending_ || runnable_.IsEmpty() || IsFirstBlocked() || in_slice_ || IsWindowSuspended())
    return STATUS_OK;
  // Runnable threads go before timeouts; RunSlice sets the timeout message again when none of them
  // is left.
  if (std::exchange(timeout_message_pending_, false)) RemoveDelayedMessage(handler_, MSG_ES_TIMEOUT, message_id_);
  RETURN_IF_ERROR(RegisterMessages());
  slice_message_pending_ = true;
  if (PostDelayedMessage(handler_, MSG_ES_RUN_SLICE, message_id_)) return STATUS_OK;
  slice_message_pending_ = false;
  return STATUS_NO_MEMORY;
}

Status ScriptScheduler::PostRunMessageLast() {
  // The pending message is withdrawn and posted anew, so that messages already waiting are handled
  // before it.
  if (std::exchange(slice_message_pending_, false)) RemoveDelayedMessage(handler_, MSG_ES_RUN_SLICE, message_id_);
  return PostRunMessage();
}

Weak<ScriptStep> ScriptScheduler::QueueStep(std::function<bool()> run) {
  auto thread = std::make_unique<EsStepThread>(std::move(run));
  // Taken while the thread is still at hand, because AddRunnable takes it over and may destroy it.
  Weak<ScriptStep> step = &thread->step();
  IgnoreStatus(AddRunnable(std::move(thread)));
  return step;
}

Status ScriptScheduler::QueueNavigation(DocumentManager& manager, ScriptNavigation navigation, const EsThread* origin,
                                        EsThread* interrupted) {
  return AddTerminatingAction(std::make_unique<EsOpenUrlAction>(manager, std::move(navigation), origin), interrupted);
}

bool ScriptScheduler::QueueDocumentSwitch(std::function<void()> switch_documents, EsThread* waiting) {
  // Blocked before the action is added: done afterwards, this would undo a release already given
  // by a refused switch, and the thread would wait for nothing. The block type then tells the
  // caller whether it still has to wait.
  if (waiting) waiting->Block(EsThread::BlockType::HistoryNavigation);
  IgnoreStatus(AddTerminatingAction(std::make_unique<EsSwitchDocumentAction>(std::move(switch_documents), waiting)));
  // A scheduler that refused the switch has already let the waiting thread go.
  return waiting && waiting->GetBlockType() == EsThread::BlockType::HistoryNavigation;
}

ScriptScheduler* ScriptScheduler::Of(const DocumentScriptHost& scripts) {
  DomEnvironment* environment = DomEnvironment::Of(scripts);
  return environment ? &environment->GetScheduler() : nullptr;
}

Status ScriptScheduler::PostTimeoutMessage() {
  if (std::exchange(timeout_message_pending_, false)) RemoveDelayedMessage(handler_, MSG_ES_TIMEOUT, message_id_);
  if (closed_ || slice_message_pending_ || HasRunnable() || !HasWaiting() || in_slice_) return STATUS_OK;
  const uint32_t remaining = static_cast<const EsTimeoutThread*>(waiting_.First())->GetRemaining(GetRuntimeMS());
  // A timeout that is due already moves to the runnable queue at once, without a message.
  if (remaining == 0) return HandleDueTimeouts();
  RETURN_IF_ERROR(RegisterMessages());
  timeout_message_pending_ = true;
  if (PostDelayedMessage(handler_, MSG_ES_TIMEOUT, message_id_, 0, remaining)) return STATUS_OK;
  timeout_message_pending_ = false;
  return STATUS_NO_MEMORY;
}

void ScriptScheduler::HandleCallback(MessageId message, MessageParam, MessageParam) {
  // The slice may end with this scheduler gone.
  Tab* const tab = tab_;
  Status status = STATUS_OK;
  // The flag has to be set still: a message withdrawn after it was posted is ignored if it arrives
  // all the same.
  if (message == MSG_ES_RUN_SLICE && std::exchange(slice_message_pending_, false)) {
    status = RunSlice();
  } else if (message == MSG_ES_TIMEOUT && std::exchange(timeout_message_pending_, false)) {
    status = HandleDueTimeouts();
  }
  // Running out of memory is the one failure reported from here, to the tab if there is one.
  if (status != STATUS_NO_MEMORY) return;
  if (tab) {
    tab->RecordStatusCondition(status);
  } else {
    RecordStatusCondition(status);
  }
}

Status ScriptScheduler::HandleDueTimeouts() {
  if (waiting_.IsEmpty()) return STATUS_ERROR;
  if (!IsDocumentLive()) return STATUS_OK;
  const double now = GetRuntimeMS();
  if (static_cast<EsTimeoutThread*>(waiting_.First())->GetRemaining(now) > 0) return PostTimeoutMessage();
  // AddRunnable would refuse the timeouts now and so destroy them; left in the list, they can be
  // taken up by Reopen.
  if (terminating_pending_) return STATUS_OK;
  while (EsThread* first = waiting_.First()) {
    if (static_cast<EsTimeoutThread*>(first)->GetRemaining(now) > 0) break;
    first->ListElement<EsThread>::Unlink();
    // AddRunnable must not take it for a thread of another scheduler.
    first->SetScheduler(nullptr);
    // Taken in due order and appended, the timeouts also run in that order. One that is refused is
    // destroyed.
    const Status status = AddRunnable(std::unique_ptr<EsThread>(first));
    if (IsError(status)) return status;
  }
  return STATUS_OK;
}

// Besides answering, it stores the elapsed time that RetuneBudget reads after the loop. A clock
// that went backwards counts as no time.
bool ScriptScheduler::SliceTimeUp() {
  const double now = GetRuntimeMS();
  elapsed_ = now > slice_start_ ? SaturateCast<uint32_t>(now - slice_start_) : 0;
  return elapsed_ >= kSliceMs;
}

void ScriptScheduler::DeleteFinishedThread(EsThread& thread) {
  if (&thread == current_) current_ = nullptr;
  delete &thread;
  if (runnable_.IsEmpty()) NotifyIdle();
}

Status ScriptScheduler::RunSlice() {
  if (in_slice_) return STATUS_ERROR;
  // With scripting switched off the runnable threads are dropped, but the scheduler opens again at
  // once, unlike below, where the document is no longer shown and it stays closed.
  if (!MayRun()) {
    RemoveThreads(ThreadRemoval::Runnable);
    return Reopen();
  }
  if (IsWindowSuspended()) return STATUS_OK;
  if (document_ && !document_->IsCurrent() && !document_->GetScripts().GetReplacedBy()) {
    RemoveThreads(ThreadRemoval::Runnable);
    return STATUS_OK;
  }
  slice_start_ = GetRuntimeMS();
  elapsed_ = 0;
  in_slice_ = true;
  int steps = 0;
  const Status status = RunThreads(steps);
  // Cleared before what follows, since RemoveThreads would just defer again and RemoveAll and
  // PostRunMessage do nothing while it is set.
  in_slice_ = false;
  RetuneBudget(steps);
  if (std::exchange(removal_requested_, false)) RemoveThreads(ThreadRemoval::Runnable);
  Status result = status;
  if (IsError(status)) {
    RemoveAll();
  } else if (HasRunnable()) {
    result = PostRunMessage();
  } else if (HasWaiting()) {
    result = PostTimeoutMessage();
  }
  // Last, since it may delete this scheduler.
  if (std::function<void()> action = std::exchange(after_slice_, nullptr)) action();
  // `result` is a local, so returning it needs nothing of the scheduler.
  return result;
}

// Outside a slice the action runs immediately. One action is kept, and a later one in the same
// slice replaces it.
void ScriptScheduler::RunAfterSlice(std::function<void()> action) {
  if (!in_slice_) return action();
  after_slice_ = std::move(action);
}

// Executes the first thread over and over, each time for one step budget, and adds the steps used
// to `steps`.
Status ScriptScheduler::RunThreads(int& steps) {
  current_ = runnable_.First();
  Status error = STATUS_OK;
  while (!removal_requested_ && !runnable_.IsEmpty() && !runnable_.First()->IsBlocked() && !SliceTimeUp() &&
         IsOk(error)) {
    EsThread& thread = *current_;
    // A thread that ended while others stood in front of it stays queued. When it is first again
    // it is neither executed nor signalled anew, only deleted.
    if (!thread.IsFinished()) {
      const int given = EsEngine::collect_every_step ? 1 : step_budget_;
      int budget = given;
      // What a thread raises ends it like a failure it returns, and the slice stays well-formed.
      error = TrapFrame::Run([&] { return thread.Execute(budget); });
      // Execute counts the budget down: given 1000 with 300 left, 700 steps were used.
      steps += given - budget;
    }
    // Read before the thread may be deleted; acted on at the end of the round.
    const bool yield = thread.TakeYield();
    if (thread.GetType() == EsThread::Kind::Timeout && static_cast<EsTimeoutThread&>(thread).TakeRequeue()) {
      // A repeating timeout goes back to wait for its next turn, keeping its id.
      ThreadFinished(thread);
      // ThreadFinished has taken the thread out of the queue, so the pointer owns it, and a
      // refusal destroys it.
      const Status requeued = AddTimeout(std::unique_ptr<EsTimeoutThread>(static_cast<EsTimeoutThread*>(&thread)));
      if (IsError(requeued)) error = requeued;
    } else if (thread.IsFinished() || IsError(error)) {
      if (!thread.IsSignalled()) {
        last_error_ = IsError(error) ? error : STATUS_OK;
        const bool failed = thread.IsFailed() || IsError(error);
        const Status signalled = TrapFrame::Run(
            [&] { return thread.Signal(failed ? EsThread::Signal::Failed : EsThread::Signal::Finished); });
        if (RanOutOfMemory(signalled)) error = STATUS_NO_MEMORY;
      }
      // Threads still in front may interrupt this one and point to it, so it stays until they are
      // gone.
      if (!thread.Previous()) {
        thread.ListElement<EsThread>::Unlink();
        DeleteFinishedThread(thread);
      }
    }
    current_ = runnable_.First();
    if (yield) break;
  }
  return error;
}

void ScriptScheduler::RetuneBudget(int steps) {
  // A short slice or few steps give too rough a rate, so the budget stays as it was. The test also
  // keeps the division below from dividing by zero.
  if (elapsed_ <= kCallMs || steps <= kFirstStepBudget) return;
  // The steps that take one call's share of time at the rate just measured.
  const float budget = static_cast<float>(steps) * 100.0f / static_cast<float>(elapsed_) * 0.2f;
  // For example, 50000 steps in 200 ms are 250 per ms; times 100 and 0.2 that gives 5000, the
  // steps of 20 ms. The first budget is the lower bound.
  step_budget_ = std::max(kFirstStepBudget, SaturateCast<int>(budget));
}

}  // namespace torvi
