#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "security/crypto/cipher.h"
#include "security/crypto/digest.h"

namespace torvi {

enum class KeyExchangeKind : uint8_t {
  Rsa = 1,
  RsaExport = 2,
  Ssl2Rsa = 3,
  DiffieHellman = 4,
  EphemeralDiffieHellman = 5,
  AnonymousDiffieHellman = 6,
};
enum class SignatureKind : uint8_t { None = 0, Rsa = 1, Dss = 2 };
/// Stored as these numbers in the options file.
enum class ExportClass : uint16_t { None = 0, Export40 = 0x200, Export56 = 0x400 };
enum class SuiteLevel : uint8_t { Low = 1, High = 3 };
/// Low-grade suites are reported as such with the connection's security level.
enum class SuiteGrade : uint8_t { Full = 0, Low = 1 };

/// The id of every SSL 2.0 kind, which has no SSL 3.0 id of its own.
constexpr uint16_t kSsl2SuiteId = 0xFFFF;

/// One row of the built-in suite table.
struct SslCipherSuite {
  /// kSsl2SuiteId for an SSL 2.0 kind.
  uint16_t id;
  /// The 3-byte SSL 2.0 form: 0x00 and the 2-byte id for an SSL 3.0/TLS suite.
  uint32_t ssl2_kind;
  CipherId cipher;
  HashAlgorithm mac;
  KeyExchangeKind key_exchange;
  SignatureKind signature;
  uint16_t key_bytes;
  ExportClass export_class;
  uint16_t export_key_bytes;
  SuiteLevel level;
  SuiteGrade grade;
  std::string_view description;
  std::string_view key_exchange_name;
  std::string_view cipher_name;
  std::string_view mac_name;

  bool IsSsl2() const { return id == kSsl2SuiteId; }
  /// Only anonymous Diffie-Hellman leaves the server unproven.
  bool IsAuthenticated() const { return key_exchange != KeyExchangeKind::AnonymousDiffieHellman; }
  bool IsLowGrade() const { return grade == SuiteGrade::Low; }
  bool IsExport() const { return export_class != ExportClass::None; }
  /// The bytes of key that the export rules let through, else the whole key.
  uint16_t EffectiveKeyBytes() const {
    return IsExport() && export_key_bytes < key_bytes ? export_key_bytes : key_bytes;
  }
};

/// A suite of more than this many bytes of effective key is strong (128 bits and up); at most this many, weak.
constexpr uint16_t kStrongKeyBytes = 15;

/// More than `above` bytes of effective key, with a server that proves who it is.
bool IsStrongSuite(const SslCipherSuite& suite, uint16_t above = kStrongKeyBytes);

/// In table order: the order in which the options list them.
std::span<const SslCipherSuite> AllCipherSuites();
const SslCipherSuite* FindSuiteById(uint16_t id);
const SslCipherSuite* FindSuiteByKind(uint32_t ssl2_kind);

}  // namespace torvi
