// A document's script environment, made only when something needs it, and the documents that scripts write.

#include "browsing/documents/document_scripting.h"

#include <optional>

#include "browsing/document_manager.h"
#include "browsing/document_script_threads.h"
#include "browsing/document_svg.h"
#include "browsing/documents/document_origin.h"
#include "browsing/documents/javascript_url.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/navigation/document_tree_iterator.h"
#include "browsing/script_engine_memory.h"
#include "browsing/tab.h"
#include "document/logical_document.h"
#include "document/scripts/document_scripts.h"
#include "document/scripts/script_element_list.h"
#include "forms/document_forms.h"
#include "foundation/console/message_console.h"
#include "foundation/core/status_condition.h"
#include "network/server_name.h"
#include "prefs/collections/script_prefs.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// How a script that wants to write stands to the document.
enum class Writer { Refused, OwnInlineScript, Outside };

Writer CheckThreadMayOpen(const FramesDocument& document, const FramesDocument& caller, const EsThread* thread) {
  int inline_scripts = 0;
  for (const EsThreadAccess& threads = EsThreadAccess::Get(); thread; thread = threads.GetInterruptedThread(*thread)) {
    inline_scripts += threads.GetInfo(*thread).type == EsThreadInfo::Type::InlineScript;
  }
  if (inline_scripts == 0) return Writer::Outside;
  // An inline script must not pull away the document that it is being parsed in.
  if (&caller != &document) return document.ContainsDocument(caller) ? Writer::Refused : Writer::Outside;
  return inline_scripts == 1 && !document.GetProfile()->IsXml() ? Writer::OwnInlineScript : Writer::Refused;
}

/// SVG shown as a picture runs no script.
bool MaySvgRunScripts(const FramesDocument& document) {
  DocumentSvg* svg = DocumentSvg::TryGet();
  return !svg || svg->MayRunScripts(document);
}

}  // namespace

DocumentScripting::DocumentScripting(FramesDocument& document) : document_(document) {}

DocumentScripting::~DocumentScripting() {
  if (replaced_by_) replaced_by_->GetScripts().replaces_ = nullptr;
  if (replaces_) replaces_->GetScripts().replaced_by_ = nullptr;
  DiscardEnvironment();
}

void DocumentScripting::DiscardEnvironment() {
  if (environment_) environment_.release()->Discard();
}

bool DocumentScripting::AllowsDefaultAction() const {
  const DocumentScriptThreads* scheduler = GetScriptThreads();
  return !scheduler || scheduler->CanAddTerminatingAction();
}

bool DocumentScripting::IsScriptingAllowed() const {
  // Asked before every script thread starts, events' too: the address is copied only when a redirection moved it.
  const Url& address = document_.GetDocumentUrl();
  const std::optional<Url> moved = address.IsRedirected() ? std::optional(address.Final()) : std::nullopt;
  const Url& url = moved ? *moved : address;
  if (url.HasMark(UrlMark::NoScripts) || !MaySvgRunScripts(document_)) return false;
  const Tab* tab = document_.GetTab();
  if (tab && tab->GetType() == WindowType::Embedded) return true;
  // The browser's own settings page is made of script.
  if (url.IsInternalPage("config")) return true;
  if (tab && tab->IsScriptingDisabled()) return false;
  const ServerName* host = GetDocumentHost(document_, url);
  return ScriptPrefs::Get().Boolean(ScriptPref::Scripting, host ? WideView(host->UniName()) : WideView());
}

DocumentScriptThreads* DocumentScripting::GetScriptThreads() const {
  return environment_ ? &environment_->GetScriptThreads() : nullptr;
}

std::unique_ptr<ScriptElementList> DocumentScripting::MakeScriptElementList(DocumentProfile& document) const {
  DocumentScriptMaker* maker = DocumentScriptMaker::TryGet();
  return maker ? maker->MakeScriptElementList(document) : nullptr;
}

Weak<ScriptStep> DocumentScripting::QueueScriptStep(std::function<bool()> run) {
  DocumentScriptThreads* scheduler = GetScriptThreads();
  return scheduler ? scheduler->QueueStep(std::move(run)) : Weak<ScriptStep>();
}

bool DocumentScripting::IsOrInterrupts(const EsThread& thread, const EsThread& other) const {
  return EsThreadAccess::Get().IsOrInterrupts(thread, other);
}

HtmlElement* DocumentScripting::GetChangeEventTarget(const EsThread& thread) const {
  const EsThreadAccess& threads = EsThreadAccess::Get();
  for (const EsThread* each = &thread; each; each = threads.GetInterruptedThread(*each)) {
    const EsThreadInfo info = threads.GetInfo(*each);
    if (info.event_type == DomEventType::Change && info.event_target) return info.event_target;
  }
  return nullptr;
}

bool DocumentScripting::AreScriptsEnabled() const { return environment_ && environment_->IsEnabled(); }

Status DocumentScripting::ConstructScriptEnvironment() {
  if (environment_) return STATUS_OK;
  if (creating_environment_ || document_.IsBeingDeleted() || !ScriptingAllowed(*document_.GetTab())) {
    return STATUS_ERROR;
  }
  if (ScriptEngineMemory* engine = ScriptEngineMemory::TryGet()) engine->CheckEngineMemory();
  DocumentScriptMaker* maker = DocumentScriptMaker::TryGet();
  if (!maker) return STATUS_ERROR;
  creating_environment_ = true;
  const Status status = TrapFrame::Run([&] { environment_ = maker->MakeEnvironment(document_); });
  creating_environment_ = false;
  // The page then runs without its scripts, which the user must hear of when memory was the cause.
  RecordStatusCondition(status);
  RETURN_IF_ERROR(status);
  if (!environment_) return STATUS_ERROR;
  document_.GetDocManager()->ResetWindowProxy();
  return STATUS_OK;
}

void DocumentScripting::MaybeCreateScriptEnvironment(ScriptEnvironmentOptions options) {
  const ScriptPrefs& prefs = ScriptPrefs::Get();
  const WideView host = document_.GetHostName();
  const bool wanted_everywhere =
      prefs.Boolean(ScriptPref::UserJavaScript, host) && prefs.Boolean(ScriptPref::AlwaysLoadUserJavaScript, host);
  const LogicalDocument* logical = document_.GetLogicalDocument();
  if (wanted_everywhere && (options.force || (logical && logical->document_element()))) {
    IgnoreStatus(ConstructScriptEnvironment());
  }
}

void DocumentScripting::ReleaseScriptEnvironment(bool destroy) {
  if (environment_) environment_->BeforeUnload();
  if (destroy) {
    DiscardEnvironment();
  } else if (DocumentScriptThreads* scheduler = GetScriptThreads()) {
    scheduler->RemoveThreads(ThreadRemoval::Runnable);
  }
}

void DocumentScripting::PostConsoleMessage(WideView text, WideView more) const {
  torvi::PostConsoleMessage({.source = ConsoleSource::Html,
                             .window_id = static_cast<uint32_t>(document_.GetTab()->GetId()),
                             .url = document_.GetUrl().UniName(),
                             .message = Concat(text, more)});
}

bool DocumentScripting::IsBusy() const {
  const DocumentScriptThreads* scheduler = checking_busy_ ? nullptr : GetScriptThreads();
  if (scheduler && (scheduler->HasRunnable() || scheduler->HasWaiting())) return true;
  if (replaced_by_) return true;
  // The writer of this document may still have work in the document that it replaced.
  const DocumentScriptThreads* writer = replaces_ ? replaces_->GetScripts().GetScriptThreads() : nullptr;
  if (writer && (writer->HasRunnable() || writer->HasWaiting())) return true;
  for (const FramesDocument* frame : document_.GetFrameTree().GetDocuments()) {
    if (frame->GetScripts().IsBusy()) return true;
  }
  return false;
}

bool DocumentScripting::HasScriptWork(bool counting_timeouts) const {
  const DocumentScriptThreads* scheduler = GetScriptThreads();
  if (scheduler && (scheduler->HasRunnable() || (counting_timeouts && scheduler->HasWaiting()))) return true;
  if (replaced_by_) return true;
  for (const FramesDocument* frame : document_.GetFrameTree().GetDocuments()) {
    if (frame->GetScripts().HasScriptWork(counting_timeouts)) return true;
  }
  return false;
}

bool DocumentScripting::HasScriptRequestsLoading() const {
  if (environment_ && environment_->HasRunningLoads()) return true;
  // The writer of this document may have sent a request from the document that it replaced.
  const DocumentScriptEnvironment* writer = replaces_ ? replaces_->GetScripts().GetDomEnvironment() : nullptr;
  if (writer && writer->HasRunningLoads()) return true;
  for (const FramesDocument* frame : document_.GetFrameTree().GetDocuments()) {
    if (frame->GetScripts().HasScriptRequestsLoading()) return true;
  }
  return false;
}

void DocumentScripting::OnScriptsIdle() {
  if (document_.IsUnloadDeferred()) return document_.PostHousekeeping();
  if (document_.IsHidden()) return document_.GetParentDocument()->PostHousekeeping();
  if (!document_.IsCurrent()) return;

  // The reflows that waited for the scripts need wait no longer.
  checking_busy_ = true;
  if (!document_.GetTopFrameDocument()->GetScripts().IsBusy()) {
    for (DocumentTreeIterator each = DocumentTreeIterator(*document_.GetTab()).IncludeStart(); each.Next();) {
      each.GetDocument()->GetReflowRequests().RepostDelayed();
    }
  }
  checking_busy_ = false;
}

Status DocumentScripting::RunScriptText(WideView text) {
  RETURN_IF_ERROR(ConstructScriptEnvironment());
  return environment_->Evaluate(text);
}

Status DocumentScripting::ExecuteJavascriptUrl(const Url& url, JavascriptUrlRun run, EsThread* thread,
                                               LinkDisposition disposition) {
  RETURN_IF_ERROR(ConstructScriptEnvironment());
  if (!AreScriptsEnabled()) return STATUS_ERROR;
  const DocumentProfile* profile = document_.GetProfile();
  const bool utf8 = run.force_utf8 || !profile || profile->charset().empty();
  const WideString script = DecodeJavascriptUrlText(url.PathAndQuery(), utf8 ? "utf-8" : profile->charset());
  if (script.empty()) return STATUS_OK;
  return environment_->RunJavascriptUrl(script, url, {.user_action = run.user_action, .disposition = disposition},
                                        thread);
}

Status DocumentScripting::OpenScriptDocument(FramesDocument& caller, EsThread* thread, bool replace,
                                             std::string_view content_type, bool writes_at_once) {
  if (!document_.IsCurrent()) return STATUS_OK;
  const Writer writer = CheckThreadMayOpen(document_, caller, thread);
  if (writer != Writer::Outside) return writer == Writer::Refused ? STATUS_NOT_SUPPORTED : STATUS_OK;

  // The written document has the origin and the base of its writer, but data of its own.
  const Url url = UrlApi::GetUrl(caller.GetUrl().UniName(), true);
  url.SetMimeType(content_type.empty() ? "text/html" : content_type);
  const Url base = caller.GetProfile() ? caller.GetProfile()->base_url() : caller.GetUrl();
  DocumentManager& manager = *document_.GetDocManager();
  manager.StopLoading();
  manager.SetLoadingUrl(url);
  manager.CreateScriptDocument(thread, replace, writes_at_once);
  if (!replaced_by_) return STATUS_ERROR;
  replaced_by_->GetProfile()->SetBaseUrl(base);
  replaced_by_->GetProfile()->scripts().elements()->Open();
  // The parser starts now, so that what the script writes next is parsed before the write returns.
  replaced_by_->GetLoadProgress().LoadData(DataEnd::More);
  return STATUS_OK;
}

Status DocumentScripting::WriteScriptDocument(FramesDocument& caller, EsThread* thread, WideView text, bool close) {
  if (!document_.IsCurrent() && !replaced_by_) return STATUS_OK;
  const LogicalDocument* logical = document_.GetLogicalDocument();
  const bool open = replaced_by_ || (logical && document_.GetProfile()->scripts().elements()->IsOpen());
  if (!open) {
    const Status opened = OpenScriptDocument(caller, thread, false, {}, true);
    // A script that the text of another wrote may not pull the page away either, but writes into the parse where its
    // own element stands, as its writer does.
    // So does a script of one of its frames while a script of the page runs.
    const bool nested_in_parse = opened == STATUS_NOT_SUPPORTED && logical && !document_.GetProfile()->IsXml() &&
                                 ((&caller == &document_ && !logical->IsParsed()) ||
                                  document_.GetProfile()->scripts().elements()->IsScriptRunning());
    if (IsError(opened) && !nested_in_parse) return opened == STATUS_NO_MEMORY ? opened : STATUS_ERROR;
  }
  DocumentProfile* profile = (replaced_by_ ? replaced_by_ : &document_)->GetProfile();
  if (!profile) return STATUS_ERROR;
  ScriptElementList& elements = *profile->scripts().elements();
  RETURN_IF_ERROR(elements.Write(thread, text, false));
  if (close) elements.Close(thread);
  // A parse that ran out of memory on the text has stopped, and would leave all that is written after it unread.
  return profile->out_of_memory() ? STATUS_NO_MEMORY : STATUS_OK;
}

void DocumentScripting::CloseScriptDocument(EsThread* thread) {
  if (!document_.IsCurrent() && !replaced_by_) return;
  const DocumentProfile* profile = (replaced_by_ ? replaced_by_ : &document_)->GetProfile();
  if (ScriptElementList* elements = profile ? profile->scripts().elements() : nullptr; elements && elements->IsOpen())
    elements->Close(thread);
}

void DocumentScripting::SetReplacedBy(FramesDocument* document) {
  replaced_by_ = document;
  if (DocumentScriptThreads* scheduler = document ? GetScriptThreads() : nullptr) scheduler->HoldTimeouts();
  if (document_.IsUnloadDeferred()) document_.PostHousekeeping();
}

void DocumentScripting::OnShown() {
  if (replaced_by_) std::exchange(replaced_by_, nullptr)->GetScripts().replaces_ = nullptr;
  if (DocumentScriptThreads* scheduler = GetScriptThreads()) {
    scheduler->ReleaseHeldTimeouts();
    IgnoreStatus(scheduler->Reopen());
  }
}

void DocumentScripting::OnHidden() {
  if (environment_) {
    environment_->BeforeUnload();
    // The script that has written a new document in this one's place goes on, and writes into that.
    if (!replaced_by_) environment_->GetScriptThreads().RemoveThreads(ThreadRemoval::Runnable);
  }
  // Once the written document goes, nothing of the page that it replaced runs on either.
  if (DocumentScriptThreads* replaced = replaces_ ? replaces_->GetScripts().GetScriptThreads() : nullptr) {
    replaced->RemoveThreads(ThreadRemoval::Runnable);
  }
}

void DocumentScripting::OnUrlChanged() {
  if (environment_) environment_->OnUrlChanged();
}

void DocumentScripting::OnTreeDeleted() {
  if (environment_) environment_->ReleaseNodes();
}

}  // namespace torvi
