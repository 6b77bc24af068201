/*
 * Turns native requests to evaluate text, call a function or reach a property into script threads,
 * and routes each thread's end back to the callback. Each request takes the one-shot options,
 * builds a context and a thread, attaches a listener and hands the thread to the scheduler through
 * Start. A method call takes two threads: the first evaluates "x[y]" to find the method, and a
 * listener on it queues the second, which makes the call. The property functions are small
 * programs over a scope object that carries the operands. Up to the hand-over to the scheduler, a
 * failure is reported by the returned status alone, because destroying a thread deletes its
 * listeners without signalling them.
 */
#include "dom/threads/es_async_interface.h"

#include "dom/core/dom_runtime.h"
#include "dom/threads/script_scheduler.h"
#include "script/es_context.h"
#include "script/es_engine.h"

namespace torvi {
namespace {

using Outcome = EsAsyncResultCallback::Outcome;
using Source = EsAsyncResultCallback::Source;

// Every signal but Notice is final: EsThread::Signal deletes the listeners it told after such a
// signal, so a listener has to report its result then or not at all.
bool IsEnd(int signal) { return signal != static_cast<int>(EsThread::Signal::Notice); }

/// What a thread's end means to the one who asked for it, with the value that goes with it.
Outcome OutcomeOf(EsThread& thread, int signal, EsExportedValue& value) {
  if (signal == static_cast<int>(EsThread::Signal::Cancelled)) return Outcome::Cancelled;
  // A run that completed without a value still gives STATUS_OK here and leaves the value
  // undefined, so it counts as Finished below.
  const Status status = thread.GetResult(value);
  if (status == STATUS_NO_MEMORY) return Outcome::NoMemory;
  if (IsError(status)) return Outcome::Failed;
  if (signal == static_cast<int>(EsThread::Signal::Finished)) return Outcome::Finished;
  // A failed thread has a result value only when its run ended in an exception that was kept as
  // the result. A terminated script has none and maps to Failed.
  return thread.HasResultValue() ? Outcome::FailedWithValue : Outcome::Failed;
}

/// Keeps the objects among the values alive, and lets go of them again.
class ProtectedValues {
 public:
  ProtectedValues() = default;
  // Each object entry stands for one Protect call, so a copy of the list would unprotect the same
  // objects twice.
  ProtectedValues(const ProtectedValues&) = delete;
  ProtectedValues& operator=(const ProtectedValues&) = delete;
  ~ProtectedValues() {
    for (const EsExportedValue& value : values_) {
      if (EsObject* const* object = std::get_if<EsObject*>(&value); object && *object)
        EsHeap::Get().Unprotect(**object);
    }
  }

  Status Copy(std::span<const EsExportedValue> values) {
    return TrapFrame::Run([&] {
      // Reserving first means that adding an object after its Protect cannot fail. Otherwise a
      // protected object could be missing from the list, and the destructor would never let go of
      // it. If a later Protect raises, the entries before it are still released.
      values_.reserve(values.size());
      for (const EsExportedValue& value : values) {
        if (EsObject* const* object = std::get_if<EsObject*>(&value); object && *object)
          EsHeap::Get().Protect(**object);
        values_.push_back(value);
      }
    });
  }
  std::span<const EsExportedValue> values() const { return values_; }

 private:
  std::vector<EsExportedValue> values_;
};

}  // namespace

/// Tells the callback how the thread of a request ended.
class EsAsyncInterface::CompletionListener final : public EsThreadListener {
 public:
  CompletionListener(Source source, EsAsyncResultCallback& callback) : source_(source), callback_(callback) {}

  Status OnSignal(EsThread& thread, int signal) override {
    if (!IsEnd(signal)) return STATUS_OK;
    EsExportedValue value;
    const Outcome outcome = OutcomeOf(thread, signal, value);
    // The callback's status goes back to EsThread::Signal, which passes on only a lack of memory.
    return callback_.HandleResult(source_, outcome, value);
  }

 private:
  Source source_;
  EsAsyncResultCallback& callback_;
};

/// Sits on the thread that looks a method up, and calls what it found when that thread ends.
class EsAsyncInterface::MethodContinuation final : public EsThreadListener {
 public:
  MethodContinuation(EsAsyncInterface& owner, EsObject& target, Options options, EsAsyncResultCallback* callback)
      : owner_(owner), target_(target), options_(options), callback_(callback) {
    // The target has to survive until the look-up thread ends, since it becomes the this-object of
    // the second thread. The destructor gives the protection back, whether or not the look-up ever
    // ran.
    EsHeap::Get().Protect(target_);
  }
  ~MethodContinuation() override { EsHeap::Get().Unprotect(target_); }

  Status Copy(std::span<const EsExportedValue> arguments) { return arguments_.Copy(arguments); }

  Status OnSignal(EsThread& thread, int signal) override {
    if (!IsEnd(signal)) return STATUS_OK;
    EsExportedValue method;
    Outcome outcome = OutcomeOf(thread, signal, method);
    if (outcome == Outcome::Finished) {
      EsObject* const* function = std::get_if<EsObject*>(&method);
      // A missing method gives undefined and a property such as 5 gives a number; neither holds an
      // object, so the request fails without a second thread being made.
      if (!function || !*function) {
        outcome = Outcome::Failed;
      } else {
        const Status status = CallFound(**function, thread);
        if (status == STATUS_OK) return STATUS_OK;  // the call's own listener reports
        outcome = status == STATUS_SCRIPT_NOT_STARTED ? Outcome::Cancelled
                  : RanOutOfMemory(status)            ? Outcome::NoMemory
                                                      : Outcome::Failed;
      }
    }
    // Only a thrown exception may reach the callback as a value. If the look-up found 5, the
    // outcome is Failed and the 5 is dropped here.
    if (outcome != Outcome::FailedWithValue) method = {};
    return callback_ ? callback_->HandleResult(Source::CallMethod, outcome, method) : STATUS_OK;
  }

 private:
  /// STATUS_OK when the call's thread was queued.
  Status CallFound(EsObject& function, EsThread& finder) {
    std::unique_ptr<EsContext> context = owner_.runtime_.CreateContext(&target_);
    if (!context) return STATUS_NO_MEMORY;
    auto thread = std::make_unique<EsThread>(std::move(context));
    // The new thread protects the function and the arguments itself, so it does not depend on this
    // continuation, which is deleted once the signal has been handled.
    RETURN_IF_ERROR(thread->SetCall(function, arguments_.values()));
    if (callback_) {
      auto listener = std::make_unique<CompletionListener>(Source::CallMethod, *callback_);
      RETURN_IF_ERROR(TrapFrame::Run([&] { thread->AddListener(*listener); }));
      // Ownership passes only after AddListener has succeeded. The list may fail to grow, and then
      // the unique_ptr still has to delete the listener.
      listener.release();
    }
    thread->SetWantExceptions(options_.want_exceptions);
    thread->SetWantStringResult(options_.want_string_result);
    // Taken before the move, and used only if the thread was queued, because the scheduler deletes
    // a thread it refuses.
    EsThread& started = *thread;
    const Status status = owner_.scheduler_.AddRunnable(std::move(thread), &finder);
    // A status that is neither an error nor "queued" also means that no call will run. It gets its
    // own code so that OnSignal can report Cancelled rather than Failed.
    if (status != STATUS_SCRIPT_QUEUED) return IsError(status) ? status : STATUS_SCRIPT_NOT_STARTED;
    owner_.last_started_ = &started;
    return STATUS_OK;
  }

  EsAsyncInterface& owner_;
  EsObject& target_;
  Options options_;
  EsAsyncResultCallback* callback_;
  ProtectedValues arguments_;
};

// CallMethod is the only place that sets the pending listener, and the EvalString it then calls
// takes or deletes it, so this is normally null.
EsAsyncInterface::~EsAsyncInterface() { delete pending_listener_; }

// Reads and clears both options in one step. Requests call this even on paths that fail early, or
// the options would leak into the next, unrelated request.
EsAsyncInterface::Options EsAsyncInterface::TakeOptions() {
  return {.want_exceptions = std::exchange(want_exceptions_, false),
          .want_string_result = std::exchange(want_string_result_, false)};
}

Status EsAsyncInterface::Start(std::unique_ptr<EsThread> thread, EsThread* interrupted) {
  EsThread& started = *thread;
  const Status status = scheduler_.AddRunnable(std::move(thread), interrupted);
  if (IsError(status)) return status;
  if (status != STATUS_SCRIPT_QUEUED) return STATUS_ERROR;
  last_started_ = &started;
  return STATUS_OK;
}

Status EsAsyncInterface::Eval(std::span<const WideView> sources, std::span<EsObject* const> scope,
                              EsAsyncResultCallback* callback, EsThread* interrupted, EsObject* this_object) {
  const Options options = TakeOptions();
  // Taken out of the member at once, so that each early return below deletes it and no later
  // request can pick it up.
  std::unique_ptr<EsThreadListener> pending(std::exchange(pending_listener_, nullptr));
  // Texts run for others compile as programs, so that their declarations and completion value are a program's.
  std::unique_ptr<EsProgram> program;
  RETURN_IF_ERROR(
      runtime_.CompileProgram({.source_pieces = sources, .options = {.keep_completion_value = true}}, program));
  if (!program) return STATUS_ERROR;
  std::unique_ptr<EsContext> context = runtime_.CreateContext(this_object);
  if (!context) return STATUS_NO_MEMORY;
  RETURN_IF_ERROR(context->PushProgram(*program, scope));
  auto thread = std::make_unique<EsThread>(std::move(context));
  // The program was already pushed above together with its scope. Passing false keeps
  // EsThread::Execute from pushing it a second time without the scope; the thread just keeps the
  // program alive for its context.
  thread->SetProgram(std::move(program), /*push_as_program=*/false);
  if (callback) {
    auto listener = std::make_unique<CompletionListener>(Source::Eval, *callback);
    RETURN_IF_ERROR(TrapFrame::Run([&] { thread->AddListener(*listener); }));
    listener.release();
  } else if (pending) {
    RETURN_IF_ERROR(TrapFrame::Run([&] { thread->AddListener(*pending); }));
    pending.release();
  }
  thread->SetWantExceptions(options.want_exceptions);
  thread->SetWantStringResult(options.want_string_result);
  return Start(std::move(thread), interrupted);
}

Status EsAsyncInterface::EvalString(WideView text, std::span<EsObject* const> scope, EsAsyncResultCallback* callback,
                                    EsThread* interrupted) {
  // Eval is not reached on this path, so the options and the pending listener it would have
  // consumed are cleared here.
  if (!runtime_.IsReady()) {
    TakeOptions();
    delete std::exchange(pending_listener_, nullptr);
    return STATUS_ERROR;
  }
  const WideView sources[] = {text};
  return Eval(sources, scope, callback, interrupted);
}

Status EsAsyncInterface::CallFunction(EsObject& function, EsObject* this_object,
                                      std::span<const EsExportedValue> arguments, EsAsyncResultCallback* callback,
                                      EsThread* interrupted) {
  const Options options = TakeOptions();
  if (!this_object && runtime_.IsReady()) this_object = &runtime_.GetEngineRuntime();
  std::unique_ptr<EsContext> context = runtime_.CreateContext(this_object);
  if (!context) return STATUS_NO_MEMORY;
  auto thread = std::make_unique<EsThread>(std::move(context));
  if (callback) {
    auto listener = std::make_unique<CompletionListener>(Source::CallFunction, *callback);
    RETURN_IF_ERROR(TrapFrame::Run([&] { thread->AddListener(*listener); }));
    listener.release();
  }
  RETURN_IF_ERROR(thread->SetCall(function, arguments));
  thread->SetWantExceptions(options.want_exceptions);
  thread->SetWantStringResult(options.want_string_result);
  return Start(std::move(thread), interrupted);
}

// Passes the operands as values rather than splicing them into program text, so a key containing
// quotes or brackets needs no escaping. For object o and key "f", the program "x[y]" reads o["f"].
// The scope is handed out only after every property is in place, and stays null on failure.
Status EsAsyncInterface::MakeScope(EsObject& object, const EsExportedValue& key, const EsExportedValue* value,
                                   EsObject*& scope) {
  scope = nullptr;
  if (!runtime_.IsReady()) return STATUS_ERROR;
  return TrapFrame::Run([&] {
    EsObject* made = runtime_.GetEngineRuntime().NewObject();
    if (!made) RaiseOutOfMemory();
    RaiseIfError(made->PutName(u"x", &object));
    RaiseIfError(made->PutName(u"y", key));
    if (value) RaiseIfError(made->PutName(u"z", *value));
    scope = made;
  });
}

Status EsAsyncInterface::CallMethod(EsObject& object, WideView method, std::span<const EsExportedValue> arguments,
                                    EsAsyncResultCallback* callback, EsThread* interrupted) {
  // Taken before the look-up starts, since EvalString consumes the options itself. The
  // continuation keeps them for the second thread, where the string conversion belongs.
  const Options options = TakeOptions();
  EsObject* scope = nullptr;
  RETURN_IF_ERROR(MakeScope(object, WideString(method), nullptr, scope));
  std::unique_ptr<MethodContinuation> continuation;
  RETURN_IF_ERROR(TrapFrame::Run([&] {
    continuation = std::make_unique<MethodContinuation>(*this, object, options, callback);
    RaiseIfError(continuation->Copy(arguments));
  }));
  // EvalString has no parameter for a listener, so the continuation travels through this member.
  // The null callback passed below makes Eval attach it in place of a CompletionListener, and the
  // result is reported as CallMethod, not Eval.
  delete std::exchange(pending_listener_, continuation.release());
  // The look-up itself hands back exceptions as asked, but gives the method, not a string.
  if (options.want_exceptions) SetWantExceptions();
  EsObject* const scopes[] = {scope};
  return EvalString(u"x[y]", scopes, nullptr, interrupted);
}

Status EsAsyncInterface::RunBridge(WideView program, EsObject& object, const EsExportedValue& key,
                                   const EsExportedValue* value, EsAsyncResultCallback* callback,
                                   EsThread* interrupted) {
  EsObject* scope = nullptr;
  if (const Status status = MakeScope(object, key, value, scope); IsError(status)) {
    // EvalString would have used up the options; without it they must be dropped here.
    TakeOptions();
    return status;
  }
  EsObject* const scopes[] = {scope};
  return EvalString(program, scopes, callback, interrupted);
}

Status EsAsyncInterface::GetProperty(EsObject& object, const EsExportedValue& key, EsAsyncResultCallback* callback,
                                     EsThread* interrupted) {
  // This and the other property requests run through Eval, so their callbacks see Source::Eval.
  return RunBridge(u"x[y]", object, key, nullptr, callback, interrupted);
}

Status EsAsyncInterface::SetProperty(EsObject& object, const EsExportedValue& key, const EsExportedValue& value,
                                     EsAsyncResultCallback* callback, EsThread* interrupted) {
  // An assignment evaluates to the assigned value; void turns the completion value into undefined,
  // so the callback does not get the value back.
  return RunBridge(u"void(x[y]=z)", object, key, &value, callback, interrupted);
}

Status EsAsyncInterface::DeleteProperty(EsObject& object, const EsExportedValue& key, EsAsyncResultCallback* callback,
                                        EsThread* interrupted) {
  // The result is the boolean of the delete operator, not the removed value.
  return RunBridge(u"delete x[y]", object, key, nullptr, callback, interrupted);
}

Status EsAsyncInterface::HasProperty(EsObject& object, const EsExportedValue& key, EsAsyncResultCallback* callback,
                                     EsThread* interrupted) {
  // An index is a number, which "in" takes as the name it spells.
  const bool indexed = std::holds_alternative<double>(key);
  // The "in" operator also finds inherited properties, so a name that exists only on the prototype
  // answers true. An index key 3 is tested as "3".
  return RunBridge(indexed ? u"String(y) in x" : u"y in x", object, key, nullptr, callback, interrupted);
}

}  // namespace torvi
