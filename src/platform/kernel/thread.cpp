/*
 * Runs a body on a thread that can be held back before it begins, and lists such threads in
 * registries. Thread::Start makes a handle shared with the new thread, which waits on it until the
 * suspension count is 0, registers itself if asked, runs the body and marks the handle ended.
 * Close reverses this: it abandons a held thread, joins, then leaves the registry. A handle's
 * state is guarded by its mutex, a registry's lists by a spin lock.
 */
#include "platform/kernel/thread.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace torvi::platform {

int ThreadHandle::Suspend() {
  const std::lock_guard lock(mutex_);
  // begun_ is set under this same mutex, so a suspension either holds the body back or is refused
  // with -1.
  if (begun_ || ended_) return -1;
  return suspend_count_++;
}

int ThreadHandle::Resume() {
  const std::lock_guard lock(mutex_);
  if (suspend_count_ == 0) return 0;
  const int previous = suspend_count_--;
  if (suspend_count_ == 0) resumed_.notify_all();
  return previous;
}

bool ThreadHandle::WaitUntilResumed() {
  std::unique_lock lock(mutex_);
  // The count is read again under the lock: a Suspend that follows the last Resume before this
  // thread wakes holds it again.
  resumed_.wait(lock, [this] { return suspend_count_ == 0 || abandoned_; });
  begun_ = !abandoned_;
  return begun_;
}

void ThreadHandle::Abandon() {
  const std::lock_guard lock(mutex_);
  // A thread that nothing holds runs its body, however soon it is closed.
  if (begun_ || suspend_count_ == 0) return;
  abandoned_ = true;
  resumed_.notify_all();
}

Status Thread::Start(std::function<void()> body, ThreadOptions options) {
  Close();
  registry_ = options.registry;
  std::shared_ptr<ThreadHandle> handle(new (std::nothrow) ThreadHandle(options.start_suspended));
  if (!handle) return STATUS_ERROR;
  // Set before the thread exists: once its body begins, a registry may ask for it from any thread.
  handle_ = handle;
  try {
    // Only a listed thread looks at its object once it runs: an unlisted one may have been detached.
    thread_ = std::thread([this, listed = options.registry != nullptr, handle, body = std::move(body)] {
      if (handle->WaitUntilResumed()) {
        if (ThreadRegistry* registry = listed ? registry_.load() : nullptr) registry->Register(this);
        body();
      }
      // Reached by an abandoned thread too, so IsRunning turns false whether or not the body ran.
      handle->MarkEnded();
    });
  } catch (const std::system_error&) {
    registry_ = nullptr;
    handle_.reset();
    return STATUS_ERROR;
  }
  return STATUS_OK;
}

void Thread::WaitForExit() {
  if (thread_.joinable()) thread_.join();
}

void Thread::Detach() {
  // The registry keeps a bare pointer to this object, so a listed thread must stay attached to it
  // until Close.
  if (registry_ || !thread_.joinable()) return;
  thread_.detach();
  handle_.reset();
}

void Thread::Close() {
  if (handle_) handle_->Abandon();
  WaitForExit();
  // Only after the join: until then the thread could still register itself, and the list would
  // keep a pointer to an object that is gone.
  if (ThreadRegistry* registry = registry_.exchange(nullptr)) registry->Unregister(this);
  handle_.reset();
}

class ThreadRegistry::SpinLock {
 public:
  explicit SpinLock(std::atomic<int>& word) : word_(word) {
    // A failed exchange writes the 1 it found into expected. Without the reset to 0, the next
    // attempt would swap 1 for 1 and enter while another thread holds the lock.
    for (int expected = 0; !word_.compare_exchange_strong(expected, 1); expected = 0) std::this_thread::yield();
  }
  ~SpinLock() { word_.exchange(0); }

 private:
  std::atomic<int>& word_;
};

namespace {

template <class T>
bool Append(std::vector<T>& list, T entry) {
  try {
    list.push_back(std::move(entry));
    return true;
  } catch (const std::bad_alloc&) {
    // A push_back that fails leaves the list as it was, so the caller only has to report it.
    return false;
  }
}

template <class T>
bool RemoveOne(std::vector<T>& list, const T& entry) {
  const auto found = std::ranges::find(list, entry);
  if (found == list.end()) return false;
  // Only the first match goes: an entry registered twice needs two removals.
  list.erase(found);
  return true;
}

}  // namespace

bool ThreadRegistry::Register(Thread* thread) {
  if (!thread) return false;
  const SpinLock lock(lock_word_);
  return Append(threads_, thread);
}

bool ThreadRegistry::Unregister(Thread* thread) {
  if (!thread) return false;
  const SpinLock lock(lock_word_);
  return RemoveOne(threads_, thread);
}

bool ThreadRegistry::RegisterHandle(std::shared_ptr<ThreadHandle> handle) {
  if (!handle) return false;
  const SpinLock lock(lock_word_);
  return Append(handles_, std::move(handle));
}

bool ThreadRegistry::UnregisterHandle(const std::shared_ptr<ThreadHandle>& handle) {
  if (!handle) return false;
  const SpinLock lock(lock_word_);
  return RemoveOne(handles_, handle);
}

void ThreadRegistry::SuspendAll() {
  const SpinLock lock(lock_word_);
  // Each call takes a handle's mutex while the spin lock is held. A starting thread has let go of
  // its mutex before it registers itself, so the two locks are not taken in the opposite order.
  for (Thread* thread : threads_) static_cast<void>(thread->Suspend());
  for (const auto& handle : handles_) static_cast<void>(handle->Suspend());
}

void ThreadRegistry::ResumeAll() {
  const SpinLock lock(lock_word_);
  for (Thread* thread : threads_) static_cast<void>(thread->Resume());
  for (const auto& handle : handles_) static_cast<void>(handle->Resume());
}

void ThreadRegistry::Clear() {
  const SpinLock lock(lock_word_);
  // A later Close then finds no registry to leave.
  for (Thread* thread : threads_) thread->registry_ = nullptr;
  threads_.clear();
  handles_.clear();
}

size_t ThreadRegistry::ThreadCount() {
  const SpinLock lock(lock_word_);
  return threads_.size();
}

size_t ThreadRegistry::HandleCount() {
  const SpinLock lock(lock_word_);
  return handles_.size();
}

}  // namespace torvi::platform
