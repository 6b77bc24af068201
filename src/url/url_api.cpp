/*
 * Gives the rest of the engine static calls that pass to the UrlManager, its cookie store and
 * cache, and the connection lists. The lookups come together in Locate, which turns a raised
 * status into the empty Url, so callers test for emptiness instead of catching anything. Wide
 * names are converted to UTF-8 before that point, and a separate fragment is attached after it by
 * WithRel. The class holds no state: whatever changes here changes in the shared managers and is
 * seen by every caller.
 */
#include "url/url_api.h"

#include <algorithm>

#include "foundation/core/status_condition.h"
#include "foundation/strings/ascii.h"
#include "network/ftp/ftp_server_record.h"
#include "network/http/http_server_record.h"
#include "network/names/idna.h"
#include "network/network_manager.h"
#include "url/connection_manager.h"
#include "url/pages/notice_pages.h"
#include "url/url_manager.h"

namespace torvi {
namespace {

using enum SchemeType;

bool IsOneOf(SchemeType type, std::initializer_list<SchemeType> types) { return std::ranges::count(types, type) > 0; }

// LocateUrl may raise. The trap frame stops that here and records the status, and `url` then keeps
// its initial empty value, which is what the caller gets.
Url Locate(const Url& parent, std::string_view name, bool unique) {
  Url url;
  RecordStatusCondition(TrapFrame::Run([&] { url = UrlManager::Get().LocateUrl(parent, name, unique); }));
  return url;
}

CookieManager& Cookies() { return UrlManager::Get().Cookies(); }

/// Whether the bytes are UTF-8 throughout, so that widening them loses nothing.
bool IsUtf8(std::string_view text) { return ToUtf8(FromUtf8(text)) == text; }

// An empty `relative` returns the URL untouched, so a fragment that was part of the name survives.
// The empty Url also passes through, which lets callers chain this onto a failed Locate.
Url WithRel(Url url, WideView relative) { return relative.empty() || url.IsEmpty() ? url : url.WithRelative(relative); }

}  // namespace

Url UrlApi::GetUrl(WideView name, bool unique) { return Locate({}, ToUtf8(name), unique); }

Url UrlApi::GetUrlNarrow(std::string_view name, bool unique) { return Locate({}, name, unique); }

Url UrlApi::GetRelativeUrl(const Url& parent, WideView name, bool unique) {
  return Locate(parent, ToUtf8(name), unique);
}

Url UrlApi::GetRelativeUrlNarrow(const Url& parent, std::string_view name, bool unique) {
  return Locate(parent, name, unique);
}

Url UrlApi::GetUrlWithRel(WideView name, WideView relative, bool unique) {
  return GetRelativeUrlWithRel({}, name, relative, unique);
}

Url UrlApi::GetUrlWithRelNarrow(std::string_view name, std::string_view relative, bool unique) {
  return GetRelativeUrlWithRelNarrow({}, name, relative, unique);
}

Url UrlApi::GetRelativeUrlWithRel(const Url& parent, WideView name, WideView relative, bool unique) {
  return WithRel(Locate(parent, ToUtf8(name), unique), relative);
}

Url UrlApi::GetRelativeUrlWithRelNarrow(const Url& parent, std::string_view name, std::string_view relative,
                                        bool unique) {
  // Checked before the lookup, so a refused text never reaches the UrlManager. The fragment must
  // be widened for WithRel, and broken bytes would not survive that: the URL would then differ
  // from what was asked for.
  if (!IsUtf8(name) || !IsUtf8(relative)) return {};
  return WithRel(Locate(parent, name, unique), FromUtf8(relative));
}

Url UrlApi::GetNewUniqueUrl() { return UrlManager::Get().GenerateUniqueUrl(); }

Url UrlApi::GetFileUrl(WideView path) { return GetUrl(FileUrlText(path)); }

// Takes the entry out of the table by which names are looked up; the Url objects already held are
// not changed. The empty Url has no entry to remove, hence the test before the dereference.
void UrlApi::MakeUrlUnique(const Url& url) {
  if (!url.IsEmpty()) UrlManager::Get().RemoveFromTable(*url.GetRep());
}

std::optional<WideString> UrlApi::ResolveTypedAddress(WideView typed, bool entered_by_user) {
  const std::optional<WideString> address = ResolveUserTypedAddress(typed);
  // Only an address that was resolved and that the user typed is registered for the later tries.
  // Otherwise the result is passed on as it is, including the missing value for text that could
  // not be completed.
  return address && entered_by_user ? UrlManager::Get().TypedAddresses().Begin(*address) : address;
}

ServerName* UrlApi::GetServerName(WideView host, bool create) { return GetServerNameNarrow(ToUtf8(host), create); }

ServerName* UrlApi::GetServerNameNarrow(std::string_view host, bool create) {
  // A host without a canonical form is looked up as an empty one, so illegal and empty hosts share
  // one outcome. Both the wide and the narrow call come through here, and so find the same entry
  // for different spellings of a host.
  return UrlManager::Get().GetServerName(CanonicalHostName(host).value_or(""), create);
}

// The marks are tested before the scheme, so an http URL that carries a password or was sent
// credentials stays out as well. The scheme list is one of admission: a scheme added to the engine
// stays out of the history until it is named here.
bool UrlApi::IsHistoryUrl(const Url& url) {
  if (url.HasMark(UrlMark::Unique) || url.HasMark(UrlMark::HasPassword) || url.HasMark(UrlMark::SentCredentials))
    return false;
  return IsOneOf(url.GetScheme(), {Http, Ftp, Gopher, Wais, File, News, Telnet, Https, SecureNews, Tn3270, Mms, Rtsp});
}

bool UrlApi::IsSchemeOfKind(const Url& url) {
  // These schemes count even when no loader is registered for them; for the others the answer
  // depends on the UrlManager's loaders at the time of the call.
  return IsOneOf(url.GetScheme(), {Ftp, Attachment, Email, ContentId, Widget, Tv}) ||
         UrlManager::Get().HasLoader(url.GetScheme());
}

bool UrlApi::IsSchemeTypeAllowed(SchemeType type) {
  return !IsOneOf(type, {NewsAttachment, SecureNewsAttachment, Attachment, ContentId, None});
}

// UrlFilter::IsBlocked exempts these schemes from content blocking, so adding one here also takes
// it out of the filter's reach.
bool UrlApi::IsLocalSchemeType(SchemeType type) {
  return IsOneOf(type,
                 {File, Internal, Javascript, NewsAttachment, SecureNewsAttachment, Attachment, Email, Widget, Data});
}

void UrlApi::SetCookie(const Url& url, std::string_view cookie_text) {
  Cookies().SetCookie(url, cookie_text, {.by_script = true, .third_party = url.HasMark(UrlMark::ThirdParty)});
}

NarrowString UrlApi::GetCookies(const Url& url) {
  return Cookies().GetCookieHeader(url, {.by_script = true, .third_party = url.HasMark(UrlMark::ThirdParty)}).text;
}

NarrowString UrlApi::GetCookieHeader(const Url& url) { return Cookies().GetCookieHeader(url, {}).text; }

std::vector<const Cookie*> UrlApi::CollectCookies() { return Cookies().Collect(); }

void UrlApi::DeleteMatchingCookies(WideView server_name, WideView path, WideView name) {
  const NarrowString host = '.' + ToLowerAscii(ToUtf8(server_name));
  const NarrowString wanted_name = ToUtf8(name);
  // A Cookie serves as the pattern here, so that the path rule is the one cookies themselves
  // follow: the wanted path plays the cookie's part and the stored cookie's path that of the
  // request. The text is first brought into shape: "docs/" becomes "/docs/" and then "/docs", and
  // an empty path becomes "/". The size test keeps that lone "/" from being cut to nothing.
  Cookie scope{.path = ToUtf8(path)};
  if (!scope.path.starts_with('/')) scope.path.insert(0, "/");
  if (scope.path.size() > 1 && scope.path.ends_with('/')) scope.path.pop_back();
  Cookies().RemoveIf([&](const Cookie& cookie) {
    // All three conditions must hold. An empty server or name is tested for explicitly, whereas an
    // empty path has already become "/". The name must agree exactly, including case.
    return (server_name.empty() || host.ends_with('.' + cookie.domain)) && scope.MatchesPath(cookie.path) &&
           (name.empty() || cookie.name == wanted_name);
  });
}

Status UrlApi::DeleteAllCookies() { return Cookies().Clear(); }

Status UrlApi::SaveCookies() { return Cookies().SaveIfChanged(); }

void UrlApi::WriteErrorPage(const Url& url, UrlError error, const Url& failed_url) {
  // A load in progress is still writing to the URL, so its data are left alone. Past this test, a
  // status raised while generating is recorded and not passed to the caller, who gets no sign of
  // it.
  if (url.IsLoading()) return;
  RecordStatusCondition(TrapFrame::Run(
      [&] { return ErrorPageGenerator(url, error, failed_url, WideString(url.ErrorMessage())).Generate(); }));
}

// Each selection is carried out independently: a failure to clear the visited links or cookies is
// recorded and the remaining steps still run.
void UrlApi::ClearPrivateData(const PrivateDataSelection& selection) {
  UrlManager& manager = UrlManager::Get();
  if (selection.cache) manager.Cache().Clear();
  if (selection.visited_links) RecordStatusCondition(manager.Visited().Clear());
  if (selection.session_cookies) Cookies().RemoveIf([](const Cookie& cookie) { return !cookie.IsPersistent(); });
  if (selection.all_cookies) RecordStatusCondition(Cookies().Clear());
  if (selection.sessions) {
    HttpServerRecordList::Get().ResetConnections();
    FtpServerRecordList::Get().ResetConnections();
  }
  manager.ForEachServerName([&](ServerName& server) {
    if (selection.sessions) server.ForgetCredentials();
    for (const auto& [port, state] : server.SecureStates()) {
      if (selection.sessions) state->InvalidateAllSessions();
      // Ending the sessions also drops the certificate decisions, even when those were not
      // selected themselves. The reverse does not hold: selecting only the decisions leaves
      // sessions and credentials in place.
      if (selection.sessions || selection.certificate_decisions) state->ForgetCertificateDecisions();
    }
  });
}

void UrlApi::ReleaseCachedData() { UrlManager::Get().Cache().FreeMemory(); }

void UrlApi::FlushPendingStores() { UrlManager::Get().FlushPendingStores(); }

void UrlApi::SetOfflineMode(bool offline) {
  // Only going offline resets the HTTP and FTP connections; the return keeps the way back online
  // from doing so.
  if (!offline) return ConnectionManager::Release();
  HttpServerRecordList::Get().ResetConnections();
  FtpServerRecordList::Get().ResetConnections();
}

// The pause lasts until a second call with false, so every caller that sets it must also clear it.
void UrlApi::SetStopping(bool stopping) { NetworkManager::Get().SetPaused(stopping); }

void UrlApi::StopAllLoading(MessageHandler* handler) {
  // A null handler stops nothing; it does not stand for all handlers. This method does not pause
  // the network itself, so a caller with queued loads brackets it with SetStopping.
  if (!handler) return;
  for (const Url& url : UrlManager::Get().Cache().ActiveUrls()) url.StopLoading(handler);
}

void UrlApi::PeriodicCleanup() { UrlManager::Get().PeriodicCleanup(); }

}  // namespace torvi
