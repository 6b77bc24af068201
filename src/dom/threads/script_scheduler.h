#pragma once

#include <functional>
#include <memory>

namespace torvi {

class EsThread;

/// Runs the script threads of one document.
class ScriptScheduler {
 public:
  virtual ~ScriptScheduler() = default;

  /// False when the document is not active.
  virtual bool AddRunnable(std::unique_ptr<EsThread> thread, EsThread* interrupted = nullptr) = 0;
  /// Runs `action`, which leaves the document, once the current script and the unload handlers have ended.
  virtual void AddTerminatingAction(std::function<void()> action, EsThread* interrupted = nullptr) = 0;
  virtual void CancelThreads() = 0;
  /// The document became current, or stopped being so.
  virtual void Activate() = 0;
  virtual void Suspend() = 0;
  /// The window lets scripts run again.
  virtual void Resume() = 0;

  virtual EsThread* GetCurrentThread() const = 0;
  virtual bool HasRunningThreads() const = 0;
  virtual bool HasWaitingThreads() const = 0;
  virtual bool HasPendingWork() const = 0;
  virtual bool AllowsDefaultAction() const = 0;
};

}  // namespace torvi
