#include "url/names/typed_address.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "foundation/strings/string_utilities.h"
#include "network/names/idna.h"
#include "network/names/scheme_table.h"
#include "network/names/url_escape.h"
#include "prefs/collections/network_prefs.h"
#include "url/names/url_name.h"
#include "url/search_engine_manager.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// "localhost:8080/a" and "user:secret@host" only look as if they began with a scheme.
bool HasScheme(std::string_view text) {
  const NarrowString scheme = ToLowerAscii(UrlName::SchemeOf(text));
  if (scheme.empty()) return false;
  if (FindBuiltInScheme(scheme) || scheme == "sms" || scheme == "smsto" || scheme == "mmsto") return true;
  const std::string_view rest = text.substr(scheme.size() + 1, text.find_first_of("/?#") - scheme.size() - 1);
  const bool is_port = !rest.empty() && rest.size() <= 5 && std::ranges::all_of(rest, IsAsciiDigit);
  return !is_port && rest.find('@') == rest.npos;
}

}  // namespace

WideString FileUrlText(WideView device_path) {
  NarrowString path = PercentEncode(ToUtf8(device_path), "%#?");
  std::ranges::replace(path, '\\', '/');
  return FromLatin1((path.starts_with('/') ? "file://localhost" : "file://localhost/") + path);
}

std::optional<WideString> ResolveUserTypedAddress(WideView typed) {
  typed = StripSpace(typed);
  if (typed.empty()) return {};
  if (typed[0] == u'\\' || typed[0] == u'/') return FileUrlText(typed);
  if (HasScheme(ToUtf8(typed))) return WideString(typed);
  return Concat(StartsWithIgnoreCase(typed, "ftp.") ? u"ftp://" : u"http://", typed);
}

WideString HostNameExpansion::Begin(WideView address) {
  candidates_.clear();
  const Url url = UrlApi::GetUrl(address);
  const std::string_view word = url.HostName();
  if (url.GetScheme() != SchemeType::Http || !url.UserName().empty() || word.find_first_of(".:") != word.npos ||
      word == "localhost")
    return WideString(address);
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  const NarrowString rest = url.Name().substr(std::string_view("http://").size() + word.size());
  if (prefs.Boolean(NetworkPref::CheckLocalHostName)) candidates_.push_back(url.Name());
  if (prefs.Boolean(NetworkPref::EnableHostNameExpansion))
    for (WideView prefix : UniStrTok(prefs.String(NetworkStringPref::HostNameExpansionPrefix), u", "))
      for (WideView ending : UniStrTok(prefs.String(NetworkStringPref::HostNameExpansionPostfix), u", "))
        candidates_.push_back(Format("http://%s.%s.%s%s", prefix, word, ending, rest));
  if (prefs.Boolean(NetworkPref::EnableHostNameWebLookup)) {
    const SearchEngine lookup{.address = prefs.String(NetworkStringPref::HostNameWebLookupAddress)};
    if (const auto search = lookup.MakeSearchAddress(IdnaToUnicode(word))) candidates_.push_back(ToUtf8(*search));
  }
  return candidates_.empty() || candidates_.front() == url.Name() ? WideString(address) : FromUtf8(candidates_.front());
}

Url HostNameExpansion::NextCandidate(const Url& failed) {
  if (candidates_.empty() || UrlApi::GetUrlNarrow(candidates_.front()) != failed) return {};
  candidates_.pop_front();
  return candidates_.empty() ? Url() : UrlApi::GetUrlNarrow(candidates_.front());
}

WideString UrlPrefsServices::HostToUnicode(WideView host) const {
  return FindIgnoreCase(host, "xn--") == host.npos ? WideString(host) : IdnaToUnicode(ToLatin1(host));
}

}  // namespace torvi
