#include "document/document_parts.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/threads/es_thread.h"
#include "dom/threads/script_scheduler.h"
#include "dom/threads/script_threads.h"
#include "dom/window/dom_window.h"
#include "dom/window/dom_window_natives.h"
#include "dom/window/timer_nesting.h"
#include "foundation/arithmetic.h"
#include "foundation/console/message_console.h"

namespace torvi {
namespace {

/// The delay of a timer: what the page gives when it is a number of at least 0, else the shortest delay.
uint32_t TimerDelay(std::optional<double> given) {
  if (!given || !(*given >= 0)) return kShortestTimerDelay;
  return SaturateCast<uint32_t>(std::min(*given, static_cast<double>(kLongestTimerDelay)));
}

/// The nesting of the timer that the calling script runs under, if any.
uint32_t NestingOfCaller(const EsThread* thread) {
  for (; thread; thread = thread->GetInterruptedThread()) {
    if (thread->GetType() != EsThread::Kind::Timeout) continue;
    const auto& timeout = static_cast<const EsTimeoutThread&>(*thread);
    return timeout.GetDelay() <= kShortestTimerDelay ? timeout.GetNesting() : kNotNested;
  }
  return kNotNested;
}

/// Slows a repeating timer that was set with a short delay down once it has run often enough. The thread deletes its
/// listeners after each run, so a pacer hands over to a new one while there is still pacing to do.
class IntervalPacer final : public EsThreadListener {
 public:
  explicit IntervalPacer(TimerSchedule schedule) : schedule_(schedule) {}

  Status OnSignal(EsThread& thread, int signal) override {
    if (signal != static_cast<int>(EsThread::Signal::Finished) && signal != static_cast<int>(EsThread::Signal::Failed))
      return STATUS_OK;
    auto& timeout = static_cast<EsTimeoutThread&>(thread);
    if (!timeout.GetRepeat()) return STATUS_OK;
    timeout.SetDelay(IntervalDelay(schedule_, timeout.GetFireCount() + 1));
    if (timeout.GetDelay() == schedule_.delay_ms) thread.AddListener(*new IntervalPacer(schedule_));
    return STATUS_OK;
  }

 private:
  TimerSchedule schedule_;
};

}  // namespace

namespace {

void ReportCompileError(DomEnvironment& environment, std::string_view context, WideString message) {
  const DocumentParts* document = environment.GetDocumentParts();
  PostConsoleMessage({.source = ConsoleSource::JavaScript,
                      .url = document ? document->GetUrl().UniName() : WideString(),
                      .context = FromLatin1(context),
                      .message = std::move(message)});
}

/// A code text or a function with the arguments it is called with; anything else sets no timer.
DomResult<EsExportedValue> SetTimer(DomWindow& window, const DomCall& call, const EsExportedValue& code,
                                    std::optional<double> delay, std::span<const EsExportedValue> extra,
                                    DomTimerKind kind) {
  if (!DomObject::CheckRuntimeAccess(window, call.Caller()))
    return DomFailure::Internal(InternalExceptionIndex::WrongThis);
  DomEnvironment& environment = window.GetDomEnvironment();
  if (!environment.IsEnabled()) return EsExportedValue();

  const bool repeat = kind == DomTimerKind::Interval;
  EsThread* caller = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  const TimerSchedule schedule = ScheduleTimer(TimerDelay(delay), NestingOfCaller(caller));
  DomRuntime& runtime = environment.GetRuntime();
  std::unique_ptr<EsContext> context = runtime.CreateContext(window.GetEngineObject());
  if (!context) return EsExportedValue();
  auto thread = std::make_unique<EsTimeoutThread>(std::move(context), schedule.delay_ms, repeat);

  if (const WideString* text = std::get_if<WideString>(&code)) {
    const WideView pieces[] = {*text};
    const std::string_view context = repeat ? "in call to setInterval" : "in call to setTimeout";
    std::unique_ptr<EsProgram> program;
    WideString error;
    int line = 0;
    const Status status = runtime.CompileProgram(
        {.source_pieces = pieces, .description = context, .error_text = &error, .error_line = &line}, program);
    if (status == STATUS_NO_MEMORY) return DomFailure::NoMemory();
    // Code that does not compile sets no timer, and the console says why.
    if (status != STATUS_OK || !program) {
      if (IsError(status)) ReportCompileError(environment, context, Concat(error, u" at line ", ToWideString(line)));
      return EsExportedValue();
    }
    thread->SetProgram(std::move(program));
  } else if (EsObject* const* function = std::get_if<EsObject*>(&code); function && *function) {
    if (thread->SetCall(**function, extra) != STATUS_OK) return DomFailure::NoMemory();
  } else {
    return EsExportedValue();
  }
  thread->CaptureOrigin(caller);
  thread->SetNesting(schedule.nesting);
  if (repeat && schedule.nesting != kNotNested) thread->AddListener(*new IntervalPacer(schedule));
  EsTimeoutThread& queued = *thread;
  const Status status = environment.GetScheduler().AddTimeout(std::move(thread));
  if (status == STATUS_NO_MEMORY) return DomFailure::NoMemory();
  // A refused timer has been deleted already.
  return EsExportedValue(status == STATUS_SCRIPT_QUEUED ? static_cast<double>(queued.GetId()) : 0.0);
}

}  // namespace

DomResult<EsExportedValue> DomWindowSetTimeout(DomWindow& window, const DomCall& call, const EsExportedValue& code,
                                               std::optional<double> delay, std::span<const EsExportedValue> extra) {
  return SetTimer(window, call, code, delay, extra, DomTimerKind::Timeout);
}

DomResult<EsExportedValue> DomWindowSetInterval(DomWindow& window, const DomCall& call, const EsExportedValue& code,
                                                std::optional<double> delay, std::span<const EsExportedValue> extra) {
  return SetTimer(window, call, code, delay, extra, DomTimerKind::Interval);
}

DomResult<void> DomWindowClearTimer(DomWindow& window, const DomCall& call, std::optional<double> id) {
  if (!DomObject::CheckRuntimeAccess(window, call.Caller()))
    return DomFailure::Internal(InternalExceptionIndex::WrongThis);
  if (!id || !(*id >= 0)) return {};
  // An id that names no timer cancels nothing.
  return DomOnlyMemory(window.GetDomEnvironment().GetScheduler().CancelTimeout(SaturateCast<uint32_t>(*id)),
                       DomPassOver::NothingToDo);
}

}  // namespace torvi
