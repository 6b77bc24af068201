#include "browsing/frames_document.h"
#include "dom/core/dom_runtime.h"
#include "dom/threads/script_scheduler.h"
#include "dom/threads/script_threads.h"
#include "dom/window/new_window_request.h"
#include "script/es_context.h"

namespace torvi {
namespace {

constexpr size_t kMaxInfoLength = 127;
constexpr std::u16string_view kInfoPrefix = u"Javascript URL thread: \"";

}  // namespace

EsJavascriptUrlThread::EsJavascriptUrlThread(std::unique_ptr<EsContext> context, WideString source, Url url,
                                             JavascriptUrlOptions options)
    : EsThread(std::move(context)), source_(std::move(source)), url_(std::move(url)), options_(options) {
  SetWantStringResult(true);
}

Status EsJavascriptUrlThread::Start(ScriptScheduler& scheduler, WideView text, const Url& url,
                                    JavascriptUrlOptions options, EsThread* interrupted) {
  DomRuntime* runtime = scheduler.GetRuntime();
  std::unique_ptr<EsContext> context = runtime ? runtime->CreateContext(nullptr) : nullptr;
  if (!context) return STATUS_NO_MEMORY;
  std::unique_ptr<EsJavascriptUrlThread> thread;
  RETURN_IF_ERROR(TrapFrame::Run(
      [&] { thread = std::make_unique<EsJavascriptUrlThread>(std::move(context), WideString(text), url, options); }));
  if (options.user_action) thread->SetUserRequested();
  thread->origin_ = interrupted ? interrupted->GetOriginInfo() : thread->GetInfo();
  if (thread->origin_.user_acted) {
    thread->origin_.wants_new_window = options.disposition.new_window;
    thread->origin_.wants_background = options.disposition.in_background;
    if (options.disposition.new_window) thread->SetOpenInNewWindow();
    if (options.disposition.in_background) thread->SetOpenInBackground();
  }
  const Status status = scheduler.AddRunnable(std::move(thread), interrupted);
  return IsError(status) ? status : STATUS_OK;
}

Status EsJavascriptUrlThread::Compile() {
  DomRuntime* runtime = GetScheduler()->GetRuntime();
  const WideView pieces[] = {source_};
  WideString error;
  std::unique_ptr<EsProgram> program;
  // The address's text is a program of its own, whose completion value is the result.
  const Status status = runtime->CompileProgram(
      {.source_pieces = pieces, .options = {.keep_completion_value = true}, .error_text = &error}, program);
  // The text stays: a user script's hook reads it after the address has run.
  compiled_ = true;
  if (status == STATUS_NO_MEMORY) return status;
  if (IsError(status) || !program) {
    SetFinished(true);
    return STATUS_OK;
  }
  SetProgram(std::move(program));
  return STATUS_OK;
}

Status EsJavascriptUrlThread::Execute(int& budget) {
  DomEnvironment* environment = GetScheduler()->GetRuntime()->GetEnvironment();
  if (!HasStarted() && phase_ == Phase::BeforeEvent) {
    phase_ = Phase::Running;
    if (environment) RETURN_IF_ERROR(environment->BeforeJavascriptUrl(*this));
    // A user script's handler of the address runs first.
    if (IsBlocked()) return STATUS_OK;
  }
  if (!compiled_ && !HasStarted() && !source_.empty()) {
    RETURN_IF_ERROR(Compile());
    if (IsFinished()) return STATUS_OK;
  }
  const Status status = EsThread::Execute(budget);
  if (!IsFinished() || IsFailed()) return status;
  if (phase_ == Phase::Running) {
    phase_ = Phase::AfterEvent;
    const Status hooked = environment ? environment->AfterJavascriptUrl(*this) : STATUS_SCRIPT_NOT_STARTED;
    if (IsError(hooked)) return hooked;
    // The hook's listeners run first and write the result as they decide.
    if (hooked == STATUS_SCRIPT_QUEUED) return status;
  }
  WriteResult();
  return status;
}

void EsJavascriptUrlThread::WriteResult(std::optional<WideString> replacement) {
  EsExportedValue value;
  if (!options_.writes_document) return;
  if (replacement) {
    value = std::move(*replacement);
  } else if (IsError(GetResult(value))) {
    return;
  }
  const WideString* text = std::get_if<WideString>(&value);
  ScriptScheduler* scheduler = GetScheduler();
  FramesDocument* document = scheduler->GetFramesDocument();
  if (!text || !document || scheduler->HasTerminatingThread() || document->GetScripts().GetReplacedBy()) return;
  // A user who asked for the address in a new window gets its text there, and the page stays.
  if (origin_.wants_new_window) return IgnoreStatus(NewWindowRequest::OpenGeneratedDocument(*text, *document, this));
  // The result replaces the document, as a document that the address's script has written and closed.
  IgnoreStatus(TrapFrame::Run(
      [&] { IgnoreStatus(document->GetScripts().WriteScriptDocument(*document, this, *text, /*close=*/true)); }));
}

WideString EsJavascriptUrlThread::GetInfoString() const {
  const WideString address = url_.UniName();
  const size_t room = kMaxInfoLength - kInfoPrefix.size() - 1;
  if (address.size() <= room) return Concat(kInfoPrefix, address, u"\"");
  return Concat(kInfoPrefix, WideView(address).substr(0, room - 3), u"...\"");
}

}  // namespace torvi
