#include "url/cookies/cookie_manager.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "foundation/time/clock.h"
#include "network/headers/parameter_list.h"
#include "network/names/scheme_table.h"
#include "network/server_name.h"
#include "prefs/collections/network_prefs.h"
#include "url/storage/state_file.h"
#include "url/url.h"

namespace torvi {
namespace {

constexpr size_t kMaxCookiesPerDomain = 60;
constexpr size_t kMaxCookies = 3000;

/// Values of "Enable Cookies"; any other refuses third parties.
constexpr int kNoCookies = 0;
constexpr int kAllCookies = 3;

enum Tag : uint32_t {
  kCookieRecord = 0x03,
  kName = 0x10,
  kValue = 0x11,
  kExpires = 0x12,
  kLastUsed = 0x13,
  kComment = 0x14,
  kCommentUrl = 0x15,
  kDomain = 0x16,
  kPath = 0x17,
  kPort = 0x18,
  kSecure = kFlagTag | 0x19,
  kVersion = 0x1A,
  kHostOnly = kFlagTag | 0x1B,
  kCameWithPassword = kFlagTag | 0x22,
  kCameWithCredentials = kFlagTag | 0x23,
  kHttpOnly = kFlagTag | 0x27,
};

constexpr std::pair<uint32_t, bool Cookie::*> kFlagFields[] = {
    {kSecure, &Cookie::secure},
    {kHostOnly, &Cookie::host_only},
    {kCameWithPassword, &Cookie::came_with_password},
    {kCameWithCredentials, &Cookie::came_with_credentials},
    {kHttpOnly, &Cookie::http_only},
};
constexpr std::pair<uint32_t, NarrowString Cookie::*> kTextFields[] = {
    {kName, &Cookie::name}, {kValue, &Cookie::value},     {kDomain, &Cookie::domain},
    {kPath, &Cookie::path}, {kComment, &Cookie::comment}, {kCommentUrl, &Cookie::comment_url},
};

constexpr uint32_t kFileVersion = 0x00002001;

StateFile File() { return {u"cookies4.dat", Folder::Home, kFileVersion}; }

void WriteCookie(const Cookie& cookie, DataFileRecord& record) {
  for (const auto& [tag, text] : kTextFields)
    if (!(cookie.*text).empty()) record.WriteStringField(tag, cookie.*text);
  for (const auto& [tag, flag] : kFlagFields)
    if (cookie.*flag) record.WriteFlagField(tag);
  for (uint16_t port : cookie.ports) record.WriteIntField(kPort, port);
  record.WriteInt64Field(kExpires, static_cast<uint64_t>(cookie.expires));
  record.WriteInt64Field(kLastUsed, static_cast<uint64_t>(cookie.last_used));
  record.WriteIntField(kVersion, static_cast<uint32_t>(cookie.version));
}

Cookie ReadCookie(const DataFileRecord& record) {
  Cookie cookie;
  for (const auto& [tag, text] : kTextFields) cookie.*text = record.GetStringField(tag);
  for (const auto& [tag, flag] : kFlagFields) cookie.*flag = record.HasField(tag);
  for (const auto& field : record.Children())
    if (field->Tag() == kPort) cookie.ports.push_back(static_cast<uint16_t>(field->ReadPayloadInt()));
  cookie.expires = static_cast<int64_t>(record.GetInt64Field(kExpires));
  cookie.last_used = static_cast<int64_t>(record.GetInt64Field(kLastUsed));
  cookie.version = static_cast<int>(record.GetIntField(kVersion));
  return cookie;
}

bool AreCookiesAllowed(const Url& url, CookieAccess access) {
  if (!url.GetServerName() || (!IsHttpScheme(url.GetScheme()) && url.GetScheme() != SchemeType::File)) return false;
  const int mode = NetworkPrefs::Get().Integer(NetworkPref::EnableCookies, url.UniHostName());
  return mode != kNoCookies && (mode == kAllCookies || !access.third_party);
}

/// Local files share their cookies with each other, but not with a server on this device.
constexpr std::string_view kFileDomain = "(local files)";

/// The cookies of one Set-Cookie2 header, which are separated by commas outside quotes.
std::vector<std::string_view> SplitCookieList(std::string_view text) {
  std::vector<std::string_view> cookies;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '"') quoted = !quoted;
    if (i < text.size() && (quoted || text[i] != ',')) continue;
    cookies.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return cookies;
}

}  // namespace

void CookieManager::EnsureLoaded() {
  if (loaded_) return;
  domains_.clear();
  for (const auto& record : File().Read()) {
    if (record->Tag() != kCookieRecord) continue;
    Cookie cookie = ReadCookie(*record);
    if (!cookie.HasExpired(CurrentTimeSeconds())) domains_[cookie.domain].push_back(std::move(cookie));
  }
  loaded_ = true;
}

void CookieManager::HandleSetCookieHeaders(const Url& url, const ParameterList& headers, CookieAccess access) {
  for (const ParameterElement& header : headers)
    if (EqualsIgnoreCase(header.name, "Set-Cookie")) SetCookie(url, *header.value, access);
  for (const ParameterElement& header : headers)
    if (EqualsIgnoreCase(header.name, "Set-Cookie2"))
      for (std::string_view text : SplitCookieList(*header.value)) SetCookie(url, text, access, true);
}

void CookieManager::SetCookie(const Url& url, std::string_view text, CookieAccess access, bool rfc2965) {
  std::optional<Cookie> cookie = AreCookiesAllowed(url, access) ? ParseCookie(text, url, rfc2965) : std::nullopt;
  if (!cookie || (cookie->http_only && access.by_script)) return;
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  if (url.GetScheme() == SchemeType::File) cookie->domain = kFileDomain;
  if (prefs.Boolean(NetworkPref::AcceptCookiesSessionOnly, url.UniHostName())) cookie->discard = true;
  if (prefs.Boolean(NetworkPref::TrackPasswordCookieUsage)) {
    cookie->came_with_password = url.HasMark(UrlMark::HasPassword);
    cookie->came_with_credentials = url.HasMark(UrlMark::SentCredentials);
  }
  Store(std::move(*cookie), access);
}

void CookieManager::Store(Cookie cookie, CookieAccess access) {
  EnsureLoaded();
  std::vector<Cookie>& domain = domains_[cookie.domain];
  const auto old = std::ranges::find_if(
      domain, [&](const Cookie& other) { return other.name == cookie.name && other.path == cookie.path; });
  if (old != domain.end() && old->http_only && access.by_script) return;
  changed_ = changed_ || cookie.IsPersistent() || (old != domain.end() && old->IsPersistent());
  if (old == domain.end())
    domain.push_back(std::move(cookie));
  else
    *old = std::move(cookie);
  EnforceLimits(domain);
}

void CookieManager::EnforceLimits(std::vector<Cookie>& domain) {
  const int64_t now = CurrentTimeSeconds();
  std::erase_if(domain, [now](const Cookie& cookie) { return cookie.HasExpired(now); });
  if (domain.size() > kMaxCookiesPerDomain) domain.erase(std::ranges::min_element(domain, {}, &Cookie::last_used));
  const std::vector<const Cookie*> all = Collect();
  if (all.size() <= kMaxCookies) return;
  const Cookie* oldest = *std::ranges::min_element(all, {}, &Cookie::last_used);
  std::vector<Cookie>& home = domains_[oldest->domain];
  home.erase(home.begin() + (oldest - home.data()));
}

CookieHeader CookieManager::GetCookieHeader(const Url& url, CookieAccess access) {
  if (!AreCookiesAllowed(url, access)) return {};
  EnsureLoaded();
  const int64_t now = CurrentTimeSeconds();
  const std::string_view host = url.GetScheme() == SchemeType::File ? kFileDomain : url.HostName();
  std::vector<Cookie*> matching;
  for (size_t start = 0, dot = 0; dot != host.npos; dot = host.find('.', start), start = dot + 1) {
    const auto domain = domains_.find(host.substr(start));
    if (domain == domains_.end()) continue;
    for (Cookie& cookie : domain->second) {
      if (cookie.HasExpired(now) || (cookie.host_only && start > 0) || (cookie.http_only && access.by_script)) continue;
      if (cookie.secure && url.GetScheme() != SchemeType::Https) continue;
      if (cookie.MatchesPath(url.Path()) && cookie.MatchesPort(url.Port())) matching.push_back(&cookie);
    }
  }
  std::ranges::stable_sort(matching, std::greater(), [](const Cookie* cookie) { return cookie->path.size(); });
  CookieHeader header{.version = matching.empty() ? 0 : matching.front()->version};
  for (Cookie* cookie : matching) {
    cookie->last_used = now;
    if (!header.text.empty()) header.text += "; ";
    header.text += cookie->name.empty() ? cookie->value : cookie->name + '=' + cookie->value;
    header.version = std::max(header.version, cookie->version);
    header.came_with_password |= cookie->came_with_password;
    header.came_with_credentials |= cookie->came_with_credentials;
  }
  return header;
}

std::vector<const Cookie*> CookieManager::Collect() {
  EnsureLoaded();
  const int64_t now = CurrentTimeSeconds();
  std::vector<const Cookie*> all;
  for (const auto& [name, cookies] : domains_)
    for (const Cookie& cookie : cookies)
      if (!cookie.HasExpired(now)) all.push_back(&cookie);
  return all;
}

void CookieManager::RemoveIf(const std::function<bool(const Cookie&)>& matches) {
  EnsureLoaded();
  for (auto& [name, cookies] : domains_) changed_ |= std::erase_if(cookies, matches) > 0;
  std::erase_if(domains_, [](const auto& domain) { return domain.second.empty(); });
}

Status CookieManager::Clear() {
  domains_.clear();
  loaded_ = changed_ = true;
  const Status status = SaveIfChanged();
  File().DeleteBackup();
  return status;
}

Status CookieManager::SaveIfChanged() {
  if (!changed_) return STATUS_OK;
  RETURN_IF_ERROR(File().Write([this](const StateFile::RecordWriter& write) {
    for (const Cookie* cookie : Collect())
      if (cookie->IsPersistent())
        write(kCookieRecord, [cookie](DataFileRecord& record) { WriteCookie(*cookie, record); });
  }));
  changed_ = false;
  return STATUS_OK;
}

}  // namespace torvi
