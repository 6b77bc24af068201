#pragma once

#include "script/es_runtime.h"

namespace torvi {

class EsInterpreter;

enum class EsRunResult {
  BudgetUsed = 0,
  FinishedUndefined = 1,  ///< Only when a string was wanted.
  Finished = 2,
  Terminated = 3,  ///< By an uncaught exception or an abort, which the console has been told of.
  OutOfMemory = 4,
  Suspended = 5,  ///< By a host, which will be asked again.
  Yielded = 6,
  Exception = 7,  ///< Only when exceptions were wanted.
};

/// How deep one script may nest: the frames and handlers of its stack, and the threads that interrupt one another in
/// one chain, as event listeners do whose work sends events. Going deeper aborts for this reason.
inline constexpr size_t kEsMaxControlDepth = 10'000;
inline constexpr WideView kEsControlOverflow = u"control stack overflow";

struct EsExecuteOptions {
  bool want_string_result = false;
  bool want_exceptions = false;
};

/// One thread of script as the embedder sees it: loaded with a program or a call, then executed a little at a time.
class EsContext {
 public:
  /// Both the object and the host runtime may be null; without the latter, no host's properties are seen.
  EsContext(EsRuntime& runtime, EsObject* this_object, EsHostRuntime* host_runtime);
  ~EsContext();

  Status PushProgram(const EsProgram& program, std::span<EsObject* const> scope_objects = {});
  Status PushCall(EsObject& function, std::span<const EsExportedValue> arguments);

  /// Runs for at most `budget` steps, which it counts down, collecting garbage between slices.
  EsRunResult Execute(int& budget, EsExecuteOptions options = {});
  /// For a host that the context is calling: the run ends at the next opportunity.
  void RequestSuspend();
  /// Aborts the script at its next chance, after the host call that asks, as though it had failed itself. The console
  /// hears of `reason` (a text that outlives the request), or of nothing when it is empty.
  void RequestAbort(WideView reason);
  /// The completion value, or the exception.
  EsExportedValue GetResultValue() const;
  /// Whether this context's script is the one that calls a host right now.
  bool IsCallingHost() const;

 private:
  EsRunResult RunSlice(int& steps, EsExecuteOptions options);
  static EsFunctionCode& MakeStub(EsInstruction instruction);
  /// Loads a program of one instruction.
  void LoadStub(EsInstruction instruction, std::span<const EsValue> operands);

  std::unique_ptr<EsInterpreter> interpreter_;
};

}  // namespace torvi
