#include "dom/threads/es_thread.h"

#include <algorithm>

#include "dom/threads/script_scheduler.h"
#include "dom/threads/script_threads.h"
#include "foundation/arithmetic.h"
#include "script/es_context.h"
#include "script/es_engine.h"

namespace torvi {
namespace {

/// The engine's protected set never raises at the caller: a refusal is a lack of memory.
bool Protect(EsObject& object) {
  return IsOk(TrapFrame::Run([&] { EsHeap::Get().Protect(object); }));
}

EsObject* ObjectOf(const EsExportedValue& value) {
  EsObject* const* object = std::get_if<EsObject*>(&value);
  return object ? *object : nullptr;
}

class HeldForUser final : public HeldEsThread {
 public:
  explicit HeldForUser(EsThread& thread) : thread_(&thread) { thread.Block(EsThread::BlockType::UserInteraction); }
  ~HeldForUser() override { Release(); }
  void Release() override {
    if (std::exchange(held_, false) && thread_) IgnoreStatus(thread_->Unblock(EsThread::BlockType::UserInteraction));
  }
  EsThread* Get() const override { return thread_.get(); }

 private:
  Weak<EsThread> thread_;
  bool held_ = true;
};

class ThreadAccess final : public EsThreadAccess {
 public:
  EsThreadInfo GetInfo(const EsThread& thread) const override { return thread.GetInfo(); }
  const EsThread* GetInterruptedThread(const EsThread& thread) const override { return thread.GetInterruptedThread(); }
  bool IsOrInterrupts(const EsThread& thread, const EsThread& other) const override {
    return thread.IsOrInterrupts(&other);
  }
  std::unique_ptr<HeldEsThread> HoldForUser(EsThread& thread) const override {
    return std::make_unique<HeldForUser>(thread);
  }
};

/// Stands from before the first thread is made until after the last has gone.
ThreadAccess g_thread_access;

/// Moves on whenever a thread that others interrupt changes its link or goes, which may change their chains; a
/// thread that nobody interrupts changes only its own. Threads live on the engine's thread alone.
uint64_t g_chain_generation = 1;

}  // namespace

EsThreadListener::~EsThreadListener() {
  if (thread_) thread_->RemoveListener(*this);
}

EsThread::EsThread() = default;

EsThread::EsThread(std::unique_ptr<EsContext> context) : context_(std::move(context)) {}

EsThread::~EsThread() {
  context_.reset();
  ClearPushed();
  // The thread owns its listeners.
  while (!listeners_.empty()) {
    EsThreadListener* listener = listeners_.back();
    listeners_.pop_back();
    listener->thread_ = nullptr;
    delete listener;
  }
  SetInterruptedThread(nullptr);
  if (interrupter_count_ > 0) ++g_chain_generation;
}

void EsThread::SetProgram(std::unique_ptr<EsProgram> program, bool push_as_program) {
  program_ = std::move(program);
  push_as_program_ = push_as_program;
}

Status EsThread::SetCall(EsObject& function, std::span<const EsExportedValue> arguments) {
  ClearPushed();
  if (!Protect(function)) return STATUS_NO_MEMORY;
  function_ = &function;
  const Status status = TrapFrame::Run([&] {
    arguments_.reserve(arguments.size());
    for (const EsExportedValue& argument : arguments) {
      EsObject* object = ObjectOf(argument);
      if (object && !Protect(*object)) RaiseOutOfMemory();
      arguments_.push_back(argument);
    }
  });
  if (IsError(status)) ClearPushed();
  return status;
}

void EsThread::ClearPushed() {
  program_.reset();
  if (function_) EsHeap::Get().Unprotect(*std::exchange(function_, nullptr));
  for (const EsExportedValue& argument : arguments_) {
    if (EsObject* object = ObjectOf(argument)) EsHeap::Get().Unprotect(*object);
  }
  arguments_.clear();
}

Status EsThread::Execute(int& budget) {
  if (!context_) return STATUS_ERROR;
  if (!started_) {
    if (program_ && push_as_program_) {
      RETURN_IF_ERROR(context_->PushProgram(*program_));
    } else if (function_) {
      RETURN_IF_ERROR(context_->PushCall(*function_, arguments_));
    }
    started_ = true;
  }
  yield_ = false;
  const EsExecuteOptions options{.want_string_result = WantsStringResult(), .want_exceptions = WantsExceptions()};
  switch (context_->Execute(budget, options)) {
    case EsRunResult::BudgetUsed:
      // Budget left over means that the context was asked to stop early.
      yield_ = budget > 0;
      return STATUS_OK;
    case EsRunResult::FinishedUndefined: SetFinished(); return STATUS_OK;
    case EsRunResult::Finished:
      SetFinished();
      has_result_ = true;
      return STATUS_OK;
    case EsRunResult::Terminated: SetFinished(true); return STATUS_OK;
    case EsRunResult::OutOfMemory: SetFinished(true); return STATUS_NO_MEMORY;
    case EsRunResult::Suspended:
    case EsRunResult::Yielded:
      // A blocked thread waits anyway; one that is not lets the rest of the engine have a turn.
      yield_ = !IsBlocked();
      return STATUS_OK;
    case EsRunResult::Exception:
      SetFinished(true);
      has_result_ = true;
      return STATUS_OK;
  }
  SetFinished(true);
  return STATUS_ERROR;
}

EsThreadInfo EsThread::GetInfo() const {
  return {.type = static_cast<EsThreadInfo::Type>(GetType()),
          .user_acted = user_requested_,
          .wants_new_window = open_in_new_window_,
          .wants_background = open_in_background_,
          .has_opened_window = has_opened_window_};
}

EsThreadInfo EsThread::GetOriginInfo() const {
  const EsThread* origin = Chain().origin;
  return origin == this ? GetInfo() : origin->GetOriginInfo();
}

const EsThread::ChainRecord& EsThread::Chain() const {
  if (chain_.generation != g_chain_generation) RefreshChain();
  return chain_;
}

void EsThread::RefreshChain() const {
  // The first thread behind this one whose record is good, or the end of the chain.
  size_t stale = 0;
  const EsThread* known = this;
  for (; known && known->chain_.generation != g_chain_generation; known = known->interrupted_) ++stale;
  // Going down, each thread that answers for itself is the origin of the threads in front of it since the last one.
  size_t depth = known ? known->chain_.depth + stale : stale - 1;
  const EsThread* unsettled = this;
  const auto settle = [&unsettled](const EsThread* last, const EsThread* origin) {
    for (const EsThread* each = unsettled; each != last->interrupted_; each = each->interrupted_)
      each->chain_.origin = origin;
    unsettled = last->interrupted_;
  };
  const EsThread* before_known = nullptr;
  for (const EsThread* each = this; each != known; each = each->interrupted_) {
    each->chain_.depth = depth--;
    each->chain_.generation = g_chain_generation;
    if (each->HasOwnOrigin()) settle(each, each);
    before_known = each;
  }
  // The end of a chain answers for itself, so what is left stands in front of a thread whose record is good.
  if (unsettled != known) settle(before_known, known->chain_.origin);
}

WideString EsThread::GetInfoString() const {
  if (interrupted_ && interrupted_->GetType() == Kind::Event) return interrupted_->GetInfoString();
  return u"Unknown thread";
}

bool EsThread::IsBlocked() const { return block_type_ != BlockType::Unblocked || Previous() != nullptr; }

void EsThread::Block(BlockType type) {
  if (block_type_ != BlockType::KeepAlive && scheduler_) return scheduler_->Block(*this, type);
  block_type_ = type;
}

Status EsThread::Unblock(BlockType) {
  if (keep_alive_count_ > 0) {
    block_type_ = BlockType::KeepAlive;
    return STATUS_OK;
  }
  if (scheduler_) return scheduler_->Unblock(*this);
  block_type_ = BlockType::Unblocked;
  return STATUS_OK;
}

void EsThread::AddKeepAlive() {
  if (keep_alive_count_++ == 0 && block_type_ == BlockType::Unblocked) Block(BlockType::KeepAlive);
}

Status EsThread::ReleaseKeepAlive() {
  if (keep_alive_count_ == 0 || --keep_alive_count_ > 0 || block_type_ != BlockType::KeepAlive) return STATUS_OK;
  return Unblock(BlockType::KeepAlive);
}

void EsThread::Pause() {
  SuspendContext();
  yield_ = true;
}

void EsThread::SuspendContext() {
  if (context_) context_->RequestSuspend();
}

Status EsThread::Signal(enum Signal signal) {
  if (signal == Signal::Cancelled || signal == Signal::Failed) SetFinished(true);
  // A listener may delete itself, or others, or add new ones while it is told; those added stay.
  const std::vector<EsThreadListener*> told = listeners_;
  const auto present = [this](EsThreadListener* listener) { return std::ranges::find(listeners_, listener); };
  bool out_of_memory = false;
  for (EsThreadListener* listener : told) {
    if (present(listener) != listeners_.end())
      out_of_memory |= RanOutOfMemory(listener->OnSignal(*this, static_cast<int>(signal)));
  }
  if (signal != Signal::Notice) {
    signalled_ = true;
    for (EsThreadListener* listener : told) {
      const auto position = present(listener);
      if (position == listeners_.end()) continue;
      listeners_.erase(position);
      listener->thread_ = nullptr;
      delete listener;
    }
  }
  return out_of_memory ? STATUS_NO_MEMORY : STATUS_OK;
}

void EsThread::SetInterruptedThread(EsThread* thread) {
  if (thread == interrupted_) return;
  chain_.generation = 0;
  if (interrupter_count_ > 0) ++g_chain_generation;
  if (interrupted_) --interrupted_->interrupter_count_;
  interrupted_ = thread;
  if (interrupted_) ++interrupted_->interrupter_count_;
}

Status EsThread::GetResult(EsExportedValue& value) const {
  value = {};
  if (!context_ || !has_result_) return STATUS_OK;
  return TrapFrame::Run([&] { value = context_->GetResultValue(); });
}

void EsThread::AddListener(EsThreadListener& listener) {
  if (listener.thread_) listener.thread_->RemoveListener(listener);
  // Only once it is on the list, which can fail to grow, does the listener point back.
  listeners_.push_back(&listener);
  listener.thread_ = this;
}

void EsThread::RemoveListener(EsThreadListener& listener) {
  std::erase(listeners_, &listener);
  if (listener.thread_ == this) listener.thread_ = nullptr;
}

void EsThread::AbortChain(WideView reason) {
  for (EsThread* each = this; each; each = each->interrupted_) {
    each->aborting_ = true;
    if (!each->context_) continue;
    each->context_->RequestAbort(reason);
    reason = {};
  }
}

void EsThread::MarkWindowOpened() {
  for (EsThread* each = this; each; each = each->interrupted_) each->has_opened_window_ = true;
}

Status EsOriginThread::Execute(int&) {
  SetStarted(true);
  SetFinished();
  return STATUS_OK;
}

Status EsStepThread::Execute(int&) {
  if (step_.Run()) SetFinished();
  return STATUS_OK;
}

EsInlineScriptThread::EsInlineScriptThread(std::unique_ptr<EsContext> context, std::unique_ptr<EsProgram> program)
    : EsThread(std::move(context)) {
  SetProgram(std::move(program));
}

EsTimeoutThread::EsTimeoutThread(std::unique_ptr<EsContext> context, uint32_t delay_ms, bool repeat)
    : EsThread(std::move(context)), delay_ms_(delay_ms), repeat_(repeat) {
  origin_ = GetInfo();
}

Status EsTimeoutThread::Execute(int& budget) {
  if (GetContext() && !IsFinished()) RETURN_IF_ERROR(EsThread::Execute(budget));
  if (!repeat_ || !IsFinished()) return STATUS_OK;
  // This run is over but the timer goes on: the listeners hear of the run, and the thread waits for its next turn,
  // when the program or the call is pushed again.
  RETURN_IF_ERROR(Signal(IsFailed() ? Signal::Failed : Signal::Finished));
  ResetRun();
  ++fire_count_;
  requeue_ = true;
  return STATUS_OK;
}

uint32_t EsTimeoutThread::GetRemaining(double now_ms) const {
  return now_ms >= due_ms_ ? 0 : SaturateCast<uint32_t>(due_ms_ - now_ms);
}

WideString EsTimeoutThread::GetInfoString() const {
  return Concat(u"Timeout thread: delay ", ToWideString(delay_ms_), u" ms");
}

}  // namespace torvi
