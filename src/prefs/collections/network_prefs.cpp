/*
 * Works out network defaults that depend on the device and the user, and brings typed proxy and
 * list values into one form. ReadAllPrefs lets the table base read the preferences, then sets
 * defaults for languages, host-name endings, charsets and proxies. It also listens to the display
 * preferences, so that a new fallback encoding rebuilds the charset header. CheckStringPref
 * applies the same proxy clean-up to preference text that ReadSystemProxySettings applies to the
 * device's exceptions.
 */
#include "prefs/collections/network_prefs.h"

#include <algorithm>
#include <utility>

#include "foundation/services/system_info.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"
#include "foundation/unicode/character_class.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/user_agent.h"

namespace torvi {
namespace {

/// The countries whose usual host-name endings are not just their own code.
constexpr std::pair<WideView, WideView> kCountryEndings[] = {
    {u"ar", u"com.ar,com,gov.ar,ar,"},
    {u"au", u"com.au,com,gov.au,edu.au,net.au,org.au,au,"},
    {u"bd", u"com.bd,"},
    {u"br", u"com.br,org.br,br,com,edu.br,"},
    {u"ca", u"ca,qc.ca,"},
    {u"cn", u"cn,com.cn,edu.cn,com,org.cn,gov.cn,net.cn,"},
    {u"co", u"com.co,"},
    {u"eg", u"com.eg,com,gov.eg,org.eg,eg,"},
    {u"gb", u"co.uk,com,org.uk,gov.uk,"},
    {u"uk", u"co.uk,com,org.uk,gov.uk,"},
    {u"id", u"co.id,id,go.id,or.id,"},
    {u"il", u"co.il,gov.il,org.il,ac.il,com,il,"},
    {u"in", u"co.in,com,gov.in,org.in,in,"},
    {u"jp", u"co.jp,jp,or.jp,ne.jp,"},
    {u"kr", u"co.kr,go.kr,or.kr,"},
    {u"me", u"cg.yu,"},
    {u"mx", u"com.mx,com,mx,"},
    {u"my", u"com.my,com,gov.my,my,"},
    {u"ng", u"com.ng,"},
    {u"nz", u"co.nz,com,org.nz,govt.nz,nz,"},
    {u"pe", u"com.pe,"},
    {u"ph", u"com.ph,com,gov.ph,ph,"},
    {u"pk", u"com.pk,"},
    {u"pl", u"pl,com.pl,com,net.pl,edu.pl,org.pl,"},
    {u"pt", u"pt,com.pt,web.pt,com,gov.pt,"},
    {u"rs", u"co.yu,"},
    {u"sa", u"com.sa,"},
    {u"sg", u"com.sg,"},
    {u"th", u"co.th,com,go.th,or.th,ac.th,"},
    {u"tr", u"com.tr,net.tr,gen.tr,org.tr,biz.tr,web.tr,"},
    {u"tw", u"com.tw,net.tw,edu.tw,org.tw,tw,"},
    {u"ua", u"com.ua,com,ua,"},
    {u"us", u""},
    {u"ve", u"com.ve,com,co.ve,"},
    {u"vn", u"com.vn,com,vn,"},
    {u"za", u"co.za,com,gov.za,"},
};

/// Leaves "host:port" of " http://host:port/ ".
WideString NormalizeProxyServer(WideView text) {
  if (const size_t scheme_end = text.rfind(u":/"); scheme_end != text.npos)
    text.remove_prefix(std::min(text.find_first_not_of(u":/", scheme_end), text.size()));
  WideString server(text);
  std::erase_if(server, [](char16_t c) { return c == u'/' || UniIsSpace(c); });
  return server;
}

WideString NormalizeNoProxyList(WideView text) {
  WideString list;
  for (const WideView piece : UniStrTok(text, u" \n\t,;")) {
    const WideString server = NormalizeProxyServer(piece);
    if (!list.empty() && !server.empty()) list += u',';
    list += server;
  }
  return list;
}

}  // namespace

WideString AcceptLanguageFor(WideView user_languages) {
  WideString tags(user_languages);
  std::ranges::replace(tags, u'_', u'-');
  std::vector<WideView> languages = UniStrTok(tags, u",");
  // Only a plain "en" counts, so "en_US" becomes "en-US,en;q=0.9". The added entry also ensures
  // that front() below has something to return when the list is empty.
  if (std::ranges::none_of(languages, [](WideView tag) { return EqualsIgnoreCase(tag, u"en"); }))
    languages.push_back(u"en");

  WideString header(languages.front());
  // The first language carries no weight, which means 1 in HTTP. The weights fall from 0.9 to 0.1
  // at rank 9, and later ranks stay at 0.1, because 0 would mean "not acceptable".
  for (int rank = 1; rank < std::ssize(languages); ++rank)
    header += Concat(u',', languages[rank], u";q=0.", ToWideString(std::max(10 - rank, 1)));
  return header;
}

WideString HostNameEndingsFor(WideView country) {
  if (country.empty()) return u"com";
  const WideString code = ToLowerAscii(country);
  const auto* known = std::ranges::find(kCountryEndings, code, &std::pair<WideView, WideView>::first);
  // Both branches end in a comma or are empty, which the search and the additions below need. An
  // unlisted "DE" starts as "de," and ends as "de,com,net,org".
  WideString endings = known == std::end(kCountryEndings) ? code + u',' : WideString(known->second);
  // The comma in the search text keeps "com.bd," from passing for "com". "us" starts empty and
  // becomes "com,net,org".
  if (endings.find(u"com,") == endings.npos) endings += u"com,";
  return endings + u"net,org";
}

void NetworkPrefs::ReadAllPrefs(const PrefsInitInfo& info) {
  TablePrefs::ReadAllPrefs(info);
  // The identities that hide the browser's name altogether are for single hosts, or for one run.
  int& identity = integers_[Index(NetworkPref::SpoofUserAgentId)].current;
  constexpr auto kOwn = static_cast<int>(UserAgentId::Own);
  // The stored number can be anything, so it is checked as an integer at both ends of the allowed
  // range.
  if (identity < kOwn || identity > static_cast<int>(UserAgentId::IdentifyAsMsie)) identity = kOwn;

  SetDefault(NetworkStringPref::HttpAcceptLanguage, AcceptLanguageFor(info.user_languages));
  SetDefault(NetworkStringPref::HostNameExpansionPostfix, HostNameEndingsFor(SystemInfo::GetCountryCode()));
  BuildAcceptCharset(DisplayPrefs::Get().String(DisplayStringPref::FallbackHtmlEncoding));
  DisplayPrefs::Get().RegisterListener(this);
  ReadSystemProxySettings();
}

// When the switch is on but no server is set, the result is an empty view and not nullopt, so
// callers must tell the two apart.
std::optional<WideView> NetworkPrefs::GetServerIfEnabled(WideView host, NetworkPref enabled,
                                                         NetworkStringPref server) const {
  return Boolean(enabled, host) ? std::optional<WideView>(String(server, host)) : std::nullopt;
}

// Adds a part in days and a part in hours: 10 days and 5 hours are 245 hours, or 882000 seconds.
int NetworkPrefs::GetVisitedLinkExpiry() const {
  return (Integer(NetworkPref::LinkExpiry) * 24 + Integer(NetworkPref::LinkExpiryHours)) * 3600;
}

void NetworkPrefs::ReadSystemProxySettings() {
  const SystemInfo::ConnectionProxy proxy = SystemInfo::GetConnectionProxy();
  // The one proxy reported by the device becomes the default for the three protocols alike.
  for (const auto& [enabled, server] : {std::pair(NetworkPref::UseHttpProxy, NetworkStringPref::HttpProxyServer),
                                        {NetworkPref::UseHttpsProxy, NetworkStringPref::HttpsProxyServer},
                                        {NetworkPref::UseFtpProxy, NetworkStringPref::FtpProxyServer}}) {
    SetDefault(enabled, proxy.enabled);
    SetDefault(server, proxy.server);
  }
  const WideString exceptions = NormalizeNoProxyList(SystemInfo::GetProxyExceptions());
  SetDefault(NetworkStringPref::NoProxyServers, exceptions);
  // The exception list is switched on by default only if something is left in it after the
  // clean-up.
  SetDefault(NetworkPref::NoProxyServersCheck, !exceptions.empty());
}

// The fallback encoding leads the header. "utf-8" gives "utf-8, utf-16, iso-8859-1;q=0.6,
// *;q=0.1", and an empty one gives "iso-8859-1, utf-8, utf-16, *;q=0.1".
void NetworkPrefs::BuildAcceptCharset(WideView fallback_encoding) {
  const WideView first = fallback_encoding.empty() ? u"iso-8859-1" : fallback_encoding;
  WideString header(first);
  for (const WideView item : {u"utf-8", u"utf-16", u"iso-8859-1;q=0.6", u"*;q=0.1"}) {
    // The weight is cut off before comparing, so that "iso-8859-1;q=0.6" is recognised as a repeat
    // of a leading "iso-8859-1".
    if (item.substr(0, item.find(u';')) != first) header += Concat(u", ", item);
  }
  SetDefault(NetworkStringPref::HttpAcceptCharset, header);
}

// Runs for changes of display strings, of which only the fallback encoding matters here.
void NetworkPrefs::StringPrefChanged(PrefId pref, WideView text) {
  if (pref == DisplayStringPref::FallbackHtmlEncoding) BuildAcceptCharset(text);
}

WideString NetworkPrefs::CheckStringPref(int index, WideView text) const {
  switch (static_cast<NetworkStringPref>(index)) {
    case NetworkStringPref::IdnaWhiteList:
      // An empty list stays empty instead of turning into colons.
      if (text.empty()) return {};
      // Adds a colon only at an end that lacks one, so "com:net" becomes ":com:net:" and a second
      // pass changes nothing. Each entry then stands between two colons.
      return Concat(text.starts_with(u':') ? u"" : u":", text, text.ends_with(u':') ? u"" : u":");
    case NetworkStringPref::FtpProxyServer:
    case NetworkStringPref::HttpProxyServer:
    case NetworkStringPref::HttpsProxyServer: return NormalizeProxyServer(text);
    case NetworkStringPref::NoProxyServers: return NormalizeNoProxyList(text);
    default: return WideString(text);
  }
}

}  // namespace torvi
