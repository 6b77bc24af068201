/*
 * Gathers the version switches, suites and buffer size that a secure connection starts with, and
 * creates the connection from them. The suite lists hold pointers to table entries, so filtering
 * and reordering move pointers and leave the suites alone. Current fills the options from the
 * preferences and then applies the user's selection when there is one. SslConnectionCreate takes
 * such a snapshot for each connection.
 */
#include "security/connection/ssl_options.h"

#include <algorithm>

#include "prefs/collections/network_prefs.h"
#include "security/connection/ssl_connection.h"
#include "security/crypto/crypto_library.h"
#include "security/stores/security_options.h"

namespace torvi {
size_t SslNetworkBufferSize() {
  constexpr size_t kSmallest = 4096, kLargest = 32768;
  // The mask works before the range checks: a setting of 70 leaves 6 and gives 6144 bytes, 64
  // leaves 0 and gives 4096, and 40 is capped at 32768. A setting of 1 gives 1024, as kSmallest
  // applies only to zero.
  const size_t kilobytes = static_cast<size_t>(NetworkPrefs::Get().Integer(NetworkPref::NetworkBufferSize)) & 0x3F;
  if (kilobytes == 0) return kSmallest;
  return kilobytes > 32 ? kLargest : kilobytes * 1024;
}

SslOptions SslOptions::Current() {
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  SslOptions options{.ssl2 = prefs.Boolean(NetworkPref::EnableSslV2),
                     .ssl3 = prefs.Boolean(NetworkPref::EnableSslV3),
                     .tls10 = prefs.Boolean(NetworkPref::EnableTlsV10),
                     .tls11 = prefs.Boolean(NetworkPref::EnableTlsV11),
                     .suites = DefaultOfferedSuites(),
                     .ssl2_suites = DefaultSsl2Suites(),
                     .buffer_size = SslNetworkBufferSize()};
  // The user's selection, which may hold weaker suites than the default, decides among all that are spoken.
  if (const SecurityOptions* stored = SecurityOptions::TryGet()) {
    // Starts again from the wider list, since erasing from the default one could not bring back a
    // weaker suite that the user selected. The SSL 2.0 list needs no such step, as its default
    // already holds every SSL 2.0 entry of the table.
    options.suites = SpokenSuites();
    std::erase_if(options.suites,
                  [stored](const SslCipherSuite* suite) { return !stored->IsSuiteSelected(suite->id); });
    std::erase_if(options.ssl2_suites,
                  [stored](const SslCipherSuite* suite) { return !stored->IsSsl2KindSelected(suite->ssl2_kind); });
  }
  return options;
}

bool SslOptions::IsEnabled(ProtocolVersion version) const {
  if (version == kSsl20) return ssl2;
  if (version == kSsl30) return ssl3;
  if (version == kTls10) return tls10;
  if (version == kTls11) return tls11;
  return false;
}

std::optional<ProtocolVersion> SslOptions::Highest() const {
  for (ProtocolVersion version : {kTls11, kTls10, kSsl30, kSsl20})
    if (IsEnabled(version)) return version;
  return std::nullopt;
}

std::vector<const SslCipherSuite*> SpokenSuites() {
  std::vector<const SslCipherSuite*> suites;
  const auto all = AllCipherSuites();
  // The table is walked backwards, so an entry's place in it decides how early its suite is
  // offered.
  for (auto suite = all.rbegin(); suite != all.rend(); ++suite)
    if (!suite->IsSsl2() && suite->key_exchange != KeyExchangeKind::AnonymousDiffieHellman) suites.push_back(&*suite);
  return suites;
}

std::vector<const SslCipherSuite*> DefaultOfferedSuites() {
  std::vector<const SslCipherSuite*> suites = SpokenSuites();
  std::erase_if(suites, [](const SslCipherSuite* suite) { return !IsStrongSuite(*suite); });
  return suites;
}

std::vector<const SslCipherSuite*> DefaultSsl2Suites() {
  std::vector<const SslCipherSuite*> suites;
  const auto all = AllCipherSuites();
  for (auto suite = all.rbegin(); suite != all.rend(); ++suite)
    if (suite->IsSsl2()) suites.push_back(&*suite);
  return suites;
}

std::vector<const SslCipherSuite*> StrongSuitesOnly(std::span<const SslCipherSuite* const> enabled) {
  std::vector<const SslCipherSuite*> strong;
  for (const SslCipherSuite* suite : enabled)
    if (IsStrongSuite(*suite)) strong.push_back(suite);
  // The partition has to be stable to keep the order of preference within each group: RSA-a,
  // DHE-b, RSA-c, DHE-d becomes DHE-b, DHE-d, RSA-a, RSA-c.
  std::ranges::stable_partition(strong, [](const SslCipherSuite* suite) {
    return suite->key_exchange == KeyExchangeKind::EphemeralDiffieHellman;
  });
  return strong;
}

CommPtr<> SslConnectionCreate(ServerName& server, uint16_t port) {
  // The library's providers are loaded at the first secure link, so that a browser that makes none never pays for
  // them. Without them there are no secure links, and HTTPS fails as unavailable.
  if (!EnsureCryptoLibrary()) return nullptr;
  SslOptions options = SslOptions::Current();
  // A selection that leaves no SSL 3.0/TLS suite gives null even when SSL 2.0 is on, because the
  // SSL 2.0 kinds are not counted here.
  if (!options.Highest() || options.suites.empty()) return nullptr;
  return MakeComm<SslConnection>(server, port, std::move(options));
}

}  // namespace torvi
