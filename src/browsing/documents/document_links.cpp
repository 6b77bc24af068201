// Where the addresses that a document opens go: a fragment, a script, a frame or a window.

#include "browsing/documents/document_links.h"

#include "browsing/document_manager.h"
#include "browsing/document_script_threads.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/tabs/tab_manager.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "forms/document_forms.h"
#include "forms/form_values.h"
#include "foundation/strings/ascii.h"
#include "layout/interaction/html_document.h"
#include "prefs/collections/doc_prefs.h"

namespace torvi {
LinkTarget DocumentLinks::GetLinkAtPoint(Point point) {
  if (!document_.GetHtmlDocument()) return {};
  LinkTarget link = document_.GetHtmlDocument()->GetLinkAtPoint(point + document_.GetScrollPosition());
  // The target goes in by reference, so a name that resolves comes back empty. A name that is
  // still set afterwards means that no frame bears it.
  if (!link.url.IsEmpty()) link.frame_id = ResolveFrameTarget(link.target);
  return link;
}

LinkTarget DocumentLinks::GetCurrentLink() {
  HtmlDocument* page = document_.GetActiveDocument()->GetHtmlDocument();
  return page ? page->GetCurrentLink() : LinkTarget{};
}

// The reserved names are compared without regard to case, before any frame is looked up. An
// unknown name such as "news" leaves frame_id without a value: the name is kept for the caller,
// and kTopFrameId is returned as a fallback. "_top" returns the same id but clears the name, so
// callers must look at both results to tell the two apart.
int DocumentLinks::ResolveFrameTarget(WideString& target) {
  std::optional<int> frame_id;
  if (target.empty() || EqualsIgnoreCase(target, "_self")) {
    frame_id = document_.GetFrameId();
  } else if (EqualsIgnoreCase(target, "_parent")) {
    frame_id = document_.IsTopDocument() ? kTopFrameId : document_.GetParentDocument()->GetFrameId();
  } else if (EqualsIgnoreCase(target, "_top")) {
    frame_id = kTopFrameId;
  } else if (EqualsIgnoreCase(target, "_blank")) {
    frame_id =
        DocPrefs::Get().Boolean(DocPref::IgnoreTarget, document_.GetHostName()) ? kTopFrameId : kNewWindowFrameId;
  } else {
    // The document's own frames come first, so a name used both here and elsewhere in the window
    // means the nearer frame.
    frame_id = document_.GetFrameTree().FindIdByName(target);
    if (!frame_id) frame_id = document_.GetTopFrameDocument()->GetFrameTree().FindIdByName(target);
  }
  if (frame_id) target.clear();
  return frame_id.value_or(kTopFrameId);
}

// With reload false, the document's own address needs a load only when it carries no fragment.
// With reload true, only an empty or mailto address is refused.
bool DocumentLinks::NeedsLoad(const Url& url, bool reload) const {
  if (url.IsEmpty() || url.GetScheme() == SchemeType::Mailto) return false;
  return reload || url != document_.GetDocumentUrl() || !url.HasRelativeName();
}

void DocumentLinks::FollowUrl(const Url& url, const Url& referrer, NavigationOptions options, EsThread* thread,
                              LinkDisposition disposition) {
  if (url.IsEmpty() || document_.GetForms().IsChangeThread(thread)) return;
  DocumentManager& manager = *document_.GetDocManager();
  // When the jump fails, control goes on below, where NeedsLoad is false for such an address and
  // it goes straight to OpenURL instead of the script queue.
  if (url == document_.GetDocumentUrl() && url.HasRelativeName() && !options.reload &&
      manager.JumpToFragment(url, false))
    return;
  const EsThreadInfo script = InfoOf(thread);
  // What the script wants can only add to the caller's disposition. It is merged before the
  // javascript branch because that branch passes the disposition on.
  disposition.new_window |= script.wants_new_window;
  disposition.in_background |= script.wants_background;
  if (url.GetScheme() == SchemeType::Javascript)
    return FollowJavascriptUrl(url, referrer, options, thread, disposition);
  if (disposition.new_window) {
    return TabManager::Get().OpenUrlInWindow(url, document_.GetTab(), &document_,
                                             {.frame_id = kNewWindowFrameId,
                                              .report_errors = options.report_errors,
                                              .disposition = disposition,
                                              .asynchronous = true,
                                              .script_context = thread});
  }

  const DocumentScriptThreads* running = document_.GetScripts().GetScriptThreads();
  // An address that the user entered skips the script queue and the preparation for unload
  // handlers, but only while no script thread is runnable.
  const bool direct = options.entered_by_user && !(running && running->HasRunnable());
  const HtmlElement* body = document_.GetLogicalDocument() ? document_.GetLogicalDocument()->GetBodyElement() : nullptr;
  // An unload handler on the body needs a script environment to run in, even if no script has
  // needed one so far.
  if (!direct && body && body->HasEventHandler(DomEventType::Unload))
    IgnoreStatus(document_.GetScripts().ConstructScriptEnvironment());
  // Asked for again because the environment may have been constructed just above, in which case
  // the earlier pointer can be null.
  DocumentScriptThreads* const scheduler = document_.GetScripts().GetScriptThreads();

  manager.SetOriginInfo(InfoOf(thread));
  options.from_document = true;
  options.document_at_once = false;
  if (direct || !scheduler || !NeedsLoad(url, options.reload)) return manager.OpenURL(url, referrer, options);

  // The running script, and then the unload handlers, end before the document is left.
  ScriptNavigation navigation{.url = url, .referrer = referrer, .options = options};
  if (options.reload && !thread) navigation.reload = manager.GetReloadParameters();
  // The thread is named as interrupted only if another scheduler runs it and the address is an
  // internal one. Otherwise null is passed.
  const bool interrupts = thread && !scheduler->Runs(*thread) && url.GetScheme() == SchemeType::Internal;
  IgnoreStatus(scheduler->QueueNavigation(manager, std::move(navigation), thread, interrupts ? thread : nullptr));
}

void DocumentLinks::FollowJavascriptUrl(const Url& url, const Url& referrer, NavigationOptions options,
                                        EsThread* thread, LinkDisposition disposition) {
  // The environment must be constructed first, since GetDomEnvironment is dereferenced below
  // without a null check.
  if (IsError(document_.GetScripts().ConstructScriptEnvironment()) || !document_.GetScripts().AreScriptsEnabled())
    return;
  // An address that the user entered passes unchecked. Any other is dropped on reload, and
  // otherwise runs only if the environment allows it for the referrer.
  if (!options.entered_by_user &&
      (options.reload || !document_.GetScripts().GetDomEnvironment()->MayRunJavascriptUrl(referrer))) {
    return;
  }
  IgnoreStatus(document_.GetScripts().ExecuteJavascriptUrl(
      url, {.user_action = options.reload || options.from_history, .force_utf8 = options.entered_by_user}, thread,
      disposition));
}

// Climbs from the given thread through those it interrupted to the outermost one. If a change
// handler's thread A was interrupted by B, and B by C, a navigation from C still marks the control
// that A's event was aimed at.
void DocumentLinks::NoteScriptNavigation(const EsThread* thread) {
  if (!thread) return;
  // Only the change event that the whole chain of threads began with counts.
  const EsThreadAccess& threads = EsThreadAccess::Get();
  while (const EsThread* interrupted = threads.GetInterruptedThread(*thread)) thread = interrupted;
  const EsThreadInfo info = threads.GetInfo(*thread);
  if (info.type != EsThreadInfo::Type::Event || info.event_type != DomEventType::Change || !info.event_target) return;
  if (FormValue* value = info.event_target->GetFormValue()) value->SetLeavesPageOnChange();
}

}  // namespace torvi
