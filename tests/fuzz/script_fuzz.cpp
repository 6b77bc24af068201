// A script's source, compiled as a page's script is, and run for a bounded number of steps.
#include "fuzz_support.h"
#include "support/script_shell.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScriptShell shell;
  if (size < 1) return 0;
  const int optimisation_level = data[0] & 1;
  const WideString source = FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));

  std::unique_ptr<EsProgram> program;
  EsSyntaxError error{};
  const EsCompileRequest request{.source_pieces = {source}, .optimisation_level = optimisation_level};
  if (EsRuntime::CompileProgram(request, program, &error) != STATUS_OK) return 0;
  EsContext context(shell.GetEngineRuntime(), nullptr, &shell);
  if (context.PushProgram(*program) != STATUS_OK) return 0;
  // Endless loops are the script's own affair: a page's script is stopped when it has run too long.
  for (int slice = 0; slice < 20; ++slice) {
    int budget = 5'000;
    const EsRunResult result = context.Execute(budget, {.want_exceptions = true});
    if (result != EsRunResult::BudgetUsed && result != EsRunResult::Suspended && result != EsRunResult::Yielded) break;
  }
  EsEngine::Get().RunCollection();
  return 0;
}
