/*
 * Decides from the network preferences whether a URL is fetched through a proxy. FindProxyFor
 * takes the server text for the URL's scheme, gives up if the bypass rules match the host, and
 * parses what remains into a server and a port. Nothing is kept between calls, so a changed
 * preference counts from the next call.
 */
#include "url/proxy_settings.h"

#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"
#include "platform/registry/registry.h"
#include "prefs/collections/network_prefs.h"
#include "url/names/url_name.h"
#include "url/url.h"
#include "url/url_api.h"

namespace torvi {
namespace {

std::optional<WideView> ProxyText(const Url& url) {
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  const WideView host = url.UniHostName();
  switch (url.GetScheme()) {
    case SchemeType::Http:
      return prefs.GetServerIfEnabled(host, NetworkPref::UseHttpProxy, NetworkStringPref::HttpProxyServer);
    case SchemeType::Https:
      return prefs.GetServerIfEnabled(host, NetworkPref::UseHttpsProxy, NetworkStringPref::HttpsProxyServer);
    case SchemeType::Ftp:
      return prefs.GetServerIfEnabled(host, NetworkPref::UseFtpProxy, NetworkStringPref::FtpProxyServer);
    default: return {};
  }
}

bool BypassesProxy(const Url& url) {
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  const WideView host = url.UniHostName();
  // A host such as "intranet" is local; "example.com" is not, nor is an IPv6 address, because of
  // its colons.
  const bool is_local_name = host.find_first_of(u".:") == host.npos;
  if (is_local_name && !prefs.Boolean(NetworkPref::UseProxyOnLocalNamesCheck)) return true;
  if (!prefs.Boolean(NetworkPref::NoProxyServersCheck)) return false;
  const WideString host_and_port = Concat(host, u':', ToWideString(url.Port()));
  // A pattern may name a port: "example.com:8080" exempts that port alone, while "example.com"
  // matches the bare host and so exempts all its ports.
  for (WideView pattern : UniStrTok(prefs.String(NetworkStringPref::NoProxyServers), u",")) {
    if (UniStrWildcardMatch(host, pattern, true) || UniStrWildcardMatch(host_and_port, pattern, true)) return true;
    if (pattern.starts_with(u'.') && EndsWithIgnoreCase(host, pattern)) return true;
  }
  return false;
}

/// For a proxy that is named without a port.
uint16_t DefaultProxyPort() {
  constexpr uint16_t kUsualPort = 80;
  const auto port = platform::RegistryKey(platform::RegistryHive::LocalMachine, "Software\\Torvi\\Proxy")
                        .ReadDword("ProxyServerPort");
  // The range is checked before the cast: 70000 would otherwise wrap to 4464. A missing value, 0
  // or anything above 65535 gives 80.
  return port && *port > 0 && *port <= UINT16_MAX ? static_cast<uint16_t>(*port) : kUsualPort;
}

}  // namespace

std::optional<Endpoint> FindProxyFor(const Url& url) {
  const std::optional<WideView> text = ProxyText(url);
  if (!text || text->empty() || BypassesProxy(url)) return {};
  // The preference holds a bare server, so a scheme is put before it to let the URL parser split
  // host from port.
  const std::optional<UrlName> name = UrlName::Resolve("proxy://" + ToUtf8(*text), nullptr);
  ServerName* server = name ? UrlApi::GetServerNameNarrow(name->Host(), true) : nullptr;
  if (!server) return {};
  return Endpoint{server, name->ExplicitPort() ? name->ExplicitPort() : DefaultProxyPort()};
}

}  // namespace torvi
