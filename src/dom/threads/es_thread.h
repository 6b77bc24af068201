#pragma once

#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "browsing/es_thread_info.h"
#include "foundation/containers/list.h"
#include "foundation/containers/weak.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "script/es_exported_value.h"

namespace torvi {

class EsContext;
class EsObject;
class EsProgram;
class EsThread;
class ScriptScheduler;

/// Told when a thread ends, or of a notice on its way; it may delete itself while it is told.
class EsThreadListener {
 public:
  virtual ~EsThreadListener();
  virtual Status OnSignal(EsThread& thread, int signal) = 0;

 private:
  friend class EsThread;
  EsThread* thread_ = nullptr;
};

/// A cooperative script thread: one execution context and what is pushed into it first, a program or a call. Its
/// scheduler owns it and deletes it when it has ended; it keeps the thread in its queues by the thread's own links.
class EsThread : public ListElement<EsThread>, public WeakTarget {
 public:
  /// What `GetType` answers; the scheduler and the window tell threads apart by it.
  enum class Kind {
    Plain = 0,
    Origin = 1,  ///< Runs nothing: marks an action of the user for the threads queued in front of it.
    Timeout = 2,
    Event = 3,
    TerminatingAction = 4,
    InlineScript = 5,
    JavascriptUrl = 6,
  };

  /// Whoever blocks a thread also unblocks it, with the same type.
  enum class BlockType {
    Unblocked = 0,
    ExternalOperation = 1,  ///< A load, a plug-in or another operation outside the engine.
    DocumentWrite = 2,      ///< The parser has to consume what the thread wrote.
    HistoryNavigation = 3,
    UserInteraction = 4,  ///< A dialog has to be answered, or the frames document has to let the thread go on.
    TerminatingActions = 5,
    KeepAlive = 8,  ///< While threads of other documents that interrupted it run.
    Navigation = 9,
    WrittenScripts = 10,         ///< The SCRIPT elements that the thread's written text made have to run.
    WrittenExternalScript = 11,  ///< An external script that the thread wrote has to be loaded.
  };

  enum class Signal { Notice = 0, Cancelled = 1, Finished = 2, Failed = 3 };

  /// Without a context the thread is a marker, or not runnable.
  EsThread();
  explicit EsThread(std::unique_ptr<EsContext> context);
  virtual ~EsThread();

  /// Pushes a program or a call on the first run, then runs the context for at most `budget` steps, which it counts
  /// down. STATUS_ERROR without a context; STATUS_NO_MEMORY when the engine ran out.
  virtual Status Execute(int& budget);
  virtual Kind GetType() const { return Kind::Plain; }
  /// The kind and the user-action flags.
  virtual EsThreadInfo GetInfo() const;
  /// The information of the thread at the end of the interruption chain.
  virtual EsThreadInfo GetOriginInfo() const;
  /// How many threads stand behind this one in its interruption chain: 0 for one that interrupts none.
  size_t GetInterruptionDepth() const { return Chain().depth; }
  /// For diagnostics.
  virtual WideString GetInfoString() const;
  virtual void Block(BlockType type);
  virtual Status Unblock(BlockType type);
  /// Stops the context at its next check and ends the slice after it.
  virtual void Pause();
  virtual void SuspendContext();
  /// Tells every listener; a terminal signal is told once, after which the listeners are deleted.
  virtual Status Signal(Signal signal);

  // What is pushed on the first run.
  void SetProgram(std::unique_ptr<EsProgram> program, bool push_as_program = true);
  /// Keeps the function and the object arguments alive while the thread holds them.
  Status SetCall(EsObject& function, std::span<const EsExportedValue> arguments);
  void ClearPushed();

  ScriptScheduler* GetScheduler() const { return scheduler_; }
  void SetScheduler(ScriptScheduler* scheduler) { scheduler_ = scheduler; }
  BlockType GetBlockType() const { return block_type_; }
  /// The scheduler's own bookkeeping.
  void SetBlockType(BlockType type) { block_type_ = type; }

  /// The thread that this one runs in front of; it does not run again until every thread that interrupts it ended.
  EsThread* GetInterruptedThread() const { return interrupted_; }
  void SetInterruptedThread(EsThread* thread);
  int GetInterrupterCount() const { return interrupter_count_; }
  /// Holds the thread while threads of other documents run in front of it: whatever else unblocks it meanwhile, it
  /// stays blocked until the last of them lets it go.
  void AddKeepAlive();
  [[nodiscard]] Status ReleaseKeepAlive();
  /// Ends this thread and each one that it interrupts at their next chance, as one script ends whose calls nest too
  /// deep: the first that runs script tells the console of `reason`, the others end quietly.
  void AbortChain(WideView reason);
  /// Once the chain is being aborted, the thread starts nothing more.
  bool IsAborting() const { return aborting_; }
  /// True when `other` is this thread or lies in its chain of interrupted threads.
  bool IsOrInterrupts(const EsThread* other) const {
    const EsThread* thread = this;
    while (thread && thread != other) thread = thread->interrupted_;
    return thread != nullptr;
  }

  /// Blocked, or not first in its queue.
  bool IsBlocked() const;
  bool HasStarted() const { return started_; }
  bool IsFinished() const { return finished_; }
  bool IsFailed() const { return failed_; }
  bool IsSignalled() const { return signalled_; }
  /// Whether the scheduler ends the slice after this thread; clears the request.
  bool TakeYield() { return std::exchange(yield_, false); }
  bool WantsStringResult() const { return want_string_result_; }
  void SetWantStringResult(bool want) { want_string_result_ = want; }
  bool WantsExceptions() const { return want_exceptions_; }
  void SetWantExceptions(bool want) { want_exceptions_ = want; }
  bool HasResultValue() const { return has_result_; }
  /// Undefined unless the run left a completion value.
  Status GetResult(EsExportedValue& value) const;
  EsContext* GetContext() const { return context_.get(); }
  void AddListener(EsThreadListener& listener);
  void RemoveListener(EsThreadListener& listener);

  void SetUserRequested() { user_requested_ = true; }
  void SetOpenInNewWindow() { open_in_new_window_ = true; }
  void SetOpenInBackground() { open_in_background_ = true; }
  bool HasOpenedWindow() const { return has_opened_window_; }
  /// Marks this thread and each one it interrupts, up to the origin, as having opened a window.
  void MarkWindowOpened();

 protected:
  void SetFinished(bool failed = false) {
    finished_ = true;
    failed_ |= failed;
  }
  void SetStarted(bool started) { started_ = started; }
  /// For a thread that runs again, as a repeating timeout does: not started, not ended, no value.
  void ResetRun() { started_ = finished_ = failed_ = signalled_ = has_result_ = false; }
  void RequestYield() { yield_ = true; }
  /// Whether GetOriginInfo answers for this thread itself, without asking the thread that it interrupts.
  virtual bool HasOwnOrigin() const { return !interrupted_; }

 private:
  /// What the walk down the interruption chain finds, kept until a link of the chain changes: a nested event
  /// handler asks at each property that it reads, and would otherwise walk the whole chain each time.
  struct ChainRecord {
    const EsThread* origin = nullptr;  ///< The thread whose GetOriginInfo answers for this one.
    size_t depth = 0;
    uint64_t generation = 0;  ///< The record is good while this is the chains' current generation.
  };
  const ChainRecord& Chain() const;
  /// Fills the records of this thread and of those behind it down to the first whose record is good.
  void RefreshChain() const;

  std::unique_ptr<EsContext> context_;
  std::unique_ptr<EsProgram> program_;
  bool push_as_program_ = true;
  EsObject* function_ = nullptr;
  std::vector<EsExportedValue> arguments_;
  ScriptScheduler* scheduler_ = nullptr;
  BlockType block_type_ = BlockType::Unblocked;
  EsThread* interrupted_ = nullptr;
  int interrupter_count_ = 0;
  int keep_alive_count_ = 0;
  mutable ChainRecord chain_;
  std::vector<EsThreadListener*> listeners_;
  bool started_ = false;
  bool finished_ = false;
  bool failed_ = false;
  bool yield_ = false;
  bool signalled_ = false;
  bool user_requested_ = false;
  bool open_in_new_window_ = false;
  bool open_in_background_ = false;
  bool has_opened_window_ = false;
  bool has_result_ = false;
  bool aborting_ = false;
  bool want_string_result_ = false;
  bool want_exceptions_ = false;
};

}  // namespace torvi
