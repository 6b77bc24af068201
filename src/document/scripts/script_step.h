#pragma once

#include <functional>
#include <utility>

#include "foundation/containers/weak.h"

namespace torvi {

class EsThread;

/// Work of the document that runs as a script thread of its own, queued behind the threads that are queued already,
/// so that it waits for what their handlers do. The thread owns the step and drops it when it ends; the document's
/// script host queues it.
class ScriptStep final : public WeakTarget {
 public:
  /// `run` answers true when the work is done; else it goes on at the thread's next turn.
  explicit ScriptStep(std::function<bool()> run) : run_(std::move(run)) {}

  bool Run() { return run_(); }
  /// The thread that runs the step, as the events that it sends take it: their handlers run in front of it.
  EsThread* thread() const { return thread_; }
  void set_thread(EsThread* thread) { thread_ = thread; }

 private:
  std::function<bool()> run_;
  EsThread* thread_ = nullptr;
};

}  // namespace torvi
