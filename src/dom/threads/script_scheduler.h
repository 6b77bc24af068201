#pragma once

#include <functional>
#include <memory>

#include "browsing/document_script_threads.h"
#include "dom/threads/es_thread.h"
#include "foundation/containers/list.h"
#include "foundation/messages/message_object.h"

namespace torvi {

class DomRuntime;
class EsTerminatingAction;
class EsTerminatingActionThread;
class EsTimeoutThread;
class DocumentScriptHost;
class FramesDocument;
class MessageHandler;
class Tab;

/// What the script binding answers when asked to run something: nothing was started and the caller goes on, or a
/// thread was queued and the caller may have to wait for it. Negative values are failures.
inline constexpr Status STATUS_SCRIPT_NOT_STARTED = static_cast<Status>(2);
inline constexpr Status STATUS_SCRIPT_QUEUED = static_cast<Status>(3);

/// Runs the script threads of one document, a slice at a time, between the engine's other messages.
///
/// The first thread of the runnable queue is the one that runs; a thread that interrupts another is queued in front of
/// it. Timeout threads wait in a list sorted by due time. Each call of a thread gets a step budget tuned so that it
/// takes about 20 ms, and a slice ends after 100 ms, so that loading, painting and input go on beside any script.
class ScriptScheduler final : public MessageObject, public DocumentScriptThreads {
 public:
  /// The document may be null, for a runtime of no document.
  ScriptScheduler(DomRuntime* runtime, FramesDocument* document);
  /// The runnable queue must be empty: RemoveThreads comes first.
  ~ScriptScheduler() override;

  /// STATUS_SCRIPT_QUEUED, or STATUS_SCRIPT_NOT_STARTED when refused; a refused thread is deleted.
  [[nodiscard]] Status AddRunnable(std::unique_ptr<EsThread> thread, EsThread* interrupted = nullptr);
  [[nodiscard]] Status AddTimeout(std::unique_ptr<EsTimeoutThread> thread);
  /// Runs the action once every thread queued before it, and the unload handlers, have ended.
  [[nodiscard]] Status AddTerminatingAction(std::unique_ptr<EsTerminatingAction> action,
                                            EsThread* interrupted = nullptr);
  /// False when a queued action that ends the document would discard another one. With `final_only`, also when the
  /// queued action could be superseded.
  bool CanAddTerminatingAction(bool final_only = false) const override;
  void RemoveThreads(ThreadRemoval removal) override;
  /// Takes a thread out of its queue without deleting it: the caller owns it.
  void ThreadFinished(EsThread& thread);
  /// Cancels the thread and those that interrupt it.
  [[nodiscard]] Status CancelThread(EsThread& thread);
  [[nodiscard]] Status CancelTimeout(uint32_t id);
  [[nodiscard]] Status Reopen() override;
  /// The document has been replaced by one that its script wrote: the timeouts waiting now are the replaced page's
  /// and wait until it is shown again, while those that the writing script adds from now on run.
  void HoldTimeouts() override;
  /// The replaced page is shown again: its timeouts wait among the others, for Reopen to start those that are due.
  void ReleaseHeldTimeouts() override;
  void TerminatingThreadDone();

  void Block(EsThread& thread, EsThread::BlockType type);
  /// STATUS_ERROR when the thread was not blocked.
  [[nodiscard]] Status Unblock(EsThread& thread);

  bool IsInSlice() const { return in_slice_; }
  bool IsFirstBlocked() const;
  bool HasTerminatingThread() const { return terminating_pending_; }
  bool HasRunnable() const override { return !runnable_.IsEmpty(); }
  bool HasWaiting() const override { return !waiting_.IsEmpty(); }
  bool Runs(const EsThread& thread) const override { return thread.GetScheduler() == this; }
  DomRuntime* GetRuntime() const { return runtime_; }
  FramesDocument* GetFramesDocument() const { return document_; }
  /// The thread being run, or else the first runnable one.
  EsThread* GetCurrentThread();
  WideString GetThreadContextDescription() const;
  Status GetLastError() const { return last_error_; }
  int GetStepBudget() const { return step_budget_; }

  /// Runs the action now, or at the end of the slice that is running, as the last thing the slice does: the action
  /// may delete the scheduler.
  void RunAfterSlice(std::function<void()> action);

  [[nodiscard]] Status PostRunMessage() override;
  [[nodiscard]] Status PostRunMessageLast() override;
  Weak<ScriptStep> QueueStep(std::function<bool()> run) override;
  [[nodiscard]] Status QueueNavigation(DocumentManager& manager, ScriptNavigation navigation, const EsThread* origin,
                                       EsThread* interrupted) override;
  bool QueueDocumentSwitch(std::function<void()> switch_documents, EsThread* waiting) override;

  /// The scheduler of the script environment that a document's scripting holds; null while it has none.
  static ScriptScheduler* Of(const DocumentScriptHost& scripts);

  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;

 private:
  bool MayRun() const;
  bool IsWindowSuspended() const;
  bool IsDocumentLive() const;
  /// Into the waiting list, after the threads that are due no later.
  void InsertWaiting(EsTimeoutThread& thread);
  /// The thread of this scheduler that `thread` stands in front of, through threads of other documents.
  EsThread* FindInterruptedThread(EsThread& thread) const;
  [[nodiscard]] Status AddCrossDocument(std::unique_ptr<EsThread> thread, EsThread& interrupted);
  [[nodiscard]] Status OnTerminatingThreadAdded(EsTerminatingActionThread& thread);
  [[nodiscard]] Status PostTimeoutMessage();
  [[nodiscard]] Status HandleDueTimeouts();
  [[nodiscard]] Status RunSlice();
  /// Runs the threads for at most one slice; the threads' first failure.
  Status RunThreads(int& steps);
  void RetuneBudget(int steps);
  bool SliceTimeUp();
  void DeleteFinishedThread(EsThread& thread);
  void RemoveAll();
  void CancelAndDelete(List<EsThread>& queue);
  [[nodiscard]] Status RegisterMessages();
  void UnregisterMessages();
  void NotifyIdle();

  List<EsThread> runnable_;
  List<EsThread> waiting_;  ///< Timeout threads, earliest first.
  List<EsThread> held_;     ///< Timeout threads of a page replaced by a written document, earliest first.
  EsThread* current_ = nullptr;
  bool in_slice_ = false;
  bool terminating_pending_ = false;
  bool closed_ = false;
  bool timeouts_refused_ = false;
  bool removing_ = false;
  bool slice_message_pending_ = false;
  bool timeout_message_pending_ = false;
  bool messages_registered_ = false;
  bool removal_requested_ = false;
  const MessageParam message_id_;
  int step_budget_ = kFirstStepBudget;
  uint32_t last_timeout_id_ = 0;
  double slice_start_ = 0;
  uint32_t elapsed_ = 0;
  DomRuntime* runtime_;
  FramesDocument* document_;
  MessageHandler* handler_;
  Tab* tab_;
  Status last_error_ = STATUS_OK;
  std::function<void()> after_slice_;

  static constexpr int kFirstStepBudget = 100;
  static constexpr uint32_t kSliceMs = 100;
  static constexpr uint32_t kCallMs = 20;
};

}  // namespace torvi
