/*
 * Loads a program or a function call into an interpreter, runs it in slices and turns each way the
 * interpreter can stop into a result for the embedder. Loading and running happen inside
 * TrapFrame::Run, so that an error raised there comes back as a Status. Execute repeats RunSlice
 * while the budget lasts and the script has more to do, and gives the collector its chance between
 * slices. A push comes first, then Execute as often as needed, and then the result is read from
 * the interpreter.
 */
#include "script/es_context.h"

#include <array>
#include <limits>
#include <span>
#include <vector>

#include "foundation/console/message_console.h"
#include "script/es_engine.h"
#include "script/interpreter/es_interpreter.h"

namespace torvi {
namespace {

constexpr int kStepsPerSlice = 100;
constexpr WideView kOutOfMemoryReport = u"The script ran out of memory and was stopped.";

EsRunResult Terminate(WideView report) {
  PostConsoleMessage({.source = ConsoleSource::JavaScript, .message = WideString(report)});
  return EsRunResult::Terminated;
}

}  // namespace

EsContext::EsContext(EsRuntime& runtime, EsObject* this_object, EsHostRuntime* host_runtime)
    : interpreter_(std::make_unique<EsInterpreter>(runtime, this_object, host_runtime)) {}

// Defined here because the header only declares EsInterpreter, and the unique_ptr needs the whole
// type to delete it.
EsContext::~EsContext() = default;

// The scope is built inside the trap as well, so that a failure to make it is reported as a failed
// load is.
Status EsContext::PushProgram(const EsProgram& program, std::span<EsObject* const> scope_objects) {
  return TrapFrame::Run([&] { interpreter_->Load(program.Code(), interpreter_->Runtime().ScopeWith(scope_objects)); });
}

Status EsContext::PushCall(EsObject& function, std::span<const EsExportedValue> arguments) {
  // The count becomes the operand of the Call instruction, which holds no larger number.
  if (arguments.size() > EsInstruction::kMaxIndex) return STATUS_BAD_ARGUMENT;
  return TrapFrame::Run([&] {
    // The callee, this and the arguments; a call of few arguments, as a listener's, takes them from the stack.
    std::array<EsValue, EsEngine::kCallStubCount + 1> few;
    // With a kCallStubCount of 8, up to 7 arguments fit the array of 9 beside the callee and this;
    // 8 arguments give the vector 10 places. An empty vector is therefore the sign that the array
    // is in use.
    std::vector<EsValue> many(arguments.size() < EsEngine::kCallStubCount ? 0 : arguments.size() + 2);
    const std::span<EsValue> operands = many.empty() ? std::span(few).first(arguments.size() + 2) : std::span(many);
    operands[0] = EsValue(&function);
    operands[1] = interpreter_->ThisValue();
    for (size_t i = 0; i < arguments.size(); ++i) operands[i + 2] = EsValueImport(arguments[i]);
    const EsInstruction call = EsInstruction::Make(EsOpcode::Call, static_cast<uint32_t>(arguments.size()));
    // The program never changes, so one of each argument count serves every call.
    if (arguments.size() >= EsEngine::kCallStubCount) return LoadStub(call, operands);
    // A reference into the engine's table, so that the assignment below fills the place for later
    // calls. The collector marks that table, which keeps the stub alive between calls.
    EsFunctionCode*& stub = EsEngine::Get().call_stubs[arguments.size()];
    if (!stub) stub = &MakeStub(call);
    interpreter_->Load(*stub, &interpreter_->Runtime().GlobalScope(), operands);
  });
}

/// A program of one instruction.
EsFunctionCode& EsContext::MakeStub(EsInstruction instruction) {
  auto* code = EsHeap::New<EsFunctionCode>();
  code->words = {instruction, EsInstruction::Make(EsOpcode::Return)};
  code->is_program = true;
  code->trust_level = EsTrustLevel::Highest;
  return *code;
}

void EsContext::LoadStub(EsInstruction instruction, std::span<const EsValue> operands) {
  interpreter_->Load(MakeStub(instruction), &interpreter_->Runtime().GlobalScope(), operands);
}

// With a budget of zero or less nothing runs and the answer is BudgetUsed.
EsRunResult EsContext::Execute(int& budget, EsExecuteOptions options) {
  EsRunResult result = EsRunResult::BudgetUsed;
  const Status status = TrapFrame::Run([&] {
    EsEngine& engine = EsEngine::Get();
    while (result == EsRunResult::BudgetUsed && budget > 0) {
      if (EsEngine::collect_every_step) {
        engine.RunCollection();
      } else {
        engine.CollectIfOverThreshold();
      }
      int steps = EsEngine::collect_every_step ? 1 : std::min(budget, kStepsPerSlice);
      // The slice is charged in full and its unused steps are given back afterwards: a budget of
      // 250 falls to 150, and returns to 180 if the script stops with 30 steps left. When RunSlice
      // raises, the refund is skipped and the whole slice counts as used.
      budget -= steps;
      result = RunSlice(steps, options);
      budget += steps;
    }
    budget = std::max(budget, 0);
  });
  if (status == STATUS_OK) return result;
  // The interpreter lets go of the failed script's values first, so that the collection after it
  // can free them.
  interpreter_->Reset();
  EsEngine::Get().RunCollection();
  if (status != STATUS_NO_MEMORY) return EsRunResult::Terminated;
  // Its memory is free again, so the console can take the note.
  PostConsoleMessage({.source = ConsoleSource::JavaScript, .message = WideString(kOutOfMemoryReport)});
  return EsRunResult::OutOfMemory;
}

EsRunResult EsContext::RunSlice(int& steps, EsExecuteOptions options) {
  EsEngine::Get().local_offset_ms = std::numeric_limits<double>::quiet_NaN();
  switch (interpreter_->Run(steps)) {
    case EsInterpreter::Stop::SliceEnd: return EsRunResult::BudgetUsed;
    case EsInterpreter::Stop::Suspended: return EsRunResult::Suspended;
    case EsInterpreter::Stop::Yielded: return EsRunResult::Yielded;
    case EsInterpreter::Stop::Aborted:
      return interpreter_->AbortText().empty() ? EsRunResult::Terminated : Terminate(interpreter_->AbortText());
    case EsInterpreter::Stop::Uncaught:
      return options.want_exceptions ? EsRunResult::Exception
                                     : Terminate(EsFormatUncaughtException(interpreter_->Result()));
    case EsInterpreter::Stop::Finished: break;
  }
  const EsValue value = interpreter_->Result();
  if (!options.want_string_result || value.IsString()) return EsRunResult::Finished;
  // Tested before the conversion, which would turn undefined into a text that the embedder could
  // not tell from a real string.
  if (value.IsUndefined()) return EsRunResult::FinishedUndefined;
  // Converting an object may take script, so the conversion runs as an instruction of its own on
  // the steps that remain. If they run out, the next slice carries on inside the stub, whose
  // string then ends in Finished above.
  LoadStub(EsInstruction::Make(EsOpcode::ToString), {&value, 1});
  return RunSlice(steps, options);
}

void EsContext::RequestSuspend() { interpreter_->RequestYield(); }

void EsContext::RequestAbort(WideView reason) { interpreter_->RequestAbort(reason); }

EsExportedValue EsContext::GetResultValue() const { return EsValueExport(interpreter_->Result()); }

// The engine has a single running pointer, so at most one context answers true at a time.
bool EsContext::IsCallingHost() const { return interpreter_ && EsEngine::Get().running == interpreter_.get(); }

}  // namespace torvi
