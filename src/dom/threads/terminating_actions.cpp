/*
 * Runs the actions by which a script leaves, replaces or closes its document, in one thread per
 * document that comes after the work queued before it. AddAction decides by traits which actions
 * stay in the list. The first Execute prepares them all and sends the unload event or waits for a
 * load; a later one runs them in order and tells the scheduler. Actions keep raw pointers to
 * threads of this or other documents, so blocks are lifted and listeners detached both when an
 * action runs and when it is deleted early.
 */
#include "dom/threads/terminating_actions.h"

#include "browsing/browsing_messages.h"
#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "document/logical_document.h"
#include "dom/dom_environment.h"
#include "dom/threads/script_scheduler.h"
#include "foundation/messages/message_handler.h"

namespace torvi {

EsOpenUrlAction::EsOpenUrlAction(DocumentManager& manager, ScriptNavigation request, const EsThread* origin)
    : EsTerminatingAction({.final = false, .replaceable = true, .unloads = origin == nullptr}),
      manager_(manager),
      request_(std::move(request)) {
  // Copies the information, because the asking thread may be gone by the time the load starts.
  if (origin) origin_ = origin->GetInfo();
}

EsOpenUrlAction::~EsOpenUrlAction() {
  // The manager holds a bare pointer to the action while registered_ is set, so it must be cleared
  // before the action goes.
  if (registered_) manager_.SetPendingNavigation(nullptr);
  if (waiting_) IgnoreStatus(UnblockWaiter());
}

// Empties blocked_ first, so a second call does nothing. A thread that is by now blocked for
// another reason is left alone.
Status EsOpenUrlAction::UnblockWaiter() {
  EsTerminatingActionThread* blocked = std::exchange(blocked_, nullptr);
  if (!blocked || blocked->GetBlockType() != EsThread::BlockType::Navigation) return STATUS_OK;
  return blocked->Unblock(EsThread::BlockType::Navigation);
}

// An action that is not the last stays unprepared, and Run then starts its load without waiting
// for an answer.
Status EsOpenUrlAction::Prepare(EsTerminatingActionThread& thread, bool has_unload_handler, bool& no_wait) {
  if (!thread.IsLastAction(*this)) return STATUS_OK;
  return Open(&thread, has_unload_handler, no_wait);
}

Status EsOpenUrlAction::Open(EsTerminatingActionThread* thread, bool has_unload_handler, bool& no_wait) {
  // A script that moves to a place in its own page while the page is still arriving ends that load first.
  FramesDocument* shown = manager_.GetCurrentDocument();
  if (origin_ && shown && request_.url.HasRelativeName() && request_.url == shown->GetDocumentUrl() &&
      shown->GetDocumentUrl().GetLoadStatus() != LoadStatus::Aborted) {
    manager_.StopLoading();
  }
  manager_.SetOriginInfo(origin_.value_or(EsThreadInfo()));
  if (request_.reload) manager_.SetReloadParameters(*request_.reload);
  manager_.OpenURL(request_.url, request_.referrer, request_.options);

  // Outside these two states no content is on its way. no_wait then makes Execute skip the unload
  // event, and the document stays as it is.
  const LoadState state = manager_.GetLoadState();
  if (state != LoadState::Loading && state != LoadState::WaitingForContent) {
    no_wait = true;
  } else if (thread && has_unload_handler) {
    // The block makes Execute put the unload event off until OnContentArrived or Cancel lifts it.
    // Without a thread or an unload handler the load simply goes on, and Run finds nothing left to
    // do.
    thread->Block(EsThread::BlockType::Navigation);
    blocked_ = thread;
    waiting_ = true;
    registered_ = true;
    manager_.SetPendingNavigation(this);
  }
  prepared_ = true;
  return STATUS_OK;
}

void EsOpenUrlAction::OnContentArrived(bool header_flag, bool plugin_content) {
  registered_ = false;
  IgnoreStatus(SetDecision(header_flag, plugin_content));
}

// Stores both flags before the thread is let go, since Run builds its message from them.
Status EsOpenUrlAction::SetDecision(bool header_flag, bool plugin_content) {
  header_flag_ = header_flag;
  plugin_content_ = plugin_content;
  return UnblockWaiter();
}

void EsOpenUrlAction::Cancel() {
  registered_ = false;
  cancelled_ = true;
  EsTerminatingActionThread* thread = blocked_;
  // Must come before UnblockWaiter, which empties blocked_. With the pending unload cleared, the
  // next Execute goes straight to the actions, and Run returns at once because cancelled_ is set.
  if (thread && thread->IsLastAction(*this)) thread->ClearUnloadPending();
  IgnoreStatus(UnblockWaiter());
}

Status EsOpenUrlAction::Run(EsTerminatingActionThread& thread) {
  if (cancelled_) return STATUS_OK;
  if (!prepared_) {
    bool no_wait = false;
    return Open(nullptr, false, no_wait);
  }
  if (!waiting_ || !thread.IsLastAction(*this)) return STATUS_OK;
  // With waiting_ cleared, the destructor no longer tries to unblock the thread.
  prepared_ = waiting_ = false;
  // Packs the decision into one parameter: a document that is no plug-in's gives kHeaderFlagBit
  // alone, and both flags give the two bits together.
  const MessageParam decision = (header_flag_ ? kHeaderFlagBit : 0) | (plugin_content_ ? kPluginContentBit : 0);
  if (!PostDelayedMessage(manager_.GetMessageHandler(), MSG_SHOW_CONTENT,
                          static_cast<MessageParam>(manager_.GetFrameId()), decision)) {
    return STATUS_NO_MEMORY;
  }
  return STATUS_OK;
}

EsCloseWindowAction::~EsCloseWindowAction() {
  // Run empties done_ when it reports, so this is reached only by an action dropped before it ran,
  // and the callback hears exactly one answer.
  if (done_) done_(false);
}

Status EsCloseWindowAction::Run(EsTerminatingActionThread&) {
  const bool sent = PostDelayedMessage(handler_, MSG_CLOSE_WINDOW, window_id_);
  if (done_) std::exchange(done_, nullptr)(sent);
  return sent ? STATUS_OK : STATUS_NO_MEMORY;
}

Status EsHistoryStepAction::Run(EsTerminatingActionThread&) {
  if (step_) std::exchange(step_, nullptr)();
  return STATUS_OK;
}

/// Lets the action forget a waiting thread that ends first.
class EsSwitchDocumentAction::ThreadListener final : public EsThreadListener {
 public:
  explicit ThreadListener(EsSwitchDocumentAction& action) : action_(&action) {}
  ~ThreadListener() override {
    if (action_) action_->Forget();
  }
  Status OnSignal(EsThread&, int signal) override {
    // Any signal but a notice means that the thread is ending; the deletion makes the action
    // forget it through the destructor.
    if (signal != static_cast<int>(EsThread::Signal::Notice)) delete this;
    return STATUS_OK;
  }
  void Detach() { action_ = nullptr; }

 private:
  EsSwitchDocumentAction* action_;
};

// Being final and not replaceable, the switch causes every action added after it to be discarded.
// The constructor only listens to the waiting thread; it does not block it.
EsSwitchDocumentAction::EsSwitchDocumentAction(std::function<void()> switch_documents, EsThread* waiting)
    : EsTerminatingAction({.final = true, .replaceable = false, .unloads = false}),
      switch_(std::move(switch_documents)) {
  if (!waiting) return;
  auto listener = std::make_unique<ThreadListener>(*this);
  waiting->AddListener(*listener);
  listener_ = listener.release();
  waiting_ = waiting;
}

EsSwitchDocumentAction::~EsSwitchDocumentAction() {
  // A switch that never comes, because its document went first, must not leave the writer waiting for good.
  IgnoreStatus(ReleaseWaiting());
}

void EsSwitchDocumentAction::Forget() {
  listener_ = nullptr;
  waiting_ = nullptr;
}

Status EsSwitchDocumentAction::ReleaseWaiting() {
  EsThread* waiting = std::exchange(waiting_, nullptr);
  if (ThreadListener* listener = std::exchange(listener_, nullptr)) {
    // Detached first, so that the listener's destructor does not call back into the action.
    listener->Detach();
    delete listener;
  }
  if (!waiting || waiting->GetBlockType() != EsThread::BlockType::HistoryNavigation) return STATUS_OK;
  return waiting->Unblock(EsThread::BlockType::HistoryNavigation);
}

Status EsSwitchDocumentAction::Run(EsTerminatingActionThread&) {
  // The waiting thread is released before the switch, and a failure here leaves the switch undone.
  RETURN_IF_ERROR(ReleaseWaiting());
  if (switch_) std::exchange(switch_, nullptr)();
  return STATUS_OK;
}

/// Lets the action forget a held thread that ends first.
class EsWaitAction::ThreadListener final : public EsThreadListener {
 public:
  explicit ThreadListener(EsWaitAction& action) : action_(&action) {}
  ~ThreadListener() override {
    if (action_) action_->listener_ = nullptr;
  }
  Status OnSignal(EsThread&, int signal) override {
    if (signal == static_cast<int>(EsThread::Signal::Notice)) return STATUS_OK;
    // Clears held_ before the listener goes, so that Release does not touch a thread that has
    // ended.
    if (action_) action_->held_ = nullptr;
    delete this;
    return STATUS_OK;
  }
  void Forget() { action_ = nullptr; }

 private:
  EsWaitAction* action_;
};

EsWaitAction::EsWaitAction(EsTerminatingActionThread& held)
    : EsTerminatingAction({.final = true, .replaceable = false, .unloads = true, .holds_thread = true}), held_(&held) {}

EsWaitAction::~EsWaitAction() { IgnoreStatus(Release()); }

// The hold begins here and not in the constructor, so an action that AddAction discards has
// blocked nothing. The listener doubles as the mark that the hold was taken, which makes a second
// call harmless.
void EsWaitAction::OnQueued(EsTerminatingActionThread&) {
  if (!held_ || listener_) return;
  held_->Hold();
  auto listener = std::make_unique<ThreadListener>(*this);
  listener_ = listener.get();
  held_->AddListener(*listener);
  listener.release();
}

Status EsWaitAction::Run(EsTerminatingActionThread&) { return Release(); }

// Empties both pointers, so the destructor's call after Run does not release the hold twice.
Status EsWaitAction::Release() {
  if (listener_) {
    std::exchange(listener_, nullptr)->Forget();
    // The listener stays with the thread, harmless, until the thread ends.
  }
  EsTerminatingActionThread* held = std::exchange(held_, nullptr);
  return held ? held->Release() : STATUS_OK;
}

// Clears the list while the rest of the thread is still whole, because an action's destructor may
// call back to unblock it.
EsTerminatingActionThread::~EsTerminatingActionThread() { actions_.Clear(); }

// GetCurrentThread falls back to the first runnable thread when none is being run, so the slice
// has to be tested too.
bool EsTerminatingActionThread::IsRunning() const {
  const ScriptScheduler* scheduler = GetScheduler();
  return scheduler && scheduler->IsInSlice() && const_cast<ScriptScheduler*>(scheduler)->GetCurrentThread() == this;
}

// A history step (final, replaceable) takes the place of a waiting address to open, but an address
// added after a history step is discarded. A window close replaces the history step, and nothing
// can follow the close. An ordinary action that is not replaceable goes in front of a replaceable
// final one. While the thread runs, superseded actions stay in the list, since Execute may be
// walking through it.
void EsTerminatingActionThread::AddAction(std::unique_ptr<EsTerminatingAction> action) {
  EsTerminatingAction* last = actions_.Last();
  EsTerminatingAction* added = action.get();
  if (!last) {
    actions_.Append(std::move(action));
  } else if (last->traits().final) {
    if (!last->traits().replaceable || action->traits().replaceable) return;  // discarded
    if (action->traits().final) {
      if (!IsRunning()) actions_.Remove(*last);
      actions_.Append(std::move(action));
    } else {
      actions_.InsertBefore(std::move(action), last);
    }
  } else {
    if (last->traits().replaceable && !IsRunning()) actions_.Remove(*last);
    actions_.Append(std::move(action));
  }
  if (added->traits().holds_thread) added->OnQueued(*this);
}

bool EsTerminatingActionThread::CanAdd(bool final_only) const {
  const EsTerminatingAction* last = actions_.Last();
  // With a history step last this is true, unless final_only is set; with a window close last it
  // is false either way.
  return !last || !last->traits().final || (last->traits().replaceable && !final_only);
}

void EsTerminatingActionThread::Hold() {
  // Holds are counted but block once: after two calls the first Release leaves the count at 1 and
  // the thread blocked, and the second unblocks it.
  if (hold_count_++ == 0) Block(EsThread::BlockType::TerminatingActions);
}

Status EsTerminatingActionThread::Release() {
  if (hold_count_ == 0 || --hold_count_ > 0) return STATUS_OK;
  return Unblock(EsThread::BlockType::TerminatingActions);
}

bool EsTerminatingActionThread::HasUnloadHandler() const {
  FramesDocument* document = GetScheduler() ? GetScheduler()->GetFramesDocument() : nullptr;
  DomEnvironment* environment = document ? DomEnvironment::Of(document->GetScripts()) : nullptr;
  const LogicalDocument* logical = document ? document->GetLogicalDocument() : nullptr;
  const HtmlElement* body = logical ? logical->GetBodyElement() : nullptr;
  // The body's unload handlers are the window's, so the test looks beyond the element itself.
  return environment && body && environment->HasEventHandler(*body, DomEventType::Unload, true);
}

Status EsTerminatingActionThread::SendUnload() {
  if (FramesDocument* document = GetScheduler()->GetFramesDocument())
    document->HandleDocumentEvent(DomEventType::Unload, this);
  return STATUS_OK;
}

Status EsTerminatingActionThread::Execute(int&) {
  if (!HasStarted()) {
    SetStarted(true);
    const EsTerminatingAction* last = actions_.Last();
    // The last action alone decides on the unload event, so a document switch at the end
    // suppresses it whatever stands before.
    const bool has_unload_handler = last && last->traits().unloads && HasUnloadHandler();
    bool no_wait = false;
    for (EsTerminatingAction& action : actions_) RETURN_IF_ERROR(action.Prepare(*this, has_unload_handler, no_wait));
    if (has_unload_handler) {
      if (IsBlocked()) {
        unload_pending_ = true;
      } else if (!no_wait) {
        // Returns unfinished. The thread is marked as started, so its next Execute skips the
        // preparation and runs the actions.
        return SendUnload();
      }
    }
  }
  if (IsBlocked()) return STATUS_OK;
  // Taking the flag sends the postponed event once; the call after that reaches the actions.
  if (std::exchange(unload_pending_, false)) return SendUnload();
  for (EsTerminatingAction& action : actions_) RETURN_IF_ERROR(action.Run(*this));
  SetFinished();
  GetScheduler()->TerminatingThreadDone();
  return STATUS_OK;
}

Status EsTerminatingActionThread::Signal(enum Signal signal) {
  // A cancelled thread does not get to the end of Execute, so the scheduler is told here instead.
  if (signal == EsThread::Signal::Cancelled && GetScheduler()) GetScheduler()->TerminatingThreadDone();
  return EsThread::Signal(signal);
}

}  // namespace torvi
