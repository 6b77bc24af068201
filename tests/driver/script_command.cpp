/*
 * Runs script files in the order given, all in one ScriptShell, and stops at the first that fails.
 * Each file is read whole, compiled, and executed in a context of its own on the shell's runtime.
 * Scripts write to the standard output through print.
 */
#include <fstream>
#include <iostream>
#include <sstream>

#include "driver/command.h"
#include "driver/running_engine.h"
#include "support/script_shell.h"

namespace torvi::driver {
namespace {

EsCallResult Print(const EsHostCall& call, EsExportedValue&) {
  // The address tells the first argument from the rest, so print("a", "b") writes "a b" with no
  // space in front. std::get needs each argument to hold a string already.
  for (const EsExportedValue& argument : call.arguments)
    std::cout << (&argument == call.arguments.data() ? "" : " ") << ToUtf8(std::get<WideString>(argument));
  std::cout << '\n';
  return EsCallResult::Value;
}

ExitCode RunFile(ScriptShell& shell, const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return Refuse("cannot read " + path);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  const WideString source = FromUtf8(std::move(bytes).str());

  std::unique_ptr<EsProgram> program;
  EsSyntaxError error{};
  const Status compiled = EsRuntime::CompileProgram({.source_pieces = {source}}, program, &error);
  if (compiled == STATUS_ERROR) return Refuse(path + ":" + std::to_string(error.line) + ": Syntax error");
  RaiseIfError(compiled);

  EsContext context(shell.GetEngineRuntime(), nullptr, &shell);
  RaiseIfError(context.PushProgram(*program));
  EsRunResult result = EsRunResult::BudgetUsed;
  // Each round starts with a full budget again, so using one up only leads to another round:
  // nothing here limits how long a script runs.
  for (int budget; result == EsRunResult::BudgetUsed;)
    result = context.Execute(budget = INT32_MAX, {.want_exceptions = true});
  if (result == EsRunResult::Finished) return ExitCode::Success;
  if (result == EsRunResult::Exception)
    return Refuse(ToUtf8(EsFormatUncaughtException(EsValueImport(context.GetResultValue()))));
  return Refuse(result == EsRunResult::OutOfMemory ? "out of memory" : "the script was terminated");
}

ExitCode RunScripts(Arguments paths) {
  if (paths.empty()) return ExitCode::BadUsage;
  // Declared before the shell, so that it is destroyed after it and the engine outlives the shell.
  const RunningEngine engine;
  ScriptShell shell;
  shell.AddFunction(u"print", "s", Print);
  for (const std::string& path : paths)
    if (const ExitCode result = RunFile(shell, path); result != ExitCode::Success) return result;
  return ExitCode::Success;
}

const Command kScript("script", "FILE...", RunScripts);

}  // namespace
}  // namespace torvi::driver
