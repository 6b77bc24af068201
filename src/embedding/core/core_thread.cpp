#include "embedding/core/core_thread.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "foundation/core/engine_globals.h"
#include "foundation/core/status_condition.h"
#include "foundation/memory/allocator.h"
#include "foundation/time/clock.h"
#include "platform/kernel/message_window.h"

namespace torvi {
namespace {

constexpr std::chrono::milliseconds kSlice(50);
constexpr uint32_t kActivityAfterglowMs = 2000;

thread_local bool is_core_thread = false;

constexpr auto kAnyRecord = [](const auto&) { return true; };

}  // namespace

CoreThread& CoreThread::Get() {
  // Never destroyed, because that would wait for a thread that a failing program has not stopped.
  alignas(CoreThread) static char storage[sizeof(CoreThread)];
  static auto* instance = new (storage) CoreThread;
  return *instance;
}

bool CoreThread::IsCurrent() { return is_core_thread; }

bool CoreThread::IsRunning() {
  const std::lock_guard lock(queue_lock_);
  return accepting_;
}

Status CoreThread::Start(Work life) {
  const std::lock_guard lock(queue_lock_);
  if (accepting_) return STATUS_ERROR;
  quit_ = asynchronous_ = false;
  RETURN_IF_ERROR(thread_.Start([life = std::move(life)] {
    is_core_thread = true;
    life();
  }));
  accepting_ = true;
  return STATUS_OK;
}

void CoreThread::Stop() {
  {
    const std::lock_guard lock(queue_lock_);
    accepting_ = false;
  }
  quit_ = true;
  wake_.Set();
  thread_.WaitForExit();
}

void CoreThread::EnableAsync() {
  asynchronous_ = true;
  wake_.Set();
}

void CoreThread::EndUserActivity() {
  last_user_activity_ = CurrentTickMs();
  user_active_ = false;
}

bool CoreThread::Enqueue(ApiCallRecord record) {
  {
    const UnlimitedAllocationScope unlimited;
    const std::lock_guard lock(queue_lock_);
    if (!accepting_) return false;
    if (record.replaceable) {
      // The newest waiting call of its kind takes the new one's place, unless a call of that kind that may not be
      // replaced (a press after a move) came after it: the core sees the newest position, in its order of events.
      for (auto waiting = queue_.rbegin(); waiting != queue_.rend(); ++waiting) {
        if (waiting->opcode != record.opcode) continue;
        if (!waiting->replaceable) break;
        waiting->work = std::move(record.work);
        return true;
      }
    }
    queue_.push_back(std::move(record));
  }
  wake_.Set();
  return true;
}

void CoreThread::Post(Posted operation, Work work, bool replaceable) {
  Enqueue({static_cast<uint16_t>(operation), std::move(work), nullptr, replaceable});
}

Status CoreThread::Send(Awaited operation, const Work& work) {
  if (IsCurrent()) return TrapFrame::Run(work);
  Completion completion;
  if (Enqueue({static_cast<uint16_t>(operation), std::cref(work), &completion})) completion.done.Wait();
  return completion.status;
}

template <class Predicate>
bool CoreThread::DispatchFirst(Predicate accepts) {
  ApiCallRecord record;
  {
    const std::lock_guard lock(queue_lock_);
    const auto found = std::ranges::find_if(queue_, accepts);
    if (found == queue_.end()) return false;
    record = std::move(*found);
    queue_.erase(found);
  }
  const int awaited = record.completion ? 1 : 0;
  awaited_depth_ += awaited;
  const Status status = TrapFrame::Run(record.work);
  awaited_depth_ -= awaited;
  RecordStatusCondition(status);
  if (record.completion) {
    record.completion->status = status;
    record.completion->done.Set();
  }
  return true;
}

/// Serves calls and window messages in turn, until there are none or the engine's turn is overdue. The turn falls
/// due 50 ms from now, or at the end of a wait that was cut short, whichever is later.
void CoreThread::RunSlice(std::chrono::steady_clock::time_point wait_end) {
  const auto end = std::max(wait_end, std::chrono::steady_clock::now() + kSlice);
  bool worked;
  do {
    worked = DispatchFirst(kAnyRecord);
    RecordStatusCondition(TrapFrame::Run([&] { worked |= platform::DispatchWindowMessage(); }));
  } while (worked && std::chrono::steady_clock::now() < end);
}

/// Returns how long the engine may sleep.
int CoreThread::RunEngineTurn() {
  EngineGlobals* const engine = EngineGlobals::TryGet();
  if (!engine || !asynchronous_) return platform::kWaitForever;
  // A thread cannot take back a lowered priority on the host, so it gives way by hand.
  if (user_active_ || CurrentTickMs() - last_user_activity_ <= kActivityAfterglowMs) std::this_thread::yield();
  const int wait = engine->RunMessages();
  return wait == MessageQueue::kEmpty ? platform::kWaitForever : wait;
}

void CoreThread::Loop() {
  // When the engine would have woken from its sleep; a wait cut short by a call leaves the calls until then.
  std::chrono::steady_clock::time_point wait_end;
  while (!quit_) {
    RunSlice(wait_end);
    const int wait = RunEngineTurn();
    if (wait > 0) wait_end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
    std::unique_lock lock(queue_lock_);
    const bool is_idle = wait != 0 && queue_.empty() && !quit_;
    lock.unlock();
    if (is_idle) platform::WaitForEventOrMessage(&wake_, wait);
  }
  while (DispatchFirst(kAnyRecord)) {
  }
}

bool CoreThread::CannotWait(const ApiCallRecord& record) {
  return record.completion || record.opcode == static_cast<uint16_t>(Posted::UiRequestAnswer);
}

void CoreThread::WaitForUser(const std::function<bool()>& is_answered) {
  while (!is_answered() && !quit_) {
    if (!DispatchFirst(CannotWait)) wake_.Wait();
  }
}

Status CoreThread::RunNestedPass() {
  // The wait may depend on another thread, which posts nothing when it changes.
  constexpr int kLongestSleepMs = 10;
  if (quit_) return STATUS_ERROR;
  bool worked = DispatchFirst(CannotWait);
  RecordStatusCondition(TrapFrame::Run([&] { worked |= platform::DispatchWindowMessage(); }));
  EngineGlobals* const engine = EngineGlobals::TryGet();
  const int wait = engine ? engine->RunMessages() : MessageQueue::kEmpty;
  if (!worked && wait != 0)
    platform::WaitForEventOrMessage(&wake_, wait < 0 ? kLongestSleepMs : std::min(wait, kLongestSleepMs));
  return STATUS_OK;
}

}  // namespace torvi
