// What the script fuzz targets share: the engine started once, and a runtime of its own for each input, so that what
// one input leaves in its global object neither piles up nor changes what the next one does.
#pragma once

#include "support/script_shell.h"

namespace torvi::fuzz {

/// Before anything is compiled.
inline void StartScriptEngineOnce() { static ScriptShell shell; }

/// Runs the program in a new runtime for a bounded number of steps, then collects all it made.
inline void RunForAWhile(const EsProgram& program) {
  struct OwnRuntime final : EsHostRuntime {
    EsRuntime& GetEngineRuntime() const override { return *runtime; }
    EsRuntime::Handle runtime = EsRuntime::Create();
  };
  const auto run = [&program] {
    OwnRuntime runtime;
    if (!runtime.runtime) return;
    EsContext context(*runtime.runtime, nullptr, &runtime);
    if (context.PushProgram(program) != STATUS_OK) return;
    // Endless loops are the script's own affair: a page's script is stopped when it has run too long.
    for (int slice = 0; slice < 20; ++slice) {
      int budget = 5'000;
      const EsRunResult result = context.Execute(budget, {.want_exceptions = true});
      if (result != EsRunResult::BudgetUsed && result != EsRunResult::Suspended && result != EsRunResult::Yielded)
        break;
    }
  };
  run();
  EsEngine::Get().RunCollection();
}

}  // namespace torvi::fuzz
