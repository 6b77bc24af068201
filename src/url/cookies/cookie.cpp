#include "url/cookies/cookie.h"

#include <algorithm>

#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "foundation/time/clock.h"
#include "network/headers/parameter_list.h"
#include "network/names/idna.h"
#include "network/server_name.h"
#include "url/storage/freshness.h"
#include "url/url.h"

namespace torvi {
namespace {

constexpr size_t kMaxCookieLength = 4096;
/// Any time that is past, but not the 0 that means "no expiry".
constexpr int64_t kLongAgo = 1;

int64_t ExpiryOf(const ParameterList& attributes) {
  const ParsedInteger<int32_t> max_age = StrToL(attributes.GetValue("Max-Age"));
  if (max_age.length > 0) return max_age.value > 0 ? int64_t{CurrentTimeSeconds()} + max_age.value : kLongAgo;
  const std::optional<int64_t> date = ParseHttpDate(attributes.GetValue("Expires"));
  return date ? std::max(*date, kLongAgo) : 0;
}

bool TakeDomain(std::string_view attribute, const ServerName& server, Cookie& cookie) {
  cookie.domain = server.Name();
  if (attribute.starts_with('.')) attribute.remove_prefix(1);
  if (attribute.empty()) return true;
  const std::optional<NarrowString> domain = CanonicalHostName(attribute);
  if (!domain || !server.IsInDomain(*domain) || domain->size() < server.OwnerDomain().size()) return false;
  cookie.domain = *domain;
  cookie.host_only = domain->find('.') == domain->npos;
  return true;
}

NarrowString PathOf(std::string_view attribute, std::string_view request_path) {
  if (attribute.starts_with('/')) return NarrowString(attribute);
  return NarrowString(request_path.substr(0, std::max<size_t>(request_path.rfind('/'), 1)));
}

/// RFC 2965 §3.3.2
bool TakeVersionedAttributes(const ParameterList& attributes, const Url& url, Cookie& cookie) {
  cookie.version = 1;
  cookie.discard = attributes.Has("Discard");
  cookie.comment_url = attributes.GetValue("CommentURL");
  if (attributes.Has("Port")) {
    for (const ParameterElement& port : ParameterList::Parse(attributes.GetValue("Port"), kTokenList))
      if (const int number = Atoi(port.name); number > 0 && number <= UINT16_MAX)
        cookie.ports.push_back(static_cast<uint16_t>(number));
    if (cookie.ports.empty()) cookie.ports = {url.Port()};
    std::ranges::sort(cookie.ports);
  }
  return cookie.MatchesPort(url.Port()) && cookie.MatchesPath(url.Path());
}

}  // namespace

bool Cookie::MatchesPath(std::string_view request_path) const {
  if (!request_path.starts_with(path)) return false;
  return request_path.size() == path.size() || path.ends_with('/') || request_path[path.size()] == '/';
}

bool Cookie::MatchesPort(uint16_t port) const { return ports.empty() || std::ranges::binary_search(ports, port); }

std::optional<Cookie> ParseCookie(std::string_view text, const Url& url, bool rfc2965) {
  const bool has_control = std::ranges::any_of(text, [](char c) { return CodeUnit(c) < ' ' && c != '\t'; });
  if (has_control || text.size() > kMaxCookieLength || !url.GetServerName()) return {};
  const std::string_view pair = text.substr(0, text.find(';'));
  const size_t equals = pair.find('=');
  Cookie cookie;
  if (equals != pair.npos) cookie.name = TrimAsciiSpace(pair.substr(0, equals));
  cookie.value = TrimAsciiSpace(pair.substr(equals + 1));
  if (cookie.name.starts_with('$') || (cookie.name.empty() && cookie.value.empty())) return {};

  const ParameterList attributes = ParameterList::Parse(text.substr(pair.size()), kSemicolonParameters);
  cookie.path = PathOf(attributes.GetValue("Path"), url.Path());
  cookie.comment = attributes.GetValue("Comment");
  cookie.expires = ExpiryOf(attributes);
  cookie.last_used = CurrentTimeSeconds();
  cookie.secure = attributes.Has("Secure");
  cookie.http_only = attributes.Has("HttpOnly");
  if (cookie.path.size() > kMaxCookieLength || !TakeDomain(attributes.GetValue("Domain"), *url.GetServerName(), cookie))
    return {};
  if (rfc2965 && !TakeVersionedAttributes(attributes, url, cookie)) return {};
  return cookie;
}

}  // namespace torvi
