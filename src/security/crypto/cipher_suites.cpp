/*
 * Holds the built-in table of cipher suites, fixed at compile time, and looks rows up by SSL
 * 3.0/TLS id or by SSL 2.0 kind. Two builders fill the rows, Suite for SSL 3.0/TLS and Ssl2 for
 * SSL 2.0, and differ in how they set the two identifiers. The lookups return pointers into the
 * table and AllCipherSuites a view of it, so callers own nothing and the results stay valid for
 * the life of the program.
 */
#include "security/crypto/cipher_suites.h"

#include <algorithm>
#include <array>

namespace torvi {
namespace {

using enum CipherId;
using enum KeyExchangeKind;
constexpr auto Md5 = HashAlgorithm::Md5;
constexpr auto Sha = HashAlgorithm::Sha1;
// The signature kinds get names of their own because `None` and `Rsa` already come from CipherId
// and KeyExchangeKind above.
constexpr auto NoSig = SignatureKind::None;
constexpr auto RsaSig = SignatureKind::Rsa;
constexpr auto DssSig = SignatureKind::Dss;
constexpr auto NoExport = ExportClass::None;
// The class alone does not limit the key: EffectiveKeyBytes takes the export bytes only when they
// are fewer than the key bytes. Suite 0x0003 has 16 and 5, which gives 5; 0x0001 has 0 and 0,
// which gives 0.
constexpr auto E40 = ExportClass::Export40;
// Suite 0x0064 is cut from 16 bytes to 7, while 0x0062 keeps its 8, as its export length is also
// 8.
constexpr auto E56 = ExportClass::Export56;
constexpr auto Low = SuiteLevel::Low;
constexpr auto High = SuiteLevel::High;
// Grade is separate from level: in the SSL 3.0/TLS rows low goes with low and high with full, but
// a 128 bit SSL 2.0 kind has the low level and the full grade.
constexpr auto LowGrade = SuiteGrade::Low;
constexpr auto FullGrade = SuiteGrade::Full;

// `key_bytes` is the length of key the cipher takes, not its strength: the 56 bit DES rows give 8
// and the 168 bit 3-DES rows 24. `key_bytes` and `export_bytes` have the same type, so swapping
// them in a row still compiles but changes EffectiveKeyBytes.
constexpr SslCipherSuite Suite(uint16_t id, CipherId cipher, HashAlgorithm mac, KeyExchangeKind exchange,
                               SignatureKind signature, uint16_t key_bytes, ExportClass export_class,
                               uint16_t export_bytes, SuiteLevel level, SuiteGrade grade, std::string_view description,
                               std::string_view exchange_name, std::string_view cipher_name,
                               std::string_view mac_name) {
  // The values fill the struct by position and must follow its field order. `id` appears twice
  // because the second one widens into the SSL 2.0 form: 0x002F becomes 0x00002F.
  return {id,           id,    cipher, mac,         exchange,      signature,   key_bytes, export_class,
          export_bytes, level, grade,  description, exchange_name, cipher_name, mac_name};
}

// The export kinds share the Ssl2Rsa exchange with the others, so `export_class`, not the key
// exchange, tells them apart.
constexpr SslCipherSuite Ssl2(uint32_t kind, CipherId cipher, uint16_t key_bytes, ExportClass export_class,
                              uint16_t export_bytes, SuiteGrade grade, std::string_view description,
                              std::string_view exchange_name, std::string_view cipher_name) {
  return {kSsl2SuiteId, kind, cipher, Md5,         Ssl2Rsa,       NoSig,       key_bytes, export_class,
          export_bytes, Low,  grade,  description, exchange_name, cipher_name, "MD5"};
}

// clang-format off
constexpr std::array kSuites = {
    Suite(0x0001, None, Md5, Rsa, NoSig, 0, E40, 0, Low, LowGrade, "0 bit Authentication Only (RSA/MD5)", "RSA", "No encryption", "MD5"),
    Suite(0x0002, None, Sha, Rsa, NoSig, 0, E40, 0, Low, LowGrade, "0 bit Authentication Only (RSA/SHA)", "RSA", "No encryption", "SHA"),
    Suite(0x0017, Rc4, Md5, AnonymousDiffieHellman, NoSig, 16, E40, 5, Low, LowGrade, "40 bit ARC4 (Anonym DH/MD5)", "DH_Anon", "ARC4_40", "MD5"),
    Suite(0x0019, DesCbc, Sha, AnonymousDiffieHellman, NoSig, 8, E40, 5, Low, LowGrade, "40 bit DES (Anonym DH/SHA)", "DH_Anon", "DES_CBC_40", "SHA"),
    Suite(0x001A, DesCbc, Sha, AnonymousDiffieHellman, NoSig, 8, NoExport, 0, Low, LowGrade, "56 bit DES (Anonym DH/SHA)", "DH_Anon", "DES_CBC", "SHA"),
    Suite(0x001B, DesEde3Cbc, Sha, AnonymousDiffieHellman, NoSig, 24, NoExport, 0, Low, LowGrade, "168 bit 3-DES (Anonym DH/SHA)", "DH_Anon", "3DES_EDE_CBC", "SHA"),
    Suite(0x0018, Rc4, Md5, AnonymousDiffieHellman, NoSig, 16, NoExport, 0, Low, LowGrade, "128 bit ARC4 (Anonym DH/MD5)", "DH_Anon", "ARC4_128", "MD5"),
    Suite(0x0006, Rc2Cbc, Md5, RsaExport, NoSig, 16, E40, 5, Low, LowGrade, "40 bit ARC2 (RSA/MD5)", "RSA_EXPORT", "ARC2_CBC_40", "MD5"),
    Suite(0x0003, Rc4, Md5, RsaExport, NoSig, 16, E40, 5, Low, LowGrade, "40 bit ARC4 (RSA/MD5)", "RSA_EXPORT", "ARC4_40", "MD5"),
    Suite(0x0008, DesCbc, Sha, RsaExport, NoSig, 8, E40, 5, Low, LowGrade, "40 bit DES (RSA/SHA)", "RSA_EXPORT", "DES40_CBC", "SHA"),
    Suite(0x000E, DesCbc, Sha, DiffieHellman, RsaSig, 8, E40, 5, Low, LowGrade, "40 bit DES (DH_RSA/SHA)", "DH_RSA", "DES_CBC_40", "SHA"),
    Suite(0x0014, DesCbc, Sha, EphemeralDiffieHellman, RsaSig, 8, E40, 5, Low, LowGrade, "40 bit DES (DHE_RSA/SHA)", "DHE_RSA", "DES_CBC_40", "SHA"),
    Suite(0x000B, DesCbc, Sha, DiffieHellman, DssSig, 8, E40, 5, Low, LowGrade, "40 bit DES (DH_DSS/SHA)", "DH_DSS", "DES_CBC_40", "SHA"),
    Suite(0x0011, DesCbc, Sha, EphemeralDiffieHellman, DssSig, 8, E40, 5, Low, LowGrade, "40 bit DES (DHE_DSS/SHA)", "DHE_DSS", "DES_CBC_40", "SHA"),
    Suite(0x0062, DesCbc, Sha, RsaExport, NoSig, 8, E56, 8, Low, LowGrade, "56 bit DES (RSA/SHA) Exportable", "RSA_EXPORT", "DES56_CBC", "SHA"),
    Suite(0x0064, Rc4, Sha, RsaExport, NoSig, 16, E56, 7, Low, LowGrade, "56 bit ARC4 (RSA/SHA) Exportable", "RSA_EXPORT", "ARC4_56", "SHA"),
    Suite(0x0009, DesCbc, Sha, Rsa, NoSig, 8, NoExport, 0, Low, LowGrade, "56 bit DES (RSA/SHA)", "RSA", "DES_CBC", "SHA"),
    Suite(0x000F, DesCbc, Sha, DiffieHellman, RsaSig, 8, NoExport, 0, Low, LowGrade, "56 bit DES (DH_RSA/SHA)", "DH_RSA", "DES_CBC", "SHA"),
    Suite(0x0015, DesCbc, Sha, EphemeralDiffieHellman, RsaSig, 8, NoExport, 0, Low, LowGrade, "56 bit DES (DHE_RSA/SHA)", "DHE_RSA", "DES_CBC", "SHA"),
    Suite(0x000C, DesCbc, Sha, DiffieHellman, DssSig, 8, NoExport, 0, Low, LowGrade, "56 bit DES (DH_DSS/SHA)", "DH_DSS", "DES_CBC", "SHA"),
    Suite(0x0012, DesCbc, Sha, EphemeralDiffieHellman, DssSig, 8, NoExport, 0, Low, LowGrade, "56 bit DES (DHE_DSS/SHA)", "DHE_DSS", "DES_CBC", "SHA"),
    Suite(0x000A, DesEde3Cbc, Sha, Rsa, NoSig, 24, NoExport, 0, High, FullGrade, "168 bit 3-DES (RSA/SHA)", "RSA", "3DES_EDE_CBC", "SHA"),
    Suite(0x0010, DesEde3Cbc, Sha, DiffieHellman, RsaSig, 24, NoExport, 0, High, FullGrade, "168 bit 3DES (DH_RSA/SHA)", "DH_RSA", "3DES_EDE_CBC", "SHA"),
    Suite(0x0016, DesEde3Cbc, Sha, EphemeralDiffieHellman, RsaSig, 24, NoExport, 0, High, FullGrade, "168 bit 3DES (DHE_RSA/SHA)", "DHE_RSA", "3DES_EDE_CBC", "SHA"),
    Suite(0x000D, DesEde3Cbc, Sha, DiffieHellman, DssSig, 24, NoExport, 0, High, FullGrade, "168 bit 3DES (DH_DSS/SHA)", "DH_DSS", "3DES_EDE_CBC", "SHA"),
    Suite(0x0013, DesEde3Cbc, Sha, EphemeralDiffieHellman, DssSig, 24, NoExport, 0, High, FullGrade, "168 bit 3DES (DHE_DSS/SHA)", "DHE_DSS", "3DES_EDE_CBC", "SHA"),
    Suite(0x0004, Rc4, Md5, Rsa, NoSig, 16, NoExport, 0, High, FullGrade, "128 bit ARC4 (RSA/MD5)", "RSA", "ARC4", "MD5"),
    Suite(0x0005, Rc4, Sha, Rsa, NoSig, 16, NoExport, 0, High, FullGrade, "128 bit ARC4 (RSA/SHA)", "RSA", "ARC4", "SHA"),
    Suite(0x002F, Aes128Cbc, Sha, Rsa, NoSig, 16, NoExport, 0, High, FullGrade, "128 bit AES (RSA/SHA)", "RSA", "AES", "SHA"),
    Suite(0x0030, Aes128Cbc, Sha, DiffieHellman, DssSig, 16, NoExport, 0, High, FullGrade, "128 bit AES (DH_DSS/SHA)", "DH_DSS", "AES", "SHA"),
    Suite(0x0031, Aes128Cbc, Sha, DiffieHellman, RsaSig, 16, NoExport, 0, High, FullGrade, "128 bit AES (DH_RSA/SHA)", "DH_RSA", "AES", "SHA"),
    Suite(0x0032, Aes128Cbc, Sha, EphemeralDiffieHellman, DssSig, 16, NoExport, 0, High, FullGrade, "128 bit AES (DHE_DSS/SHA)", "DHE_DSS", "AES", "SHA"),
    Suite(0x0033, Aes128Cbc, Sha, EphemeralDiffieHellman, RsaSig, 16, NoExport, 0, High, FullGrade, "128 bit AES (DHE_RSA/SHA)", "DHE_RSA", "AES", "SHA"),
    Suite(0x0035, Aes256Cbc, Sha, Rsa, NoSig, 32, NoExport, 0, High, FullGrade, "256 bit AES (RSA/SHA)", "RSA", "AES", "SHA"),
    Suite(0x0036, Aes256Cbc, Sha, DiffieHellman, DssSig, 32, NoExport, 0, High, FullGrade, "256 bit AES (DH_DSS/SHA)", "DH_DSS", "AES", "SHA"),
    Suite(0x0037, Aes256Cbc, Sha, DiffieHellman, RsaSig, 32, NoExport, 0, High, FullGrade, "256 bit AES (DH_RSA/SHA)", "DH_RSA", "AES", "SHA"),
    Suite(0x0038, Aes256Cbc, Sha, EphemeralDiffieHellman, DssSig, 32, NoExport, 0, High, FullGrade, "256 bit AES (DHE_DSS/SHA)", "DHE_DSS", "AES", "SHA"),
    Suite(0x0039, Aes256Cbc, Sha, EphemeralDiffieHellman, RsaSig, 32, NoExport, 0, High, FullGrade, "256 bit AES (DHE_RSA/SHA)", "DHE_RSA", "AES", "SHA"),
    Ssl2(0x040080, Rc2Cbc, 16, E40, 5, LowGrade, "40 bit ARC2 (RSA/MD5)", "RSA_EXPORT", "ARC2_CBC"),
    Ssl2(0x020080, Rc4, 16, E40, 5, LowGrade, "40 bit ARC4 (RSA/MD5)", "RSA_EXPORT", "ARC4"),
    Ssl2(0x060040, DesCbc, 8, NoExport, 0, LowGrade, "56 bit DES (RSA/MD5)", "RSA", "DES_CBC"),
    Ssl2(0x030080, Rc2Cbc, 16, NoExport, 0, FullGrade, "128 bit ARC2 (RSA/MD5)", "RSA", "ARC2_CBC"),
    Ssl2(0x0700C0, DesEde3Cbc, 24, NoExport, 0, FullGrade, "168 bit 3-DES (RSA/MD5)", "RSA", "DES_EDE3_CBC"),
    Ssl2(0x010080, Rc4, 16, NoExport, 0, FullGrade, "128 bit ARC4 (RSA/MD5)", "RSA", "ARC4"),
};
// clang-format on
static_assert(kSuites.size() == 44);

}  // namespace

// With the default limit of 15, suite 0x0004 passes with 16 bytes and 0x0003 fails with 5. Suite
// 0x0018 also has 16 but fails because its key exchange is anonymous. The comparison is strict, so
// a suite of exactly `above` bytes is not strong. Level and grade play no part.
bool IsStrongSuite(const SslCipherSuite& suite, uint16_t above) {
  return suite.EffectiveKeyBytes() > above && suite.IsAuthenticated();
}

std::span<const SslCipherSuite> AllCipherSuites() { return kSuites; }

// Null when no SSL 3.0/TLS row has the id.
const SslCipherSuite* FindSuiteById(uint16_t id) {
  // The SSL 2.0 rows all share 0xFFFF and are skipped; without that test, a search for 0xFFFF
  // would return the first of them, the 40 bit ARC2 kind.
  const auto suite = std::ranges::find_if(kSuites, [id](const auto& s) { return !s.IsSsl2() && s.id == id; });
  return suite == kSuites.end() ? nullptr : &*suite;
}

// Finds both sorts of row: 0x00002F gives the AES suite 0x002F, and 0x010080 an SSL 2.0 kind. The
// two cannot collide, as each SSL 2.0 kind in the table has a non-zero top byte while an SSL
// 3.0/TLS id fits in the lower two. Null when no row matches.
const SslCipherSuite* FindSuiteByKind(uint32_t ssl2_kind) {
  const auto suite = std::ranges::find(kSuites, ssl2_kind, &SslCipherSuite::ssl2_kind);
  return suite == kSuites.end() ? nullptr : &*suite;
}

}  // namespace torvi
