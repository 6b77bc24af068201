#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/status_codes.h"

namespace torvi::platform {

using CriticalSection = std::recursive_mutex;
using CriticalSectionLock = std::lock_guard<CriticalSection>;

class ThreadRegistry;

/// The platform's side of a started thread, shared by its owner, the thread itself and any registry that lists it.
/// It counts the suspensions that hold the thread before its body. A POSIX thread cannot be stopped safely once its
/// body runs (it may hold the allocator's lock, or any other), so only a thread that has not begun can be suspended.
class ThreadHandle {
 public:
  /// The count before this call, or -1 when the body has begun or the thread has ended.
  int Suspend();
  /// The count before this call; the body begins once it falls to 0. 0 when the thread was not held.
  int Resume();
  bool HasEnded() const { return ended_; }

 private:
  friend class Thread;
  explicit ThreadHandle(bool suspended) : suspend_count_(suspended ? 1 : 0) {}
  /// Waits for the count to reach 0. False when the owner closed the thread before that.
  bool WaitUntilResumed();
  /// Lets a held thread go without its body.
  void Abandon();
  void MarkEnded() { ended_ = true; }

  std::mutex mutex_;
  std::condition_variable resumed_;
  int suspend_count_;
  bool begun_ = false;
  bool abandoned_ = false;
  std::atomic<bool> ended_ = false;
};

struct ThreadOptions {
  /// Lists the thread from the moment its body begins until it is closed.
  ThreadRegistry* registry = nullptr;
  /// The body waits until Resume.
  bool start_suspended = false;
};

/// A thread that its owner waits for when it is destroyed.
class Thread {
 public:
  Thread() = default;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread() { Close(); }

  /// Closes an earlier run first. Nothing may be raised out of `body`.
  Status Start(std::function<void()> body, ThreadOptions options = {});
  /// True from Start until the body has returned, a held thread included.
  bool IsRunning() const { return handle_ && !handle_->HasEnded(); }
  /// Waits for the body to return; a thread held by a suspension is waited for until someone resumes it.
  void WaitForExit();
  /// -1 without a thread; otherwise as ThreadHandle says.
  int Resume() { return handle_ ? handle_->Resume() : -1; }
  int Suspend() { return handle_ ? handle_->Suspend() : -1; }
  /// Null before Start and after Close.
  std::shared_ptr<ThreadHandle> Handle() const { return handle_; }
  /// Lets a thread that a suspension still holds go without its body, waits for any other, and leaves the registry.
  void Close();
  /// Lets a thread started without a registry run on by itself: its body must own all it uses. A listed thread is
  /// kept, to be waited for as usual.
  void Detach();

 private:
  friend class ThreadRegistry;

  std::atomic<ThreadRegistry*> registry_ = nullptr;
  std::shared_ptr<ThreadHandle> handle_;
  std::thread thread_;
};

/// Threads listed so that they can be suspended and resumed together. Every operation holds a spin lock, which a
/// listed thread takes only to register itself; a thread that waits for it yields between attempts.
class ThreadRegistry {
 public:
  ThreadRegistry() = default;
  ThreadRegistry(const ThreadRegistry&) = delete;
  ThreadRegistry& operator=(const ThreadRegistry&) = delete;
  ~ThreadRegistry() { Clear(); }

  /// False for null, for a thread that is not listed (Unregister), and when the list cannot grow.
  bool Register(Thread* thread);
  bool Unregister(Thread* thread);
  /// The same for a handle without its thread object.
  bool RegisterHandle(std::shared_ptr<ThreadHandle> handle);
  bool UnregisterHandle(const std::shared_ptr<ThreadHandle>& handle);

  /// The thread objects first, then the handles. Only a thread that has not begun its body can be held, so this
  /// holds the handles registered before their threads were resumed; a thread object is listed once it runs.
  void SuspendAll();
  void ResumeAll();
  /// Forgets every entry; the listed thread objects forget the registry.
  void Clear();

  size_t ThreadCount();
  size_t HandleCount();

 private:
  class SpinLock;

  std::atomic<int> lock_word_ = 0;
  std::vector<Thread*> threads_;
  std::vector<std::shared_ptr<ThreadHandle>> handles_;
};

}  // namespace torvi::platform
