#pragma once

#include <gtest/gtest.h>

#include "dom/core/dom_object.h"
#include "dom/core/dom_runtime.h"
#include "script/es_context.h"
#include "script/es_engine.h"

namespace torvi {

/// Runtimes of no document, each its own origin, with scripts run to their end.
class DomCoreTest : public testing::Test {
 protected:
  DomCoreTest() { RaiseIfError(EsEngine::Startup()); }
  ~DomCoreTest() override { EsEngine::Shutdown(); }

  DomRuntime& NewRuntime() {
    DomRuntime* runtime = nullptr;
    RaiseIfError(DomRuntime::Create(nullptr, nullptr, {}, runtime));
    return *runtime;
  }

  /// Binds the object and makes it a global variable of the runtime.
  template <class T>
  T& Expose(DomRuntime& runtime, WideView name, std::unique_ptr<T> object) {
    T* bound = DomObject::BindPlain(std::move(object), runtime);
    if (!bound) RaiseOutOfMemory();
    RaiseIfError(runtime.GetEngineRuntime().PutName(name, bound->GetEngineObject()));
    return *bound;
  }

  /// The completion value as text, the uncaught exception as the console would report it, or what went wrong.
  /// Suspensions are counted and resumed at once.
  std::string Run(DomRuntime& runtime, WideView source) {
    const WideView pieces[] = {source};
    std::unique_ptr<EsProgram> program;
    WideString error;
    const DomCompileRequest request{
        .source_pieces = pieces, .options = {.keep_completion_value = true}, .error_text = &error};
    if (IsError(runtime.CompileProgram(request, program))) return ToUtf8(error);
    std::unique_ptr<EsContext> context = runtime.CreateContext(nullptr);
    if (!context || IsError(context->PushProgram(*program))) return "no context";
    while (true) {
      int budget = 100'000;
      switch (context->Execute(budget, {.want_string_result = true, .want_exceptions = true})) {
        case EsRunResult::Finished: return ToUtf8(std::get<WideString>(context->GetResultValue()));
        case EsRunResult::FinishedUndefined: return "undefined";
        case EsRunResult::Exception: return ToUtf8(EsFormatUncaughtException(EsValueImport(context->GetResultValue())));
        case EsRunResult::Terminated: return "terminated";
        case EsRunResult::OutOfMemory: return "out of memory";
        case EsRunResult::Suspended:
        case EsRunResult::Yielded: ++suspensions_; break;
        case EsRunResult::BudgetUsed: break;
      }
    }
  }

  static void Collect() { EsEngine::Get().RunCollection(); }

  int suspensions_ = 0;
};

}  // namespace torvi
