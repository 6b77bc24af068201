#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "url/url.h"

namespace torvi {

struct Cookie;

/// What UrlApi::ClearPrivateData removes.
struct PrivateDataSelection {
  bool visited_links = false;
  bool cache = false;
  bool sessions = false;  // credentials, open connections and secure sessions
  bool session_cookies = false;
  bool all_cookies = false;
  bool certificate_decisions = false;
};

/// The door through which the rest of the engine reaches the UrlManager. Lookups never fail visibly: a name that
/// cannot be used gives the empty Url. A unique URL is never shared with another load. 8-bit names are UTF-8.
class UrlApi {
 public:
  UrlApi() = delete;

  /// For an absolute name. "#" splits off the fragment, except in "javascript:" names.
  static Url GetUrl(WideView name, bool unique = false);
  static Url GetUrlNarrow(std::string_view name, bool unique = false);
  /// Resolves `name` against `parent` (RFC 3986 §5); `parent` may be empty.
  static Url GetRelativeUrl(const Url& parent, WideView name, bool unique = false);
  static Url GetRelativeUrlNarrow(const Url& parent, std::string_view name, bool unique = false);
  // The same with the fragment given apart from the name; an empty one leaves the name's own. 8-bit texts that are
  // not UTF-8 give the empty Url.
  static Url GetUrlWithRel(WideView name, WideView relative, bool unique = false);
  static Url GetUrlWithRelNarrow(std::string_view name, std::string_view relative, bool unique = false);
  static Url GetRelativeUrlWithRel(const Url& parent, WideView name, WideView relative, bool unique = false);
  static Url GetRelativeUrlWithRelNarrow(const Url& parent, std::string_view name, std::string_view relative,
                                         bool unique = false);
  /// A new "torvi:<number>" to write a generated page into.
  static Url GetNewUniqueUrl();
  /// The "file:" URL of a device path.
  static Url GetFileUrl(WideView path);
  /// From now on the URL's name gives another URL.
  static void MakeUrlUnique(const Url& url);
  /// Completes an address as a user would type it: "example.com/a", "ftp.example.com", "\My Documents\a.html".
  /// With `entered_by_user` a one-word host that does not exist is later tried as "www.<word>.com" and so on.
  static std::optional<WideString> ResolveTypedAddress(WideView typed, bool entered_by_user);

  /// Null for an empty or illegal host, or an unknown one without `create`.
  static ServerName* GetServerName(WideView host, bool create);
  static ServerName* GetServerNameNarrow(std::string_view host, bool create);

  /// Whether the URL may enter the global history.
  static bool IsHistoryUrl(const Url& url);
  /// Whether the URL layer loads this URL's scheme itself.
  static bool IsSchemeOfKind(const Url& url);
  /// False for the schemes of message parts, which a page may not name.
  static bool IsSchemeTypeAllowed(SchemeType type);
  static bool IsLocalSchemeType(SchemeType type);

  /// Sets a cookie as a script or a META element does: HttpOnly cookies are out of reach.
  static void SetCookie(const Url& url, std::string_view cookie_text);
  /// The cookies that scripts may see, as "a=1; b=2".
  static NarrowString GetCookies(const Url& url);
  /// The Cookie header that a request for the URL carries.
  static NarrowString GetCookieHeader(const Url& url);
  /// Every stored cookie (url/cookies/cookie.h); valid until the cookies change.
  static std::vector<const Cookie*> CollectCookies();
  /// An empty server name, path or name matches every cookie.
  static void DeleteMatchingCookies(WideView server_name, WideView path, WideView name);
  static Status DeleteAllCookies();
  static Status SaveCookies();

  /// Replaces the URL's data by the page that explains `error` and cites `failed_url`; nothing while it is loading.
  static void WriteErrorPage(const Url& url, UrlError error, const Url& failed_url);

  static void ClearPrivateData(const PrivateDataSelection& selection);
  /// Frees what the cache holds in memory; what may go to disk stays there.
  static void ReleaseCachedData();
  /// Writes the cookie, visited-link and cache index files that have changed.
  static void FlushPendingStores();
  /// Follows a change of the "Offline Mode" preference: connections are closed, and made afresh when it ends.
  static void SetOfflineMode(bool offline);
  /// While set, no new connection is started, so that stopping many loads does not start the queued ones.
  static void SetStopping(bool stopping);
  /// Stops every load that `handler` takes part in.
  static void StopAllLoading(MessageHandler* handler);
  /// Unloads what is unused and brings the caches down to their limits.
  static void PeriodicCleanup();
};

}  // namespace torvi
