/*
 * Decides whether a document gets user scripts, loads them and starts a thread for each one that
 * applies, asking the user first on secure pages. Make filters the documents, Start prepares the
 * browser object and runs the first pass, and RunScripts takes the scripts whose IsGreasemonkey
 * matches its pass. While the question is open, a blocked thread sits in the page's scheduler; the
 * answer travels through Answer and OnQuestionAnswered back to RunScripts, which releases it. The
 * question and its decision are shared by all managers, whereas the blocked thread and the
 * run_again_ flag belong to one.
 */
#include "dom/userjs/user_js_manager.h"

#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "document/document_parts.h"
#include "dom/core/dom_object.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/threads/script_scheduler.h"
#include "dom/threads/script_threads.h"
#include "foundation/strings/ascii.h"
#include "prefs/collections/script_prefs.h"
#include "script/bytecode/es_function_code.h"
#include "script/es_engine.h"
#include "script/objects/es_hosted_object.h"

namespace torvi {
namespace {

bool IsSecure(const Url& url) {
  // An unknown level is treated like none, so such a page runs its scripts without the question.
  const SecurityLevel level = url.GetSecurityLevel();
  return level != SecurityLevel::None && level != SecurityLevel::Unknown;
}

/// The secure-page question's state lives as long as the engine.
struct HttpsQuestionState {
  // Only compared, never dereferenced, so it may outlive the engine it points to.
  const EsEngine* engine = nullptr;
  UserJsHttpsQuestion::Decision decision = UserJsHttpsQuestion::Decision::Unasked;
  std::unique_ptr<UserJsHttpsQuestion> open;
};

HttpsQuestionState& QuestionState() {
  static HttpsQuestionState state;
  // Every reader and writer comes through here, so a decision taken under another engine is back
  // to Unasked before it can be used.
  if (state.engine != EsEngine::TryGet()) {
    state.engine = EsEngine::TryGet();
    state.decision = UserJsHttpsQuestion::Decision::Unasked;
  }
  return state;
}

}  // namespace

UserJsHttpsQuestion* UserJsHttpsQuestion::GetOpen() { return QuestionState().open.get(); }
bool UserJsHttpsQuestion::MustAsk() { return QuestionState().decision == Decision::Unasked; }
bool UserJsHttpsQuestion::IsAllowed() { return QuestionState().decision == Decision::Allowed; }

void UserJsHttpsQuestion::SetState(Decision decision) { QuestionState().decision = decision; }

// Dropping the open question also drops its list of waiting managers. A dialog answered later
// finds no question, unless a new one has opened, and then its callback does nothing.
void UserJsHttpsQuestion::Forget() {
  HttpsQuestionState& state = QuestionState();
  state.decision = Decision::Unasked;
  state.open.reset();
}

// All managers share one open question, and each tab is asked once: two frames of one tab put two
// managers on the list but show one dialog. A manager without a tab still waits for the answer
// given elsewhere.
void UserJsHttpsQuestion::Wait(UserJsManager& manager) {
  HttpsQuestionState& state = QuestionState();
  if (!state.open) state.open = std::make_unique<UserJsHttpsQuestion>();
  UserJsHttpsQuestion& question = *state.open;
  question.waiting_.emplace_back(&manager);
  const FramesDocument* document = manager.GetEnvironment().GetFramesDocument();
  Tab* tab = document ? document->GetTab() : nullptr;
  if (!tab) return;
  const bool asked = std::ranges::any_of(question.asked_windows_, [tab](const Weak<WeakTarget>& window) {
    return window.get() == static_cast<WeakTarget*>(tab);
  });
  if (asked) return;
  question.asked_windows_.emplace_back(tab);
  // Stays the last step: if the listener answers within the call, Answer destroys the question and
  // the reference to it. The callback looks the question up afresh because an answer from another
  // tab may have closed it already.
  tab->GetListener().OnUserJsHttpsQuestion(tab->GetCommander(), [](bool yes) {
    if (UserJsHttpsQuestion* open = UserJsHttpsQuestion::GetOpen()) open->Answer(yes);
  });
}

bool UserJsHttpsQuestion::IsWaiting(const UserJsManager& manager) const {
  return std::ranges::any_of(waiting_,
                             [&manager](const Weak<UserJsManager>& waiting) { return waiting.get() == &manager; });
}

// Entries whose manager has gone are swept out along the way.
void UserJsHttpsQuestion::Leave(UserJsManager& manager) {
  std::erase_if(waiting_,
                [&manager](const Weak<UserJsManager>& waiting) { return !waiting || waiting.get() == &manager; });
}

void UserJsHttpsQuestion::Answer(bool yes) {
  // The question closes before the scripts run, so that a manager that asks again opens a new one.
  std::unique_ptr<UserJsHttpsQuestion> self = std::move(QuestionState().open);
  // The decision must be stored before the managers are called, since their RunScripts reads it to
  // learn whether the scripts may run.
  SetState(yes ? Decision::Allowed : Decision::Refused);
  for (const Weak<UserJsManager>& waiting : waiting_) {
    if (!waiting || !yes) continue;
    // The scripts are marked before any manager runs. An applicable script still unmarked would
    // make MayRunOnSecurePage set the decision back to Unasked and open the question again.
    for (const std::shared_ptr<UserJsScript>& script : waiting->GetScripts()) script->AllowOnSecurePages();
  }
  const std::vector<Weak<UserJsManager>> managers = std::move(waiting_);
  // Each entry is tested at its turn, since running one manager's scripts may end another.
  for (const Weak<UserJsManager>& waiting : managers)
    if (waiting) waiting->OnQuestionAnswered(yes);
}

UserJsThread::UserJsThread(std::unique_ptr<EsContext> context, UserJsManager& manager, bool exempt)
    : EsThread(std::move(context)), manager_(&manager), exempt_(exempt) {
  // An exempt thread is counted neither here nor in CountDown; RunScript makes the Greasemonkey
  // ones exempt.
  if (!exempt_) manager.OnThreadStarted();
}

// A thread that the scheduler refused, or that goes without an end signal, is no longer running either.
UserJsThread::~UserJsThread() { CountDown(); }

Status UserJsThread::Signal(enum Signal signal) {
  // Every signal but a notice is taken as the end of the thread.
  if (signal != Signal::Notice) CountDown();
  return EsThread::Signal(signal);
}

void UserJsThread::CountDown() {
  // Both Signal and the destructor come here, and the exchange lets only the first through, so
  // that one start is matched by one end.
  if (exempt_ || std::exchange(counted_down_, true) || !manager_) return;
  manager_->OnThreadEnded();
}

// Null means that the document goes without user scripts: it has no frames document, its tab is
// not a normal one, it shows an image, its address is internal, or the preference for its host is
// off.
std::unique_ptr<UserJsManager> UserJsManager::Make(DomEnvironment& environment) {
  const FramesDocument* document = environment.GetFramesDocument();
  if (!document || document->GetTab()->GetType() != WindowType::Normal || document->IsImageDocument()) return nullptr;
  const Url url = document->GetUrl();
  // The browser's own pages, the configuration page among them, read and write every preference: a user script
  // that applies everywhere, often one that someone else wrote, must not reach that.
  if (url.GetScheme() == SchemeType::Internal) return nullptr;
  if (!ScriptPrefs::Get().Boolean(ScriptPref::UserJavaScript, url.UniHostName())) return nullptr;
  return std::make_unique<UserJsManager>(environment);
}

Status UserJsManager::Start() {
  const DocumentParts* document = environment_.GetDocumentParts();
  if (!document) return STATUS_ERROR;
  // The hooks are heard on the browser object, which the window makes on its first use.
  EsObject* window = environment_.GetWindow().GetEngineObject();
  if (!window || !EsHostedObject::Describes(*window)) return STATUS_ERROR;
  RETURN_IF_ERROR(TrapFrame::Run([window] { static_cast<EsHostedObject*>(window)->InitializedHost(); }));
  // Without the browser object no hook could be heard, so the start fails before any script is
  // loaded.
  if (!GetHookTarget()) return STATUS_ERROR;
  UserJsScriptList::DropChanged();
  const Status status = UserJsScript::LoadList(
      ScriptPrefs::Get().String(ScriptStringPref::UserJavaScriptFile, document->GetHostName()), scripts_);
  if (IsError(status)) return status;
  return RunScripts(false);
}

UserJsManager::~UserJsManager() {
  if (UserJsHttpsQuestion* question = UserJsHttpsQuestion::GetOpen()) question->Leave(*this);
}

bool UserJsManager::IsWaitingForAnswer() const {
  const UserJsHttpsQuestion* question = UserJsHttpsQuestion::GetOpen();
  return question && question->IsWaiting(*this);
}

// Returns the unblocked thread so that RunScripts can put the scripts in front of it, or null if
// none waited. The count taken in QueueWaitingThread is given back here.
EsThread* UserJsManager::ReleaseWaitingThread() {
  EsThread* waiting = waiting_thread_.get();
  if (!waiting) return nullptr;
  IgnoreStatus(waiting->Unblock(EsThread::BlockType::ExternalOperation));
  waiting_thread_ = nullptr;
  OnThreadEnded();
  return waiting;
}

Status UserJsManager::RunScripts(bool second_pass) {
  // A pass asked for while the question is open is only noted. If the second pass comes due in
  // that time, the answer starts the first pass, and the flag then brings on the second at its
  // end.
  if (IsWaitingForAnswer()) {
    run_again_ = true;
    return STATUS_OK;
  }
  const DocumentParts* document = environment_.GetDocumentParts();
  if (!document) return STATUS_OK;
  const bool secure = IsSecure(document->GetUrl());
  if (secure) {
    bool may_run = false;
    RETURN_IF_ERROR(MayRunOnSecurePage(second_pass, may_run));
    if (!may_run) {
      // A no lets the page's own threads go on without the user scripts.
      if (!IsWaitingForAnswer()) ReleaseWaitingThread();
      return STATUS_OK;
    }
  }
  // The scripts go in front of the page's threads that waited behind the question.
  EsThread* waiting = ReleaseWaitingThread();
  for (const std::shared_ptr<UserJsScript>& script : scripts_) {
    if (script->IsGreasemonkey() != second_pass || (secure && !script->IsAllowedOnSecurePages())) continue;
    // Only running out of memory ends the pass; after any other failure the next script still gets
    // its turn.
    if (const Status status = RunScript(*script, waiting); RanOutOfMemory(status)) return status;
  }
  // The flag is cleared before the call, so the nested pass does not repeat itself.
  if (std::exchange(run_again_, false)) return RunScripts(true);
  return STATUS_OK;
}

// With only_unmarked, scripts already allowed on secure pages are left out, so a yes answers
// whether something new would run at this address.
bool UserJsManager::AnyApplies(bool second_pass, bool only_unmarked) const {
  const DocumentParts* document = environment_.GetDocumentParts();
  if (!document) return false;
  const WideString address = document->GetUrl().UniName(NameForm::Display);
  return std::ranges::any_of(scripts_, [&](const std::shared_ptr<UserJsScript>& script) {
    return script->IsGreasemonkey() == second_pass && !(only_unmarked && script->IsAllowedOnSecurePages()) &&
           script->AppliesTo(address);
  });
}

// may_run stays false when the preference is off, the user refused, no script of this pass
// applies, or the question has just been opened. RunScripts tells the last case from the others
// with IsWaitingForAnswer.
Status UserJsManager::MayRunOnSecurePage(bool second_pass, bool& may_run) {
  may_run = false;
  const DocumentParts* document = environment_.GetDocumentParts();
  if (!ScriptPrefs::Get().Boolean(ScriptPref::UserJavaScriptOnHttps, document->GetHostName())) return STATUS_OK;
  if (!UserJsHttpsQuestion::MustAsk()) {
    if (!UserJsHttpsQuestion::IsAllowed()) return STATUS_OK;
    // A script that the user has not seen apply to a secure page yet asks the question again.
    if (!AnyApplies(second_pass, /*only_unmarked=*/true)) {
      may_run = true;
      return STATUS_OK;
    }
    UserJsHttpsQuestion::SetState(UserJsHttpsQuestion::Decision::Unasked);
  }
  if (!AnyApplies(second_pass, /*only_unmarked=*/false)) return STATUS_OK;
  // Comes before Wait because the answer may arrive within that call and must find the thread to
  // release. If queueing fails, the user is not asked.
  RETURN_IF_ERROR(QueueWaitingThread());
  UserJsHttpsQuestion::Wait(*this);
  return STATUS_OK;
}

Status UserJsManager::QueueWaitingThread() {
  // One blocked thread per manager is enough, and it keeps the started and ended counts in step.
  if (waiting_thread_) return STATUS_OK;
  auto thread = std::make_unique<EsOriginThread>();
  // The scheduler takes ownership below, so the thread is reached through this reference
  // afterwards.
  EsThread& waiting = *thread;
  RETURN_IF_ERROR(environment_.GetScheduler().AddRunnable(std::move(thread)));
  waiting.Block(EsThread::BlockType::ExternalOperation);
  waiting_thread_ = &waiting;
  OnThreadStarted();
  return STATUS_OK;
}

// The answer itself is not needed here: RunScripts finds it in the shared decision, and after a no
// it releases the waiting thread without starting a script.
void UserJsManager::OnQuestionAnswered(bool) {
  // Out of memory leaves the page without its user scripts, as a failed start does.
  IgnoreStatus(RunScripts(false));
}

Status UserJsManager::RunScript(const UserJsScript& script, EsThread* interrupted) {
  const DocumentParts* document = environment_.GetDocumentParts();
  // A script without a program or one that does not match the address is skipped as a success, so
  // the loop in RunScripts goes on to the next.
  if (!document || !script.GetProgram() || !script.AppliesTo(document->GetUrl().UniName(NameForm::Display)))
    return STATUS_OK;
  std::unique_ptr<EsContext> context =
      environment_.GetRuntime().CreateContext(environment_.GetWindow().GetEngineObject());
  if (!context) return STATUS_NO_MEMORY;
  auto thread = std::make_unique<UserJsThread>(std::move(context), *this, script.IsGreasemonkey());
  thread->SetProgram(std::make_unique<EsProgram>(script.GetProgram()->Code()));
  const Status status = environment_.GetScheduler().AddRunnable(std::move(thread), interrupted);
  return IsError(status) ? status : STATUS_OK;
}

}  // namespace torvi
