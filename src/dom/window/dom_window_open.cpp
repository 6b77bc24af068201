// window.open: a frame or window that the name gives, or a new window under the pop-up rules.
#include "browsing/document_manager.h"
#include "browsing/documents/document_origin.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "browsing/tabs/tab_manager.h"
#include "browsing/tabs/window_commander.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/origin/security_manager.h"
#include "dom/threads/es_thread.h"
#include "dom/window/dom_window.h"
#include "dom/window/dom_window_natives.h"
#include "dom/window/held_popup.h"
#include "dom/window/window_ui_request.h"
#include "dom/window_proxy.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/collections/script_prefs.h"
#include "url/url_api.h"

namespace torvi {
namespace {

EsThreadInfo OriginOf(const EsThread* thread) { return thread ? thread->GetOriginInfo() : EsThreadInfo(); }

EsCallResult WrongThis(DomWindow& window, EsExportedValue& result) {
  return window.CallThrowInternalException(InternalExceptionIndex::WrongThis, result);
}

/// What a call of open asks for.
struct OpenArguments {
  Url url;  ///< Resolved; empty when the page gave none.
  WideString name;
  std::optional<WideView> features;
  bool replace = false;
};

/// The window proxy of a document manager, or null. A window whose page is still on its way gets its proxy beside
/// the caller's window.
EsCallResult ProxyResult(DocumentManager& manager, EsExportedValue& result, DomWindow* caller = nullptr) {
  EsObject* proxy = nullptr;
  if (RanOutOfMemory(GetWindowProxy(manager).GetWindowProxyObject(proxy, caller))) return EsCallResult::NoMemory;
  result = proxy ? EsExportedValue(proxy) : EsExportedValue(nullptr);
  return EsCallResult::Value;
}

/// A tab that the caller names and may reach: one opened from a page of the caller's address, or one whose page has
/// the caller's origin or that of the address to open.
DocumentManager* FindNamedTab(WideView name, const FramesDocument& caller, const Url& url) {
  for (Tab& tab : TabManager::Get().GetWindows()) {
    if (tab.GetName() != name) continue;
    const FramesDocument* shown = tab.GetCurrentDocument();
    const FramesDocument* opener = tab.GetTopDocumentOfOpener(false);
    const bool opened_by_caller = opener && opener->GetUrl() == caller.GetUrl();
    const bool same_origin =
        shown && (AreRelatedDocuments(&caller, shown) || (!url.IsEmpty() && shown->GetUrl().IsSameOrigin(url)));
    if (same_origin || (opened_by_caller && !shown)) return tab.GetDocManager();
  }
  return nullptr;
}

/// Leads a frame or window that the page named to the address; refused when it runs a script in a page of another
/// origin, or the caller may not reach it at all.
EsCallResult OpenInTarget(DomWindow& window, DocumentManager& target, const OpenArguments& arguments,
                          const DomCall& call, EsExportedValue& result) {
  const DocumentParts& caller = *window.GetDomEnvironment().GetDocumentParts();
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  if (FramesDocument* shown = target.GetCurrentDocument()) {
    if (RanOutOfMemory(shown->GetScripts().ConstructScriptEnvironment())) return EsCallResult::NoMemory;
    if (DomEnvironment* environment = DomEnvironment::Of(shown->GetScripts())) {
      const auto standing = static_cast<DomWindow&>(environment->GetWindow()).GetStanding(call.Caller());
      const bool script = arguments.url.GetScheme() == SchemeType::Javascript;
      if (standing == DomCallerStanding::Refused || (standing == DomCallerStanding::Undetermined && script))
        return WrongThis(window, result);
    }
    if (!arguments.url.IsEmpty()) {
      target.SetReplaceCurrent(arguments.replace);
      shown->GetLinks().FollowUrl(arguments.url, caller.GetUrl(), NavigationOptions{}, thread);
    }
  } else if (!arguments.url.IsEmpty()) {
    target.OpenURL(arguments.url, caller.GetUrl(), NavigationOptions{});
  }
  return ProxyResult(target, result);
}

}  // namespace

bool DomWindow::IsUnrequested(const EsThread* thread) {
  // A user's action allows one window; the thread and those it runs in front of learn when it has been used.
  const EsThreadInfo info = OriginOf(thread);
  const bool opened = info.has_opened_window || (thread && thread->HasOpenedWindow());
  return !info.wants_new_window && !(info.user_acted && !opened);
}

bool DomWindow::IsPopupBlocked(const Url& opener, const EsThread* thread, bool unrequested) {
  if (OriginOf(thread).wants_new_window) return false;
  const WideView host = opener.UniHostName();
  return DocPrefs::Get().Boolean(DocPref::IgnoreTarget, host) ||
         (unrequested && ScriptPrefs::Get().Boolean(ScriptPref::IgnoreUnrequestedPopups, host));
}

bool DomWindow::OpenInBackground(const EsThread* thread) { return OriginOf(thread).wants_background; }

Tab* DomWindow::OpenNewWindow(DomWindow* opener, const Url& url, const Url& referrer, WideView name,
                              const WindowFeatures* features, bool background) {
  FramesDocument* opener_document = opener ? opener->GetDomEnvironment().GetFramesDocument() : nullptr;
  Tab* opener_tab = opener_document ? opener_document->GetTab() : nullptr;
  const Size size = features ? Size{features->width, features->height} : Size{};
  TabManager& tabs = TabManager::Get();
  const SchemeType scheme = url.GetScheme();
  const bool from_web = scheme == SchemeType::Http || scheme == SchemeType::Https || scheme == SchemeType::Ftp;
  tabs.SetNextWindowAddress(from_web ? url.NameWithRelative() : "");
  Tab* tab = tabs.OpenUrlInNewWindow(opener_tab, background, size,
                                     features ? Point{features->left, features->top} : Point{-1, -1});
  if (!tab) return nullptr;
  if (!name.empty()) tab->SetName(name);
  if (opener_tab) {
    tab->SetOpener(opener_tab);
    tab->SetOpenerFrame(opener_tab, opener_document->GetFrameId(), true);
  }
  // A window opened without an address shows a blank page at once, which takes the opener's origin.
  tab->OpenResolvedUrl(url, referrer, kTopFrameId, {.document_at_once = url.IsEmpty()});
  FramesDocument* shown = tab->GetCurrentDocument();
  // That page goes by its opener's address, and so shares its origin.
  if (shown && shown->GetUrl().IsEmpty() && !referrer.IsEmpty()) shown->SetUrl(referrer);
  if (shown && opener && opener->GetDomRuntime()->IsDomainSetByScript() &&
      shown->GetScripts().ConstructScriptEnvironment() == STATUS_OK && DomEnvironment::Of(shown->GetScripts())) {
    (void)DomEnvironment::Of(shown->GetScripts())->GetRuntime().SetDomain(opener->GetDomRuntime()->GetDomain());
  }
  return tab;
}

namespace {

EsCallResult OpenNow(DomWindow& window, const WindowUiRequest::NewWindow& wanted, EsThread* thread,
                     EsExportedValue& result) {
  result = nullptr;
  if (thread) thread->MarkWindowOpened();
  Tab* tab = DomWindow::OpenNewWindow(&window, wanted.url, wanted.referrer, wanted.name,
                                      wanted.features ? &*wanted.features : nullptr, wanted.background);
  return tab ? ProxyResult(*tab->GetDocManager(), result, &window) : EsCallResult::Value;
}

/// A window that the embedder allowed opens now; one that it keeps for later is a stand-in until then.
EsCallResult AfterAnswer(DomWindow& window, WindowUiRequest& request, EsThread* thread, EsExportedValue& result) {
  result = nullptr;
  if (const std::shared_ptr<PendingWindowState>& deferred = request.GetDeferred()) {
    EsObject* proxy = MakePendingWindowProxy(window.GetDomEnvironment().GetRuntime(), deferred);
    if (!proxy) return EsCallResult::NoMemory;
    result = proxy;
    return EsCallResult::Value;
  }
  if (!request.IsAnswered() || request.IsBlocked()) return EsCallResult::Value;
  return OpenNow(window, request.GetNewWindow(), thread, result);
}

}  // namespace

// The window's own script writes the text, as the page that opened it would have, so that the document is replaced
// on a script thread of the window's scheduler like any other written document.
Status DomWindow::WriteIntoWindow(Tab& tab, WideView text) {
  FramesDocument* document = tab.GetCurrentDocument();
  if (!document) return STATUS_ERROR;
  WideString script(u"with(document){write(\"");
  for (const char16_t c : text) {
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u' ';
    if (plain) {
      script.push_back(c);
      continue;
    }
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    script.append(u"\\u");
    for (int shift = 12; shift >= 0; shift -= 4) script.push_back(kHex[(c >> shift) & 0xF]);
  }
  script.append(u"\");close();}");
  return document->GetScripts().RunScriptText(script);
}

namespace {

/// What a step of the open answered, as the method's result.
DomResult<EsExportedValue> Answered(EsCallResult answer, EsExportedValue& result) {
  DOM_RETURN_IF_FAILED(DomFromAnswer(answer, result));
  return std::move(result);
}

}  // namespace

DomResult<EsExportedValue> DomWindowResumeOpen(DomWindow& window, const DomCall& call, WindowUiRequest& request) {
  if (!request.IsAnswered()) return DomFailure::Suspend(*request.GetEngineObject());
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  EsExportedValue result;
  return Answered(AfterAnswer(window, request, thread, result), result);
}

DomResult<EsExportedValue> DomOpenWindow(DomWindow& window, const DomCall& call, std::optional<WideView> url,
                                         std::optional<WideView> name, std::optional<WideView> features,
                                         std::optional<bool> replace) {
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  FramesDocument* document = window.GetDomEnvironment().GetFramesDocument();
  if (!document) return EsExportedValue();
  EsExportedValue result;

  OpenArguments arguments;
  if (url && !url->empty()) arguments.url = UrlApi::GetRelativeUrl(document->GetUrl(), *url);
  if (name) arguments.name = WideString(*name);
  if (features) arguments.features = *features;
  arguments.replace = replace.value_or(false);

  if (!arguments.name.empty()) {
    WideString target_name = arguments.name;
    const int frame_id = document->GetLinks().ResolveFrameTarget(target_name);
    DocumentManager* target = target_name.empty() ? document->GetTopFrameDocument()->FindManagerById(frame_id)
                                                  : FindNamedTab(arguments.name, *document, arguments.url);
    if (target) return Answered(OpenInTarget(window, *target, arguments, call, result), result);
  }

  const bool unrequested = DomWindow::IsUnrequested(thread);
  const bool blocked = DomWindow::IsPopupBlocked(document->GetUrl(), thread, unrequested);
  WindowUiRequest::NewWindow wanted{.url = arguments.url,
                                    .referrer = document->GetUrl(),
                                    .name = arguments.name,
                                    .background = DomWindow::OpenInBackground(thread)};
  if (arguments.features) {
    wanted.features = ParseWindowFeatures(arguments.features);
    if (!wanted.features->location.value_or(false) &&
        !DisplayPrefs::Get().Boolean(DisplayPref::AllowScriptToHideAddress, document->GetUrl().UniHostName())) {
      wanted.features->location.reset();
    }
  }
  if (!blocked) return Answered(OpenNow(window, wanted, thread, result), result);

  // The embedder may let a blocked window open after all; until it says, the script waits.
  WindowUiRequest* request = nullptr;
  if (WindowUiRequest::Make(WindowUiRequest::Kind::Open, window.GetDomEnvironment().GetRuntime(), thread, request) !=
      STATUS_OK) {
    return DomFailure::NoMemory();
  }
  request->GetNewWindow() = wanted;
  Tab& tab = *document->GetTab();
  Weak<WindowUiRequest> asking(request);
  Weak<FramesDocument> opener(document);
  tab.GetListener().OnNewWindowRequest(tab.GetCommander(),
                                       {.address = arguments.url.UniName(NameForm::Display),
                                        .target_name = arguments.name,
                                        .direct_request = !unrequested},
                                       [asking, opener](NewWindowAnswer answer) -> std::unique_ptr<DeferredWindowOpen> {
                                         if (!asking || !opener) return nullptr;
                                         return asking->Answer(answer, *opener);
                                       });
  if (!request->IsAnswered() && request->WaitForAnswer()) return DomFailure::Suspend(*request->GetEngineObject());
  return Answered(AfterAnswer(window, *request, thread, result), result);
}

EsCallResult DomWindowOpen(const DomCall& call, EsExportedValue& result) {
  static constexpr DomMethod kOpen =
      DomBind<&DomOpenWindow, "sssb-", "", DomOrigin::Unchecked, &DomWindowResumeOpen>("open");
  return kOpen.routine(call, result);
}

}  // namespace torvi
