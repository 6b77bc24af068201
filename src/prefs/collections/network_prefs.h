#pragma once

#include "prefs/collections/table_prefs.h"

namespace torvi {

enum class NetworkPref {
#define INTEGER_PREF(name, ...) name,
#include "prefs/collections/network_prefs.def"
};

enum class NetworkStringPref {
#define STRING_PREF(name, ...) name,
#include "prefs/collections/network_prefs.def"
};

constexpr PrefsCollectionId CollectionOf(NetworkPref) { return PrefsCollectionId::Network; }
constexpr PrefsCollectionId CollectionOf(NetworkStringPref) { return PrefsCollectionId::Network; }

/// Caching, connections, proxies, request headers, cookies and secure protocols.
class NetworkPrefs final : public TablePrefs<NetworkPrefs, NetworkPref, NetworkStringPref>, public PrefsListener {
 public:
  using TablePrefs::TablePrefs;

  void ReadAllPrefs(const PrefsInitInfo& info) override;

  /// The proxy server for `host`, or nothing when its switch is off.
  std::optional<WideView> GetServerIfEnabled(WideView host, NetworkPref enabled, NetworkStringPref server) const;
  /// How long a link counts as visited, in seconds.
  int GetVisitedLinkExpiry() const;
  /// Takes the device's proxy exceptions as defaults; its connections name no proxy. Listeners are not told.
  void ReadSystemProxySettings();
  /// Derives the default of "HTTP Accept Charset" from the fallback encoding.
  void BuildAcceptCharset(WideView fallback_encoding);

  void StringPrefChanged(PrefId pref, WideView text) override;

 private:
  WideString CheckStringPref(int index, WideView text) const override;
};

/// "de_DE,fr" gives "de-DE,fr;q=0.9,en;q=0.8".
WideString AcceptLanguageFor(WideView user_languages);
/// The endings tried on a bare host name for a user in `country`.
WideString HostNameEndingsFor(WideView country);

}  // namespace torvi
