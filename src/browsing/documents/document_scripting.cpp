// A document's script environment, made only when something needs it, and the documents that scripts write.

#include <algorithm>

#include "browsing/document_manager.h"
#include "browsing/documents/javascript_url.h"
#include "browsing/frames_document.h"
#include "browsing/navigation/document_tree_iterator.h"
#include "browsing/tab.h"
#include "document/frame_tree.h"
#include "document/logical_document.h"
#include "document/scripts/document_scripts.h"
#include "dom/dom_environment.h"
#include "dom/environment/script_engine_module.h"
#include "dom/script_element_list.h"
#include "dom/threads/es_thread.h"
#include "dom/threads/script_scheduler.h"
#include "forms/document_forms.h"
#include "foundation/core/status_condition.h"
#include "prefs/collections/script_prefs.h"
#include "svg/svg_engine.h"
#include "url/server_name.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// How a script that wants to write stands to the document.
enum class Writer { Refused, OwnInlineScript, Outside };

Writer CheckThreadMayOpen(const FramesDocument& document, const FramesDocument& caller, const EsThread* thread) {
  int inline_scripts = 0;
  for (; thread; thread = thread->GetInterruptedThread()) {
    inline_scripts += thread->GetInfo().type == EsThreadInfo::Type::InlineScript;
  }
  if (inline_scripts == 0) return Writer::Outside;
  // An inline script must not pull away the document that it is being parsed in.
  if (&caller != &document) return document.ContainsDocument(caller) ? Writer::Refused : Writer::Outside;
  return inline_scripts == 1 && !document.GetProfile()->IsXml() ? Writer::OwnInlineScript : Writer::Refused;
}

}  // namespace

ScriptScheduler* FramesDocument::GetScriptScheduler() const {
  return dom_environment_ ? &dom_environment_->GetScheduler() : nullptr;
}

bool FramesDocument::AllowsDefaultAction() const {
  const ScriptScheduler* scheduler = GetScriptScheduler();
  return !scheduler || scheduler->CanAddTerminatingAction();
}

bool FramesDocument::AreScriptsEnabled() const { return dom_environment_ && dom_environment_->IsEnabled(); }

bool FramesDocument::IsScriptingAllowed() const {
  const Url url = GetUrl();
  if (url.HasMark(UrlMark::NoScripts) || !SvgEngine::AllowsScripting(*this)) return false;
  const Tab* tab = GetTab();
  if (tab && tab->GetType() == WindowType::Embedded) return true;
  // The browser's own settings page is made of script.
  if (url.IsInternalPage("config")) return true;
  if (tab && tab->IsScriptingDisabled()) return false;
  const ServerName* host = GetDocumentHost(*this);
  return ScriptPrefs::Get().Boolean(ScriptPref::Scripting, host ? WideView(host->UniName()) : WideView());
}

Status FramesDocument::ConstructScriptEnvironment() {
  if (dom_environment_) return STATUS_OK;
  if (creating_environment_ || IsBeingDeleted() || !ScriptingAllowed(*GetTab())) return STATUS_ERROR;
  if (EsEngineManager* engine = EsEngineManager::TryGet()) engine->CheckEngineMemory();
  creating_environment_ = true;
  const Status status = TrapFrame::Run([this] { dom_environment_ = DomEnvironment::Create(*this); });
  creating_environment_ = false;
  // The page then runs without its scripts, which the user must hear of when memory was the cause.
  RecordStatusCondition(status);
  RETURN_IF_ERROR(status);
  if (!dom_environment_) return STATUS_ERROR;
  GetDocManager()->ResetWindowProxy();
  return STATUS_OK;
}

void FramesDocument::MaybeCreateScriptEnvironment(ScriptEnvironmentOptions options) {
  if (options.clear_load_state) {
    load_event_fired_ = false;
    forms_->CancelDeferredRestore();
  }
  const ScriptPrefs& prefs = ScriptPrefs::Get();
  const bool wanted_everywhere = prefs.Boolean(ScriptPref::UserJavaScript, GetHostName()) &&
                                 prefs.Boolean(ScriptPref::AlwaysLoadUserJavaScript, GetHostName());
  if (wanted_everywhere && (options.force || (logical_document_ && logical_document_->document_element()))) {
    IgnoreStatus(ConstructScriptEnvironment());
  }
}

void FramesDocument::ReleaseScriptEnvironment(bool destroy) {
  if (dom_environment_) dom_environment_->BeforeUnload();
  if (destroy) {
    DomEnvironment::Destroy(dom_environment_.release());
  } else if (ScriptScheduler* scheduler = GetScriptScheduler()) {
    scheduler->RemoveThreads(ThreadRemoval::Runnable);
  }
}

bool FramesDocument::IsBusy() const {
  const ScriptScheduler* scheduler = checking_busy_ ? nullptr : GetScriptScheduler();
  if (scheduler && (scheduler->HasRunnable() || scheduler->HasWaiting())) return true;
  return replaced_by_ || std::ranges::any_of(frames_->GetDocuments(), &FramesDocument::IsBusy);
}

bool FramesDocument::HasScriptWork(bool counting_timeouts) const {
  const ScriptScheduler* scheduler = GetScriptScheduler();
  if (scheduler && (scheduler->HasRunnable() || (counting_timeouts && scheduler->HasWaiting()))) return true;
  return replaced_by_ || std::ranges::any_of(frames_->GetDocuments(), [counting_timeouts](const auto& frame) {
           return frame->HasScriptWork(counting_timeouts);
         });
}

void FramesDocument::OnScriptsIdle() {
  if (deferred_unload_) return PostHousekeeping();
  if (IsHidden()) return GetParentDocument()->PostHousekeeping();
  if (!IsCurrent()) return;

  // The reflows that waited for the scripts need wait no longer.
  checking_busy_ = true;
  if (!GetTopFrameDocument()->IsBusy()) {
    for (DocumentTreeIterator each = DocumentTreeIterator(*GetTab()).IncludeStart(); each.Next();) {
      FramesDocument& document = *each.GetDocument();
      if (document.posted_reflow_ != PostedReflow::Delayed) continue;
      document.CancelPostedReflow();
      document.PostReflowMessage();
    }
  }
  checking_busy_ = false;
}

Status FramesDocument::RunScriptText(WideView text) {
  RETURN_IF_ERROR(ConstructScriptEnvironment());
  return dom_environment_->Evaluate(text);
}

Status FramesDocument::ExecuteJavascriptUrl(const Url& url, JavascriptUrlRun run, EsThread* thread,
                                            LinkDisposition disposition) {
  RETURN_IF_ERROR(ConstructScriptEnvironment());
  if (!AreScriptsEnabled()) return STATUS_ERROR;
  const bool utf8 = run.force_utf8 || !logical_document_ || GetProfile()->charset().empty();
  const WideString script = DecodeJavascriptUrlText(url.PathAndQuery(), utf8 ? "utf-8" : GetProfile()->charset());
  if (script.empty()) return STATUS_OK;
  return dom_environment_->RunJavascriptUrl(script, url, {.user_action = run.user_action, .disposition = disposition},
                                            thread);
}

Status FramesDocument::OpenScriptDocument(FramesDocument& caller, EsThread* thread, bool replace,
                                          std::string_view content_type) {
  if (!IsCurrent()) return STATUS_OK;
  const Writer writer = CheckThreadMayOpen(*this, caller, thread);
  if (writer != Writer::Outside) return writer == Writer::Refused ? STATUS_NOT_SUPPORTED : STATUS_OK;

  // The written document has the origin and the base of its writer, but data of its own.
  const Url url = UrlApi::GetUrl(caller.GetUrl().UniName(), true);
  url.SetMimeType(content_type.empty() ? "text/html" : content_type);
  const Url base = caller.GetProfile() ? caller.GetProfile()->base_url() : caller.GetUrl();
  DocumentManager& manager = *GetDocManager();
  manager.StopLoading();
  manager.SetLoadingUrl(url);
  manager.CreateScriptDocument(thread, replace);
  if (!replaced_by_) return STATUS_ERROR;
  replaced_by_->GetProfile()->SetBaseUrl(base);
  replaced_by_->GetProfile()->scripts().elements().Open();
  // The parser starts now, so that what the script writes next is parsed before the write returns.
  replaced_by_->LoadData(false);
  return STATUS_OK;
}

bool FramesDocument::WriteScriptDocument(FramesDocument& caller, EsThread* thread, WideView text, bool close) {
  if (!IsCurrent() && !replaced_by_) return true;
  const bool open = replaced_by_ || (logical_document_ && GetProfile()->scripts().elements().IsOpen());
  if (!open) {
    const Status opened = OpenScriptDocument(caller, thread, false, {});
    // A script that the text of another wrote may not pull the page away either, but writes into the parse where its
    // own element stands, as its writer does.
    const bool nested_in_parse = opened == STATUS_NOT_SUPPORTED && &caller == this && logical_document_ &&
                                 !logical_document_->IsParsed() && !GetProfile()->IsXml();
    if (IsError(opened) && !nested_in_parse) return false;
  }
  const DocumentProfile* profile = (replaced_by_ ? replaced_by_ : this)->GetProfile();
  if (!profile) return false;
  ScriptElementList& elements = profile->scripts().elements();
  if (IsError(elements.Write(thread, text, false))) return false;
  if (close) elements.Close(thread);
  return true;
}

void FramesDocument::CloseScriptDocument(EsThread* thread) {
  if (!IsCurrent() && !replaced_by_) return;
  const DocumentProfile* profile = (replaced_by_ ? replaced_by_ : this)->GetProfile();
  if (profile && profile->scripts().elements().IsOpen()) profile->scripts().elements().Close(thread);
}

void FramesDocument::SetReplacedBy(FramesDocument* document) {
  replaced_by_ = document;
  if (deferred_unload_) PostHousekeeping();
}

}  // namespace torvi
