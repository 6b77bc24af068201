// Where the addresses that a document opens go: a fragment, a script, a frame or a window.

#include "browsing/document_manager.h"
#include "browsing/documents/form_submit_confirmation.h"
#include "browsing/documents/interface_sound.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/tabs/tab_manager.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "dom/dom_environment.h"
#include "dom/threads/es_thread.h"
#include "dom/threads/script_scheduler.h"
#include "dom/threads/terminating_actions.h"
#include "forms/document_forms.h"
#include "foundation/strings/ascii.h"
#include "layout/interaction/html_document.h"
#include "prefs/collections/doc_prefs.h"

namespace torvi {
namespace {

WideView InheritedTitle(const HtmlElement* element) {
  const auto has_title = [](const HtmlElement& each) { return each.IsElement() && !each.GetTitle().empty(); };
  const HtmlElement* titled = element ? FindElement(SelfAndAncestors(*element), has_title) : nullptr;
  return titled ? titled->GetTitle() : WideView();
}

}  // namespace

LinkTarget FramesDocument::GetLinkAtPoint(Point point) {
  if (!html_document_) return {};
  LinkTarget link = html_document_->GetLinkAtPoint(point + GetScrollPosition());
  if (!link.url.IsEmpty()) link.frame_id = ResolveFrameTarget(link.target);
  return link;
}

LinkTarget FramesDocument::GetCurrentLink() {
  HtmlDocument* page = GetActiveDocument()->GetHtmlDocument();
  return page ? page->GetCurrentLink() : LinkTarget{};
}

int FramesDocument::ResolveFrameTarget(WideString& target) {
  std::optional<int> frame_id;
  if (target.empty() || EqualsIgnoreCase(target, "_self")) {
    frame_id = GetFrameId();
  } else if (EqualsIgnoreCase(target, "_parent")) {
    frame_id = IsTopDocument() ? kTopFrameId : GetParentDocument()->GetFrameId();
  } else if (EqualsIgnoreCase(target, "_top")) {
    frame_id = kTopFrameId;
  } else if (EqualsIgnoreCase(target, "_blank")) {
    frame_id = DocPrefs::Get().Boolean(DocPref::IgnoreTarget, GetHostName()) ? kTopFrameId : kNewWindowFrameId;
  } else {
    frame_id = frames_->FindIdByName(target);
    if (!frame_id) frame_id = GetTopFrameDocument()->GetFrameTree().FindIdByName(target);
  }
  if (frame_id) target.clear();
  return frame_id.value_or(kTopFrameId);
}

void FramesDocument::HandleLinkEvent(const Url& url, WideView target, DomEventType type, LinkDisposition disposition,
                                     EsThread* thread, HtmlElement* element) {
  if (type == DomEventType::MouseOver) {
    const bool show_title = DocPrefs::Get().Boolean(DocPref::DisplayLinkTitle, GetHostName());
    GetTab()->UpdateStatusText(url.UniName(NameForm::Display), url.RelativeName(),
                               show_title ? InheritedTitle(element) : WideView());
    return;
  }
  if (type == DomEventType::Click) {
    if (url.IsInternalPage("forcehtml")) return ReparseAsHtml(Reparse::FromMessageLoop);
    PlayInterfaceSound(*GetTab(), DocStringPref::SoundClicked, GetHostName());
    if (html_document_ && element) html_document_->HighlightElement(element, {.scroll_into_view = false});
  } else if (type != DomEventType::Submit) {
    return;
  }

  GetTab()->GetListener().OnLinkActivated(GetTab()->GetCommander());
  const bool stays_in_frame = !IsTopDocument() && GetFrameElement()->HasRenderModeHint();
  auto open = [this, url, disposition, name = WideString(stays_in_frame ? WideView() : target)](EsThread* script) {
    TabManager::Get().OpenUrlInWindow(url, GetTab(), this,
                                      {.frame_id = GetFrameId(),
                                       .target_name = name,
                                       .report_errors = true,
                                       .disposition = disposition,
                                       .asynchronous = true,
                                       .script_context = script});
  };
  if (!url.HasMark(UrlMark::FormSubmission)) return open(thread);
  submit_confirmation_ = std::make_unique<FormSubmitConfirmation>(thread, std::move(open));
  submit_confirmation_->Ask(*this, url);
}

bool FramesDocument::NeedsLoad(const Url& url, bool reload) const {
  if (url.IsEmpty() || url.GetScheme() == SchemeType::Mailto) return false;
  return reload || url != GetDocumentUrl() || !url.HasRelativeName();
}

void FramesDocument::FollowUrl(const Url& url, const Url& referrer, NavigationOptions options, EsThread* thread,
                               LinkDisposition disposition) {
  if (url.IsEmpty() || forms_->IsChangeThread(thread)) return;
  DocumentManager& manager = *GetDocManager();
  if (url == GetDocumentUrl() && url.HasRelativeName() && !options.reload && manager.JumpToFragment(url, false)) return;
  if (thread) {
    disposition.new_window |= thread->GetInfo().wants_new_window;
    disposition.in_background |= thread->GetInfo().wants_background;
  }
  if (url.GetScheme() == SchemeType::Javascript)
    return FollowJavascriptUrl(url, referrer, options, thread, disposition);
  if (disposition.new_window) {
    return TabManager::Get().OpenUrlInWindow(url, GetTab(), this,
                                             {.frame_id = kNewWindowFrameId,
                                              .report_errors = options.report_errors,
                                              .disposition = disposition,
                                              .asynchronous = true,
                                              .script_context = thread});
  }

  const ScriptScheduler* running = scripts_.GetScriptScheduler();
  const bool direct = options.entered_by_user && !(running && running->HasRunnable());
  const HtmlElement* body = logical_document_ ? logical_document_->GetBodyElement() : nullptr;
  if (!direct && body && body->HasEventHandler(DomEventType::Unload))
    IgnoreStatus(scripts_.ConstructScriptEnvironment());
  ScriptScheduler* const scheduler = scripts_.GetScriptScheduler();

  manager.SetOrigin(thread);
  options.from_document = true;
  options.document_at_once = false;
  if (direct || !scheduler || !NeedsLoad(url, options.reload)) return manager.OpenURL(url, referrer, options);

  // The running script, and then the unload handlers, end before the document is left.
  std::optional<ReloadParameters> reload;
  if (options.reload && !thread) reload = manager.GetReloadParameters();
  const bool interrupts = thread && thread->GetScheduler() != scheduler && url.GetScheme() == SchemeType::Internal;
  auto open = [&manager, url, referrer, options, reload] {
    if (reload) manager.SetReloadParameters(*reload);
    manager.OpenURL(url, referrer, options);
  };
  IgnoreStatus(scheduler->AddTerminatingAction(std::make_unique<EsOpenUrlAction>(std::move(open), thread != nullptr),
                                               interrupts ? thread : nullptr));
}

void FramesDocument::FollowJavascriptUrl(const Url& url, const Url& referrer, NavigationOptions options,
                                         EsThread* thread, LinkDisposition disposition) {
  if (IsError(scripts_.ConstructScriptEnvironment()) || !scripts_.AreScriptsEnabled()) return;
  if (!options.entered_by_user && (options.reload || !scripts_.GetDomEnvironment()->MayRunJavascriptUrl(referrer))) {
    return;
  }
  IgnoreStatus(scripts_.ExecuteJavascriptUrl(
      url, {.user_action = options.reload || options.from_history, .force_utf8 = options.entered_by_user}, thread,
      disposition));
}

}  // namespace torvi
