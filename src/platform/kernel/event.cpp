/*
 * Keeps a flag under the shared kernel lock; Set wakes all waiters, and each tests its own
 * condition again.
 */
#include "platform/kernel/event.h"

#include <utility>

#include "platform/kernel/kernel_lock.h"

namespace torvi::platform {

void Event::Set() {
  KernelLock lock;
  is_set_ = true;
  KernelLock::WakeWaiters();
}

void Event::Reset() {
  KernelLock lock;
  is_set_ = false;
}

bool Event::Wait(int timeout_ms) {
  KernelLock lock;
  return lock.Wait(timeout_ms, [&] { return Take(lock); });
}

// The parameter shows that the caller holds the lock, so testing and clearing are one step and a
// single Set ends a single automatic wait.
bool Event::Take(const KernelLock&) { return mode_ == ResetMode::Manual ? is_set_ : std::exchange(is_set_, false); }

}  // namespace torvi::platform
