#pragma once

#include "dom/threads/es_thread_info.h"
#include "foundation/containers/weak.h"

namespace torvi {

class ScriptScheduler;

/// A cooperative script thread. Its scheduler owns it and deletes it when it has ended.
class EsThread : public WeakTarget {
 public:
  enum class BlockType { Unblocked, DocumentReplacement, UserInteraction };

  virtual ~EsThread() = default;

  /// Runs one slice. True when the thread has finished.
  virtual bool Execute() = 0;
  virtual EsThreadInfo GetInfo() const { return {}; }

  ScriptScheduler* GetScheduler() const { return scheduler_; }
  EsThread* GetInterruptedThread() const { return interrupted_; }
  void OnScheduled(ScriptScheduler& scheduler, EsThread* interrupted) {
    scheduler_ = &scheduler;
    interrupted_ = interrupted;
  }
  bool IsOrInterrupts(const EsThread* other) const {
    const EsThread* thread = this;
    while (thread && thread != other) thread = thread->interrupted_;
    return thread != nullptr;
  }

  bool IsBlocked() const { return block_type_ != BlockType::Unblocked; }
  void Block(BlockType type);
  void Unblock();

 private:
  ScriptScheduler* scheduler_ = nullptr;
  EsThread* interrupted_ = nullptr;
  BlockType block_type_ = BlockType::Unblocked;
};

/// True while script code runs that no action of the user started.
bool IsUnrequestedScriptActivity();

}  // namespace torvi
