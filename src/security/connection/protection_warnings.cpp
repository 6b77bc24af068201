/*
 * Grades a negotiated suite by its protocol version and key length, then turns the grade into the
 * warnings to show the user.
 */
#include "security/connection/protection_warnings.h"

namespace torvi {

SuiteProtection ProtectionOf(const SslCipherSuite& suite, ProtocolVersion version, int key_bits, int minimum) {
  SuiteProtection protection{.level = suite.level == SuiteLevel::High ? SecurityLevel::High : SecurityLevel::Low};
  // A known key below `weak_below` forces Low; one below `reduced_below` only takes High down to
  // Medium. With `minimum` 2 the bounds are 900 and 1100, so a 1024-bit key on a High suite gives
  // Medium.
  const int weak_below = minimum < 3 ? 900 : minimum * 100 + 600;
  const int reduced_below = minimum == 0 ? 1000 : minimum == 1 ? 1020 : minimum * 100 + 900;
  if (key_bits > 0 && key_bits < weak_below) {
    protection.weak_key = true;
    protection.level = SecurityLevel::Low;
  } else if (key_bits > 0 && key_bits < reduced_below && protection.level == SecurityLevel::High) {
    protection.level = SecurityLevel::Medium;
  }
  if (version.major < 3) protection.level = SecurityLevel::Low;
  return protection;
}

ProtectionWarnings WarningsOf(const SslCipherSuite& suite, SecurityLevel level, bool reduced_security) {
  const bool weak = level <= SecurityLevel::Low;
  // Takes the place of `weak`, so one weakness raises one warning; a High suite weakened by its
  // key never counts as chosen.
  const bool by_choice = weak && suite.level < SuiteLevel::High && reduced_security;
  return {.anonymous = suite.key_exchange == KeyExchangeKind::AnonymousDiffieHellman,
          .no_encryption = suite.key_bytes == 0,
          .weak = weak && !by_choice,
          .weak_by_choice = by_choice};
}

}  // namespace torvi
