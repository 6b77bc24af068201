/*
 * Compiles a script source into a program, runs it on a context in slices of limited budget, and
 * gives the outcome back as text. Run loads and then finishes; a test may also call the two steps
 * itself, in that order, since Finish executes what Load has pushed. The context, the program and
 * the suspension count belong to the fixture, so several runs in one test share them.
 */
#pragma once

#include <gtest/gtest.h>

#include "support/script_shell.h"

namespace torvi {

class ScriptTest : public testing::Test {
 protected:
  struct Pace {
    int budget = 10'000;
    bool collect_between_runs = false;
    int optimisation_level = 1;
  };

  void Load(WideView source, int optimisation_level = 1) {
    const EsCompileRequest request{
        .source_pieces = {source}, .keep_completion_value = true, .optimisation_level = optimisation_level};
    EsSyntaxError error{};
    ASSERT_EQ(EsRuntime::CompileProgram(request, program_, &error), STATUS_OK) << "line " << error.line;
    ASSERT_EQ(context_.PushProgram(*program_), STATUS_OK);
  }

  /// The completion value as text, or what went wrong. Suspensions are counted and resumed at once.
  std::string Finish(Pace pace) {
    // Only a suspension, a yield or a used-up budget breaks out of the switch and comes round
    // again, each time with the full budget from pace.
    while (true) {
      int budget = pace.budget;
      switch (context_.Execute(budget, {.want_string_result = true, .want_exceptions = true})) {
        case EsRunResult::Finished: return ToUtf8(std::get<WideString>(context_.GetResultValue()));
        case EsRunResult::FinishedUndefined: return "undefined";
        case EsRunResult::Exception: return ToUtf8(EsFormatUncaughtException(EsValueImport(context_.GetResultValue())));
        case EsRunResult::Terminated: return "terminated";
        case EsRunResult::OutOfMemory: return "out of memory";
        case EsRunResult::Suspended:
        case EsRunResult::Yielded: ++suspensions_; break;
        case EsRunResult::BudgetUsed: break;
      }
      if (pace.collect_between_runs) EsEngine::Get().RunCollection();
    }
  }

  std::string Run(WideView source, Pace pace) {
    Load(source, pace.optimisation_level);
    return Finish(pace);
  }
  std::string Run(WideView source) { return Run(source, Pace()); }

  ScriptShell shell_;
  std::unique_ptr<EsProgram> program_;
  EsContext context_{shell_.GetEngineRuntime(), nullptr, &shell_};
  // Never reset, so it adds up over the runs of a test.
  int suspensions_ = 0;
};

}  // namespace torvi
