#pragma once

#include <functional>
#include <map>
#include <vector>

#include "foundation/status.h"
#include "url/cookies/cookie.h"

namespace torvi {

class ParameterList;

/// Who sets or asks for cookies.
struct CookieAccess {
  bool by_script = false;
  /// On behalf of a document of another site.
  bool third_party = false;
};

struct CookieHeader {
  /// "a=1; b=2", longer paths first.
  NarrowString text;
  /// The highest among the cookies.
  int version = 0;
  bool came_with_password = false;
  bool came_with_credentials = false;
};

/// All cookies, by domain; those with an expiry are kept in "cookies4.dat", which is read on first use.
class CookieManager {
 public:
  void SetCookie(const Url& url, std::string_view text, CookieAccess access, bool rfc2965 = false);
  void HandleSetCookieHeaders(const Url& url, const ParameterList& headers, CookieAccess access);
  CookieHeader GetCookieHeader(const Url& url, CookieAccess access);

  /// Valid until the cookies change.
  std::vector<const Cookie*> Collect();
  void RemoveIf(const std::function<bool(const Cookie&)>& matches);
  /// Leaves no trace of them in the files.
  Status Clear();
  Status SaveIfChanged();

 private:
  void EnsureLoaded();
  void Store(Cookie cookie, CookieAccess access);
  void EnforceLimits(std::vector<Cookie>& domain);

  std::map<NarrowString, std::vector<Cookie>, std::less<>> domains_;
  bool loaded_ = false;
  bool changed_ = false;
};

}  // namespace torvi
