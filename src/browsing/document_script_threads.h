#pragma once

#include <cstdint>

#include "foundation/status.h"

namespace torvi {

/// What RemoveThreads cancels: the runnable threads, closing the scheduler until Reopen, or those and the waiting
/// timeouts too, which are then refused for good.
enum class ThreadRemoval : uint8_t { Runnable, RunnableAndWaiting };

/// The script threads of one document as its window and its frame drive them: the DOM's scheduler of the document's
/// script environment implements it, and the document's scripting hands it out while the environment lives.
class DocumentScriptThreads {
 public:
  /// Cancels the threads that `removal` names.
  virtual void RemoveThreads(ThreadRemoval removal) = 0;
  /// Asks for a slice, when there is a thread that can run.
  [[nodiscard]] virtual Status PostRunMessage() = 0;

 protected:
  ~DocumentScriptThreads() = default;
};

}  // namespace torvi
