#include "dom/userjs/user_js_manager.h"

#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "dom/core/dom_object.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/threads/script_scheduler.h"
#include "foundation/strings/ascii.h"
#include "prefs/collections/script_prefs.h"
#include "script/objects/es_hosted_object.h"

namespace torvi {
namespace {

bool IsSecure(const Url& url) {
  const SecurityLevel level = url.GetSecurityLevel();
  return level != SecurityLevel::None && level != SecurityLevel::Unknown;
}

}  // namespace

UserJsThread::UserJsThread(std::unique_ptr<EsContext> context, UserJsManager& manager, bool exempt)
    : EsThread(std::move(context)), manager_(&manager), exempt_(exempt) {
  if (!exempt_) manager.OnThreadStarted();
}

// A thread that the scheduler refused, or that goes without an end signal, is no longer running either.
UserJsThread::~UserJsThread() { CountDown(); }

Status UserJsThread::Signal(enum Signal signal) {
  if (signal != Signal::Notice) CountDown();
  return EsThread::Signal(signal);
}

void UserJsThread::CountDown() {
  if (exempt_ || std::exchange(counted_down_, true) || !manager_) return;
  manager_->OnThreadEnded();
}

std::unique_ptr<UserJsManager> UserJsManager::Make(DomEnvironment& environment) {
  const FramesDocument* document = environment.GetFramesDocument();
  if (!document || document->GetTab()->GetType() != WindowType::Normal || document->IsImageDocument()) return nullptr;
  const Url url = document->GetUrl();
  if (url.GetScheme() == SchemeType::Internal) return nullptr;
  if (!ScriptPrefs::Get().Boolean(ScriptPref::UserJavaScript, url.UniHostName())) return nullptr;
  return std::make_unique<UserJsManager>(environment);
}

Status UserJsManager::Start() {
  const FramesDocument* document = environment_.GetFramesDocument();
  if (!document) return STATUS_ERROR;
  // The hooks are heard on the browser object, which the window makes on its first use.
  EsObject* window = environment_.GetWindow().GetEngineObject();
  if (!window || !EsHostedObject::Describes(*window)) return STATUS_ERROR;
  RETURN_IF_ERROR(TrapFrame::Run([window] { static_cast<EsHostedObject*>(window)->InitializedHost(); }));
  if (!GetHookTarget()) return STATUS_ERROR;
  const Status status = UserJsScript::LoadList(
      ScriptPrefs::Get().String(ScriptStringPref::UserJavaScriptFile, document->GetHostName()), scripts_);
  if (IsError(status)) return status;
  return RunScripts(false);
}

Status UserJsManager::RunScripts(bool second_pass) {
  const FramesDocument* document = environment_.GetFramesDocument();
  if (!document) return STATUS_OK;
  // On a secure page the user would have to allow them first; without that question none runs there.
  if (IsSecure(document->GetUrl())) return STATUS_OK;
  for (const std::unique_ptr<UserJsScript>& script : scripts_) {
    if (script->IsGreasemonkey() != second_pass) continue;
    if (const Status status = RunScript(*script); status == STATUS_NO_MEMORY) return status;
  }
  return STATUS_OK;
}

Status UserJsManager::RunScript(const UserJsScript& script) {
  const FramesDocument* document = environment_.GetFramesDocument();
  if (!document || !script.AppliesTo(document->GetUrl().UniName(NameForm::Display))) return STATUS_OK;
  DomRuntime& runtime = environment_.GetRuntime();
  const WideView pieces[] = {script.GetText()};
  std::unique_ptr<EsProgram> program;
  const Status compiled = runtime.CompileProgram({.source_pieces = pieces, .description = "User JS"}, program);
  if (compiled == STATUS_NO_MEMORY) return compiled;
  if (IsError(compiled) || !program) return STATUS_OK;
  std::unique_ptr<EsContext> context = runtime.CreateContext(environment_.GetWindow().GetEngineObject());
  if (!context) return STATUS_NO_MEMORY;
  auto thread = std::make_unique<UserJsThread>(std::move(context), *this, script.IsGreasemonkey());
  thread->SetProgram(std::move(program));
  const Status status = environment_.GetScheduler().AddRunnable(std::move(thread));
  return IsError(status) ? status : STATUS_OK;
}

}  // namespace torvi
