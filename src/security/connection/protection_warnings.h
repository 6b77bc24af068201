#pragma once

#include "network/url_types.h"
#include "security/crypto/cipher_suites.h"
#include "security/protocol/protocol_version.h"

namespace torvi {

/// How well a negotiated suite protects the connection, before anything the user decides about its certificate.
struct SuiteProtection {
  SecurityLevel level = SecurityLevel::Unknown;
  /// The key that guards the secret is too short for the level the suite promises.
  bool weak_key = false;
};

/// The suite's own level, lowered by a short key (`key_bits`, 0 when unknown) against the "Minimum Security Level"
/// preference `minimum`; SSL 2.0 is weak whatever its cipher.
SuiteProtection ProtectionOf(const SslCipherSuite& suite, ProtocolVersion version, int key_bits, int minimum);

/// What the negotiated suite leaves the user to be warned about, beside the certificate's own problems.
struct ProtectionWarnings {
  /// Nothing proves who the server is: the key exchange is anonymous.
  bool anonymous = false;
  bool no_encryption = false;
  /// The protection is weak (level 1 or less).
  bool weak = false;
  /// Weak, on a suite the user's own choice of suites let through: shown in place of `weak`.
  bool weak_by_choice = false;

  bool Any() const { return anonymous || no_encryption || weak || weak_by_choice; }
};

/// `reduced_security` says that the user's options leave out strong suites or versions.
ProtectionWarnings WarningsOf(const SslCipherSuite& suite, SecurityLevel level, bool reduced_security);

}  // namespace torvi
