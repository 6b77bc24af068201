#pragma once

#include <memory>
#include <span>

#include "dom/threads/es_thread.h"
#include "foundation/containers/weak.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "script/es_exported_value.h"

namespace torvi {

class DomRuntime;
class EsObject;
class EsThreadListener;
class ScriptScheduler;

/// Where an asynchronous request's result goes.
class EsAsyncResultCallback {
 public:
  enum class Source { Eval = 0, CallFunction = 1, CallMethod = 2 };
  enum class Outcome {
    Finished = 0,         ///< With the completion value, undefined when there is none.
    Failed = 1,           ///< An error, an uncaught exception, or a method that is no function.
    FailedWithValue = 2,  ///< The exception, handed back when exceptions were wanted.
    NoMemory = 3,
    Cancelled = 4,  ///< Or refused.
  };

  /// STATUS_NO_MEMORY is passed on to whoever ended the thread.
  virtual Status HandleResult(Source source, Outcome outcome, const EsExportedValue& value) = 0;

 protected:
  ~EsAsyncResultCallback() = default;
};

/// The one door through which native code runs script for a document: each request becomes a new thread of the
/// document's scheduler, in front of the thread that caused it if one is given, and its result comes back through the
/// callback, exactly once for a request that started. Requests answer STATUS_OK when a thread was started,
/// STATUS_ERROR when refused, STATUS_NO_MEMORY when memory ran out. Callbacks are borrowed and must outlive the
/// request.
class EsAsyncInterface {
 public:
  EsAsyncInterface(DomRuntime& runtime, ScriptScheduler& scheduler) : runtime_(runtime), scheduler_(scheduler) {}
  ~EsAsyncInterface();

  // Options that apply to the next request only.
  /// An uncaught exception is handed back to the callback rather than reported.
  void SetWantExceptions() { want_exceptions_ = true; }
  /// The completion value is converted to a string.
  void SetWantStringResult() { want_string_result_ = true; }
  /// The thread of the last request that started one.
  EsThread* GetLastStartedThread() const { return last_started_.get(); }

  /// Compiles the sources as one program that sees `scope` (innermost last) and runs it.
  [[nodiscard]] Status Eval(std::span<const WideView> sources, std::span<EsObject* const> scope,
                            EsAsyncResultCallback* callback, EsThread* interrupted, EsObject* this_object = nullptr);
  [[nodiscard]] Status EvalString(WideView text, std::span<EsObject* const> scope, EsAsyncResultCallback* callback,
                                  EsThread* interrupted);
  [[nodiscard]] Status Evaluate(WideView text, EsAsyncResultCallback* callback, EsThread* interrupted) {
    return EvalString(text, {}, callback, interrupted);
  }
  [[nodiscard]] Status CallFunction(EsObject& function, EsObject* this_object,
                                    std::span<const EsExportedValue> arguments, EsAsyncResultCallback* callback,
                                    EsThread* interrupted);
  /// Calls the object's method of that name with the object as its this-object.
  [[nodiscard]] Status CallMethod(EsObject& object, WideView method, std::span<const EsExportedValue> arguments,
                                  EsAsyncResultCallback* callback, EsThread* interrupted);

  // The property bridge of plug-ins: each result is the value of a small program that runs in its own thread.
  [[nodiscard]] Status GetProperty(EsObject& object, const EsExportedValue& key, EsAsyncResultCallback* callback,
                                   EsThread* interrupted);
  [[nodiscard]] Status SetProperty(EsObject& object, const EsExportedValue& key, const EsExportedValue& value,
                                   EsAsyncResultCallback* callback, EsThread* interrupted);
  [[nodiscard]] Status DeleteProperty(EsObject& object, const EsExportedValue& key, EsAsyncResultCallback* callback,
                                      EsThread* interrupted);
  [[nodiscard]] Status HasProperty(EsObject& object, const EsExportedValue& key, EsAsyncResultCallback* callback,
                                   EsThread* interrupted);

  /// A plain object with "x" the object, "y" the key and, when given, "z" the value.
  [[nodiscard]] Status MakeScope(EsObject& object, const EsExportedValue& key, const EsExportedValue* value,
                                 EsObject*& scope);

 private:
  class CompletionListener;
  class MethodContinuation;
  struct Options {
    bool want_exceptions = false;
    bool want_string_result = false;
  };

  Options TakeOptions();
  [[nodiscard]] Status RunBridge(WideView program, EsObject& object, const EsExportedValue& key,
                                 const EsExportedValue* value, EsAsyncResultCallback* callback, EsThread* interrupted);
  /// Hands the thread to the scheduler, which deletes it when refused.
  [[nodiscard]] Status Start(std::unique_ptr<EsThread> thread, EsThread* interrupted);

  DomRuntime& runtime_;
  ScriptScheduler& scheduler_;
  EsThreadListener* pending_listener_ = nullptr;  ///< Owned until the next started thread takes it.
  bool want_exceptions_ = false;
  bool want_string_result_ = false;
  Weak<EsThread> last_started_;
};

}  // namespace torvi
