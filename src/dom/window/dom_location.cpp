/*
 * Reads a window's address piece by piece and turns script writes to it into navigations. A write
 * goes through PutByAtom, which resolves the text and checks the caller, then DecideNavigation,
 * which chooses between a jump to a fragment, a reload and a plain load, then Navigate, which
 * hands the address to the document's links. assign, replace and the window's navigate enter by
 * ChangeHref, which sets two flags and makes the same href write; the flags are read and cleared
 * on the way down. reload skips the decision and calls Navigate itself.
 */
#include "dom/window/dom_location.h"

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "document/document_profile.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/node_values.h"
#include "dom/threads/es_thread.h"
#include "dom/threads/script_threads.h"
#include "dom/window/dom_window.h"
#include "foundation/numbers/integer_text.h"
#include "prefs/collections/network_prefs.h"
#include "script/heap/es_heap.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// The address as pages see it: no user name or password.
constexpr NameForm kShownForm = NameForm::WithoutUserInfo;

WideView BeforeQuestionMark(WideView text) { return text.substr(0, text.find(u'?')); }

WideView SkipLeadingSpaces(WideView text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  return text;
}

// The methods live on the prototype, so that a write of toString or valueOf on a location reaches PutName. The
// address's own checks decide who may write it.
constexpr DomMethod kLocationMethods[] = {
    DomBind<&DomLocation::reload, "b-", "">("reload"),
    DomBind<&DomLocation::toString, "", "">("toString"),
    DomBind<&DomLocation::toString, "", "">("valueOf"),
    DomBind<&DomLocation::assign, "s-", "s", DomOrigin::Unchecked>("!assign"),
    DomBind<&DomLocation::replace, "s-", "s", DomOrigin::Unchecked>("!replace"),
};

}  // namespace

DomPrototypeMethods DomLocationPrototypeMethods() { return {kLocationMethods, {}}; }

void DomLocation::GCTrace(EsHeap& heap) {
  if (EsObject* window = window_.GetEngineObject()) heap.Mark(window);
}

FramesDocument* DomLocation::GetDocument() const { return window_.GetDomEnvironment().GetFramesDocument(); }

Url DomLocation::GetCurrentUrl() const {
  const FramesDocument* document = GetDocument();
  if (!document) return Url();
  // A document of blank origin shows about:blank here, whatever address it carries.
  if (document->HasBlankOrigin()) return UrlApi::GetRelativeUrl(document->GetUrl(), u"about:blank");
  return document->GetUrl();
}

bool DomLocation::CheckPropertyAccess(DomAtom atom, const EsExportedValue* value, DomRuntime* caller) {
  // Callers with access, and everyone while the window has no document, pass for any property. For
  // the others a null `value` means a read, and a write passes for href alone.
  if (CheckRuntimeAccess(*this, caller) || !GetDocument()) return true;
  if (value) return atom == DomAtom::Href;
  const Url url = GetDocument()->GetUrl();
  return url.IsEmpty() || url.Name(kShownForm).empty() || url.Name(kShownForm) == "about:blank";
}

bool DomLocation::AllowOverride(WideView name) { return name != u"href" && name != u"toString" && name != u"valueOf"; }

EsPutResult DomLocation::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  // Scripts may not replace how a location turns into text.
  if (name == u"toString" || name == u"valueOf") return EsPutResult::Done;
  return DomObject::PutName(name, value, access);
}

EsGetResult DomLocation::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  const Url url = GetCurrentUrl();
  WideString text;
  switch (atom) {
    case DomAtom::Href: text = url.UniNameWithRelative(kShownForm); break;
    case DomAtom::Protocol: text = url.SchemeName().empty() ? WideString() : FromUtf8(url.SchemeName()) + u":"; break;
    case DomAtom::Hostname: text = WideString(url.UniHostName()); break;
    case DomAtom::Host:
      text = WideString(url.UniHostName());
      if (url.ExplicitPort()) text += u":" + IntToUniStr(url.ExplicitPort());
      break;
    case DomAtom::Port: text = url.ExplicitPort() ? IntToUniStr(url.ExplicitPort()) : WideString(); break;
    // The path still holds the query here, so "/a?b" is cut to "/a"; search below keeps the mark
    // and gives "?b".
    case DomAtom::Pathname: text = FromUtf8(url.Path().substr(0, url.Path().find('?'))); break;
    case DomAtom::Search: {
      const WideString name = url.UniName(kShownForm);
      const size_t question = name.find(u'?');
      if (question != WideString::npos) text = name.substr(question);
      break;
    }
    case DomAtom::Hash:
      // HasRelativeName tells "page#", which reads as "#", from "page", which reads as empty text.
      if (url.HasRelativeName()) text = u"#" + WideString(BeforeQuestionMark(url.RelativeName()));
      break;
    default: return DomObject::GetByAtom(atom, value, access);
  }
  if (value) *value = std::move(text);
  return EsGetResult::Found;
}

// PutByAtom passes the result down as the referrer; the written text itself is resolved by
// ResolveAddress. The caller's own document comes first, then this window's address.
Url DomLocation::GetBaseUrl(DomRuntime* caller) const {
  const DocumentParts* caller_document = DomEnvironment::DocumentPartsOf(caller);
  if (caller_document && !caller_document->GetUrl().IsEmpty()) return caller_document->GetUrl();
  if (const Url own = GetCurrentUrl(); !own.IsEmpty()) return own;
  // Where no page has an address, the javascript: address whose script runs stands for where the change came from.
  for (const EsThread* thread = caller ? caller->GetCurrentThread() : nullptr; thread;
       thread = thread->GetInterruptedThread()) {
    // The walk goes from the running thread to those it interrupted, so the innermost javascript:
    // address wins.
    if (thread->GetType() == EsThread::Kind::JavascriptUrl)
      return static_cast<const EsJavascriptUrlThread*>(thread)->GetUrl();
  }
  return Url();
}

Url DomLocation::ResolveAddress(const DocumentParts* document, WideView text) {
  if (!document) return UrlApi::GetRelativeUrl(Url(), text);
  const DocumentProfile* profile = document->GetLogicalDocument() ? document->GetProfile() : nullptr;
  return UrlApi::GetRelativeUrl(profile ? profile->base_url() : document->GetUrl(), text);
}

bool DomLocation::MayNavigate(DomRuntime* caller, const Url& url) const {
  // A caller that passes here may also run a javascript: address in the window; the rules below
  // hold for the others.
  if (caller == GetDomRuntime() || CheckRuntimeAccess(*this, caller)) return true;
  // A page of another origin may send an ordinary window elsewhere, but not a secure one, and may run no script in it.
  const SecurityLevel level = GetCurrentUrl().GetSecurityLevel();
  const bool open = level == SecurityLevel::None || level == SecurityLevel::Unknown;
  return open && url.GetScheme() != SchemeType::Javascript;
}

EsPutResult DomLocation::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Href:
    case DomAtom::Protocol:
    case DomAtom::Hostname:
    case DomAtom::Host:
    case DomAtom::Port:
    case DomAtom::Pathname:
    case DomAtom::Search:
    case DomAtom::Hash: break;
    default: return DomObject::PutByAtom(atom, value, access);
  }
  FramesDocument* document = GetDocument();
  if (!document) return EsPutResult::Done;
  const WideString* written = std::get_if<WideString>(&value);
  if (!written) return EsPutResult::NeedString;
  DomRuntime* caller = DomCallerOf(access);
  // The flags of assign and replace hold for this write only, whatever becomes of it.
  const bool method_call = std::exchange(method_call_, false);
  const bool replace = std::exchange(replace_, false);

  WideView text = SkipLeadingSpaces(*written);
  // "#top" written to href is a write of hash, and "?a=1" one of search. Both then start from the
  // window's own address, not from the caller's.
  if (atom == DomAtom::Href && !text.empty() && text.front() == u'#') atom = DomAtom::Hash;
  if (atom == DomAtom::Href && !text.empty() && text.front() == u'?') atom = DomAtom::Search;
  const Url base = GetBaseUrl(caller);
  const DocumentParts* caller_document = DomEnvironment::DocumentPartsOf(caller);
  Url url;
  switch (atom) {
    case DomAtom::Hash: {
      if (!text.empty() && text.front() == u'#') text.remove_prefix(1);
      while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
      url = UrlApi::GetRelativeUrl(document->GetUrl(), u"#" + WideString(text));
      break;
    }
    case DomAtom::Href:
    // Relative text starts from the caller's document, not the window's: a page in folder /x/ that
    // writes "z" to another window sends it to /x/z, unless its profile has another base.
    case DomAtom::Pathname: url = ResolveAddress(caller_document, text); break;
    case DomAtom::Search: {
      // The query of the window's own address is replaced, whoever writes it.
      if (!text.empty() && text.front() == u'?') text.remove_prefix(1);
      // WithPassword keeps the user name and password of the address through the change of query.
      // Writing "y=2" while at "/a?x=1" leads to "/a?y=2".
      const WideString own = document->GetUrl().UniName(NameForm::WithPassword);
      url = ResolveAddress(document, WideString(BeforeQuestionMark(own)) + u"?" + WideString(text));
      break;
    }
    default: return EsPutResult::Done;
  }
  if (url.IsEmpty()) return EsPutResult::Done;
  if (atom != DomAtom::Hash && !MayNavigate(caller, url)) return EsPutResult::SecurityError;
  // The flags were taken out above so that the early returns leave them clear. DecideNavigation
  // reads them from the object, so they go back only now, after the checks.
  method_call_ = method_call;
  replace_ = replace;
  EsThread* thread = caller ? caller->GetCurrentThread() : nullptr;
  return RanOutOfMemory(DecideNavigation(url, base, thread, atom == DomAtom::Hash)) ? EsPutResult::NoMemory
                                                                                    : EsPutResult::Done;
}

Status DomLocation::DecideNavigation(const Url& url, const Url& base, EsThread* thread, bool hash_write) {
  // The exchange stands first so that the flag is cleared for a hash write too. A call of assign
  // or replace starts out as a reload, whichever address it names.
  bool reload = std::exchange(method_call_, false) && !hash_write;
  const bool replace = std::exchange(replace_, false);
  FramesDocument* document = GetDocument();
  if (!document) return STATUS_OK;
  const Url own = document->GetUrl();
  const bool same_resource = url.UniName() == own.UniName();
  // An href write of the very address shown: "page" is loaded again as a reload, while "page#a" is
  // followed without one. HasRelativeName is compared as well, since "page" and "page#" both have
  // an empty relative name.
  if (!reload && !hash_write && same_resource && url.RelativeName() == own.RelativeName() &&
      url.HasRelativeName() == own.HasRelativeName())
    return Navigate(url, base, {.reload = !url.HasRelativeName(), .replace = replace}, thread);
  if (hash_write) {
    // A jump made while the page's own load event runs takes the place of the entry it loads in.
    bool in_load = false;
    // The threads that this one interrupted count too, so a script started from within the load
    // handler is still seen as part of the load. Synthetic load events do not count.
    for (EsThread* at = thread; at && !in_load; at = at->GetInterruptedThread()) {
      const EsThreadInfo info = at->GetInfo();
      in_load =
          info.type == EsThreadInfo::Type::Event && info.event_type == DomEventType::Load && !info.is_synthetic_event;
    }
    // When the jump is not taken, the write goes on as an ordinary navigation.
    if (document->GetDocManager()->JumpToFragment(url, in_load)) return STATUS_OK;
  }
  // With the window at "page", assign("page#b") only moves within it, so the reload set above is
  // taken back.
  if (same_resource && url.HasRelativeName()) reload = false;
  return Navigate(url, base, {.reload = reload, .replace = replace}, thread);
}

Status DomLocation::Navigate(const Url& url, const Url& referrer, LocationChange change, EsThread* thread) {
  FramesDocument* document = GetDocument();
  if (!document) return STATUS_OK;
  document->GetLinks().NoteScriptNavigation(thread);
  if (url.GetScheme() == SchemeType::Mailto && IsUnrequestedScriptActivity()) return STATUS_OK;
  // Set on every navigation that gets this far, also to false, so that an earlier replace does not
  // carry over. It has to come before FollowUrl, which starts the navigation.
  document->GetDocManager()->SetReplaceCurrent(change.replace);
  NavigationOptions options;
  // replace() with a javascript: address arrives here with both flags set, and is then followed
  // without a reload.
  options.reload = change.reload && !(change.replace && url.GetScheme() == SchemeType::Javascript);
  document->GetLinks().FollowUrl(url, referrer, options, thread);
  return STATUS_OK;
}

// The natives.

DomResult<void> DomLocation::ChangeHref(const DomCall& call, WideView url, bool replace) {
  method_call_ = true;
  replace_ = replace;
  EsExportedValue text = WideString(url);
  const EsHostAccess access{*call.EngineCaller(), *GetEngineObject()};
  // Starts as a refusal, so that a write that fails the access check is reported as one. The check
  // is made by hand, as PutByAtom does not make it itself.
  EsPutResult put = EsPutResult::SecurityError;
  if (CheckPropertyAccess(DomAtom::Href, &text, call.Caller())) put = PutByAtom(DomAtom::Href, text, access);
  // A write that was refused or never reached its decision leaves nothing for the next one.
  method_call_ = replace_ = false;
  if (put == EsPutResult::NoMemory) return DomFailure::NoMemory();
  if (put == EsPutResult::SecurityError) return DomFailure::Failed();
  return {};
}

DomResult<void> DomLocation::assign(const DomCall& call, WideView url) { return ChangeHref(call, url, false); }

DomResult<void> DomLocation::replace(const DomCall& call, WideView url) { return ChangeHref(call, url, true); }

DomResult<void> DomLocation::NavigateWindow(DomWindow& window, const DomCall& call, WideView url) {
  DomLocation* location = DomLocationOf(window);
  if (!location) return DomFailure::Failed();
  return location->ChangeHref(call, url, false);
}

DomResult<void> DomLocation::reload(const DomCall& call, std::optional<bool>) {
  FramesDocument* document = GetDocument();
  if (!document) return {};
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  if (thread && !thread->GetOriginInfo().user_acted) {
    const DocumentParts* caller_document = DomEnvironment::DocumentPartsOf(call.Caller());
    // The setting is that of the caller's host, so a page that reloads another window is held to
    // its own site's setting. The window's host stands in only when the caller has no document.
    const WideView host = caller_document ? caller_document->GetHostName() : document->GetHostName();
    if (!NetworkPrefs::Get().Boolean(NetworkPref::ClientRefresh, host)) return {};
  }
  // A reload that the document does not take leaves the page as it is.
  return DomOnlyMemory(
      Navigate(document->GetUrl(), document->GetDocManager()->GetCurrentUrl(), {.reload = true}, thread),
      DomPassOver::NothingToDo);
}

DomResult<WideString> DomLocation::toString() { return GetCurrentUrl().UniNameWithRelative(kShownForm); }

DomLocation* DomLocationOf(DomWindow& window) {
  // A window makes its location when it is first used; a frame's proxies may reach a new window before any script
  // has used it.
  window.EnsureInitialized();
  const std::optional<EsExportedValue> slot = window.GetPrivate(DomPrivateSlot::Location);
  EsObject* const* object = slot ? std::get_if<EsObject*>(&*slot) : nullptr;
  // A slot that holds another kind of object gives null here, like an empty one.
  return object ? dynamic_cast<DomLocation*>(DomObject::FromEngineObject(*object)) : nullptr;
}

}  // namespace torvi
