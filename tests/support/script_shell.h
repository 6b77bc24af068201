/*
 * Starts the script engine, owns one runtime on it and binds native functions to names there. Each
 * function is a std::function wrapped in a host object, whose Call passes the call and the result
 * slot on to it.
 */
#pragma once

#include <functional>

#include "script/es_context.h"
#include "script/es_engine.h"

namespace torvi {

/// The script engine with one runtime, to which native functions can be added.
class ScriptShell final : public EsHostRuntime {
 public:
  using Body = std::function<EsCallResult(const EsHostCall&, EsExportedValue& result)>;

  // The destructor does not run when a constructor raises, so a failed Create has to undo Startup
  // here.
  ScriptShell() {
    RaiseIfError(EsEngine::Startup());
    runtime_ = EsRuntime::Create();
    if (runtime_) return;
    EsEngine::Shutdown();
    RaiseOutOfMemory();
  }
  // The runtime must go before the engine it runs on.
  ~ScriptShell() {
    runtime_.reset();
    EsEngine::Shutdown();
  }

  EsRuntime& GetEngineRuntime() const override { return *runtime_; }

  void AddFunction(WideView name, std::string_view signature, Body body) {
    struct Function final : EsHostObject {
      explicit Function(Body function_body) : body(std::move(function_body)) {}
      EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override { return body(call, result); }
      Body body;
    };
    RaiseIfError(runtime_->PutName(
        name, &runtime_->CreateNativeFunction(std::make_unique<Function>(std::move(body)), *this, signature)));
  }

 private:
  EsRuntime::Handle runtime_;
};

}  // namespace torvi
