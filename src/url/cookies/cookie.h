#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

class Url;

/// One stored cookie.
struct Cookie {
  bool HasExpired(int64_t now) const { return expires != 0 && expires <= now; }
  bool IsPersistent() const { return expires != 0 && !discard; }
  bool MatchesPath(std::string_view request_path) const;
  bool MatchesPort(uint16_t port) const;

  NarrowString name;
  NarrowString value;
  /// Without a leading dot.
  NarrowString domain;
  NarrowString path;
  NarrowString comment;
  NarrowString comment_url;
  /// Sorted; empty for any port.
  std::vector<uint16_t> ports;
  /// Seconds since 1970; 0 for the end of the session.
  int64_t expires = 0;
  int64_t last_used = 0;
  /// 0 for the original kind, 1 for RFC 2965.
  int version = 0;
  /// It named no domain, and goes only to the host that set it.
  bool host_only = true;
  bool secure = false;
  bool http_only = false;
  bool discard = false;
  // Set under "Track Password Cookie Usage": what the request that brought the cookie carried.
  bool came_with_password = false;
  bool came_with_credentials = false;
};

/// The cookie that one Set-Cookie (or, with `rfc2965`, Set-Cookie2) value from `url` describes; none when it is
/// malformed or reaches beyond what that URL may set.
std::optional<Cookie> ParseCookie(std::string_view text, const Url& url, bool rfc2965);

}  // namespace torvi
