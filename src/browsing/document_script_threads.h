#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "browsing/navigation/navigation_options.h"
#include "foundation/containers/weak.h"
#include "foundation/status.h"
#include "url/url.h"

namespace torvi {

class DocumentManager;
class EsThread;
class ScriptStep;

/// What RemoveThreads cancels: the runnable threads, closing the scheduler until Reopen, or those and the waiting
/// timeouts too, which are then refused for good.
enum class ThreadRemoval : uint8_t { Runnable, RunnableAndWaiting };

/// A load that a script's link or location starts once the document's queued threads and unload handlers have run.
struct ScriptNavigation {
  Url url;
  Url referrer;
  NavigationOptions options;
  /// The frame's reload settings, for a reload that no script asked for.
  std::optional<ReloadParameters> reload;
};

/// The script threads of one document as its window, its frame and its links drive them: the DOM's scheduler of the
/// document's script environment implements it, and the document's scripting hands it out while the environment lives.
class DocumentScriptThreads {
 public:
  /// Cancels the threads that `removal` names.
  virtual void RemoveThreads(ThreadRemoval removal) = 0;
  /// Asks for a slice, when there is a thread that can run.
  [[nodiscard]] virtual Status PostRunMessage() = 0;
  /// Asks for the slice anew, behind those that the other documents' threads have asked for already: the threads
  /// queued here so far then run after theirs.
  [[nodiscard]] virtual Status PostRunMessageLast() = 0;
  /// Stops refusing threads after RemoveThreads, and starts the timeouts that are due.
  [[nodiscard]] virtual Status Reopen() = 0;
  /// The document has been replaced by one that its script wrote: the timeouts waiting now are the replaced page's
  /// and wait until it is shown again, while those that the writing script adds from now on run.
  virtual void HoldTimeouts() = 0;
  /// The replaced page is shown again: its timeouts wait among the others, for Reopen to start those that are due.
  virtual void ReleaseHeldTimeouts() = 0;

  virtual bool HasRunnable() const = 0;
  /// Timeouts that are not due yet.
  virtual bool HasWaiting() const = 0;
  /// Whether `thread` is one of these threads.
  virtual bool Runs(const EsThread& thread) const = 0;

  /// Queues `run` as a step behind the threads queued already; empty when it was refused, or once the step has ended.
  virtual Weak<ScriptStep> QueueStep(std::function<bool()> run) = 0;
  /// False when a queued action that ends the document would discard another one. With `final_only`, also when the
  /// queued action could be superseded.
  virtual bool CanAddTerminatingAction(bool final_only = false) const = 0;
  /// Opens `navigation` in the frame of `manager` once the threads queued before it, and the unload handlers, have
  /// ended. `origin` is the script thread that asked, if any; with `interrupted` the load runs in front of that thread.
  [[nodiscard]] virtual Status QueueNavigation(DocumentManager& manager, ScriptNavigation navigation,
                                               const EsThread* origin, EsThread* interrupted) = 0;
  /// Runs `switch_documents`, which shows another document of the frame, after the threads queued before it. A
  /// `waiting` thread of another document is blocked until then; false when it has been let go already, since the
  /// switch was refused.
  virtual bool QueueDocumentSwitch(std::function<void()> switch_documents, EsThread* waiting) = 0;

 protected:
  ~DocumentScriptThreads() = default;
};

}  // namespace torvi
