#pragma once

#include <span>
#include <vector>

#include "network/protocol_comm.h"
#include "security/crypto/cipher_suites.h"
#include "security/protocol/protocol_version.h"

namespace torvi {

class ServerName;

/// The security options a connection starts with: which protocol versions are on, and the suites it offers.
struct SslOptions {
  bool ssl2 = false;
  bool ssl3 = true;
  bool tls10 = true;
  bool tls11 = false;
  /// SSL 3.0/TLS suites in the order of preference.
  std::vector<const SslCipherSuite*> suites;
  /// The SSL 2.0 cipher kinds offered while SSL 2.0 is on.
  std::vector<const SslCipherSuite*> ssl2_suites;
  /// The bytes of a connection's buffer, which bound the records it writes.
  size_t buffer_size = 8192;

  /// From the "Security Prefs" preferences.
  static SslOptions Current();
  bool IsEnabled(ProtocolVersion version) const;
  /// The highest enabled version that this client speaks, or none.
  std::optional<ProtocolVersion> Highest() const;
};

/// The buffer size that the "Network Buffer Size" setting gives, in bytes: its low six bits in kilobytes, 4 KB when
/// they are 0 and 32 KB when they say more.
size_t SslNetworkBufferSize();

/// The SSL 2.0 kinds offered by default, strongest first.
std::vector<const SslCipherSuite*> DefaultSsl2Suites();
/// The SSL 3.0/TLS suites this client can speak, strongest first: all but the anonymous ones.
std::vector<const SslCipherSuite*> SpokenSuites();
/// The suites offered by default: the strong ones, with 16 key bytes or more.
std::vector<const SslCipherSuite*> DefaultOfferedSuites();

/// What a server marked for strong suites only is offered: the strong ones of `enabled`, those with ephemeral
/// Diffie-Hellman first, each group in the order of `enabled`.
std::vector<const SslCipherSuite*> StrongSuitesOnly(std::span<const SslCipherSuite* const> enabled);

/// The secure link between an HTTP connection and its socket; null when no protocol version is enabled.
CommPtr<> SslConnectionCreate(ServerName& server, uint16_t port);

}  // namespace torvi
