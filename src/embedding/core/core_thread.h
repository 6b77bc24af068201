#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>

#include "embedding/core/operations.h"
#include "foundation/status.h"
#include "platform/kernel/event.h"
#include "platform/kernel/thread.h"

namespace torvi {

/// The thread that runs the engine, and the queue through which the others reach it. It shares its time between
/// calls, its window messages and the engine's own messages.
class CoreThread {
 public:
  using Work = std::function<void()>;

  static CoreThread& Get();

  /// `life` runs on the new thread: it sets things up, calls Loop and takes them down again.
  Status Start(Work life);
  /// Serves until Stop.
  void Loop();
  /// Lets the queued calls run, and waits for the end.
  void Stop();
  void EnableAsync();
  /// Whether EnableAsync has been called since Start.
  bool IsAsynchronous() const { return asynchronous_; }
  static bool IsCurrent();
  /// From Start to Stop.
  bool IsRunning();

  /// With `replaceable`, it takes the place of the newest waiting call of its operation if that is replaceable too.
  void Post(Posted operation, Work work, bool replaceable = false);
  /// On the core thread itself it runs at once. Fails when the work raises or the thread is not running.
  Status Send(Awaited operation, const Work& work);

  /// Gives what `work` returns, or `fallback` when it could not finish.
  template <class Function, class Result = std::invoke_result_t<Function>>
  Result Call(Awaited operation, Function work, Result fallback = {}) {
    IgnoreStatus(Send(operation, [&] { fallback = work(); }));
    return fallback;
  }

  /// False while the user interface waits for the running call, so that it could not answer a question.
  bool CanWaitForUser() const { return awaited_depth_ == 0; }
  /// Holds the engine where it is until `is_answered`, or the stop. Answers and awaited calls are served meanwhile,
  /// lest the two threads wait for each other; other calls, which may pull a tab from under the engine, stay queued.
  void WaitForUser(const std::function<bool()>& is_answered);
  /// One turn for engine code that waits inside a message: what WaitForUser serves, a window message and the
  /// engine's due messages. Fails once the thread is told to stop.
  Status RunNestedPass();

  void BeginUserActivity() { user_active_ = true; }
  void EndUserActivity();

 private:
  struct Completion {
    platform::Event done;
    Status status = STATUS_ERROR;
  };

  struct ApiCallRecord {
    uint16_t opcode = 0;
    Work work;
    Completion* completion = nullptr;
    bool replaceable = false;
  };

  /// Calls that the user interface waits for, and answers to the engine's questions.
  static bool CannotWait(const ApiCallRecord& record);
  bool Enqueue(ApiCallRecord record);
  template <class Predicate>
  bool DispatchFirst(Predicate accepts);
  void RunSlice(std::chrono::steady_clock::time_point wait_end);
  int RunEngineTurn();

  std::mutex queue_lock_;
  std::deque<ApiCallRecord> queue_;
  bool accepting_ = false;  ///< Guarded like the queue.
  platform::Event wake_;
  std::atomic<bool> quit_ = false;
  std::atomic<bool> asynchronous_ = false;
  std::atomic<bool> user_active_ = false;
  std::atomic<uint32_t> last_user_activity_ = 0;
  int awaited_depth_ = 0;
  platform::Thread thread_;
};

}  // namespace torvi
