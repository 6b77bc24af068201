#pragma once

#include <memory>
#include <optional>

#include "security/crypto/cipher.h"

struct evp_pkey_st;
struct x509_st;
struct asn1_string_st;

namespace torvi {

enum class KeyKind : uint8_t { None = 0, Rsa = 16, DiffieHellman = 17, Dsa = 18 };

/// One public or private key, used like a cipher: encrypting with a public RSA key wraps the pre-master secret,
/// and a signature is checked by recovering what was signed.
class SslPublicKey final : public SslCipher {
 public:
  /// Takes a reference of its own on `key`.
  explicit SslPublicKey(evp_pkey_st* key);
  ~SslPublicKey() override;
  SslPublicKey(const SslPublicKey&) = delete;

  KeyKind Kind() const { return kind_; }
  int KeyBits() const;
  /// True when `signature` is a PKCS #1 signature of exactly `data` by this key.
  bool Verify(ByteView data, ByteView signature);
  /// Encrypts an SSL 2.0 master key with PKCS #1 padding made here. `rollback_marker` ends the padding with eight
  /// bytes of 3, which tells a server that also speaks SSL 3.0 that it was not chosen for lack of it.
  ByteVector EncryptSsl2(ByteView secret, bool rollback_marker);
  /// True when `signature` is this DSA key's DER signature of `digest`.
  bool VerifyDigest(ByteView digest, ByteView signature);
  /// Signs `data` with the private key: for RSA a DigestInfo or the 36 bytes of two digests, for DSA a SHA-1 digest.
  ByteVector Sign(ByteView data);
  /// An RSA key from its modulus and exponent, as a ServerKeyExchange sends them.
  static std::unique_ptr<SslPublicKey> FromRsaNumbers(ByteView modulus, ByteView exponent);
  /// A private key, a certificate's key, or a public key (wrapped with its algorithm, or a bare RSA or DSA one), from
  /// DER; null when none of them reads.
  static std::unique_ptr<SslPublicKey> ReadKey(ByteView der);
  std::unique_ptr<SslPublicKey> Clone() const { return std::make_unique<SslPublicKey>(key_); }
  evp_pkey_st* Key() const { return key_; }

 private:
  void Begin(bool decrypt) override { decrypt_ = decrypt; }
  size_t Update(ByteView input, std::span<uint8_t> out) override;
  void Fail();

  evp_pkey_st* key_;
  KeyKind kind_ = KeyKind::None;
  bool decrypt_ = false;
};

/// The key of a certificate; null when it has none that can be read.
std::unique_ptr<SslPublicKey> PublicKeyFromCertificate(x509_st* certificate);

/// A certificate of the crypto library, freed with it.
using X509Certificate = std::unique_ptr<x509_st, void (*)(x509_st*)>;
/// Reads a certificate in DER that fills `der` exactly; empty for anything else.
X509Certificate DecodeCertificate(ByteView der);
/// Reads the certificate in DER that `der` begins with; what follows it is not looked at.
X509Certificate DecodeLeadingCertificate(ByteView der);
/// The certificate in DER; empty when it cannot be written.
ByteVector EncodeCertificate(const x509_st* certificate);

/// A certificate's validity time as the user reads it, in the locale's format; "Bad time value" when it cannot be
/// read. Reads both UTCTime and GeneralizedTime.
WideString FormatValidityTime(const asn1_string_st* time);
/// The same time in seconds since 1970, or none.
std::optional<int64_t> ValidityTimeSeconds(const asn1_string_st* time);

}  // namespace torvi

namespace torvi {

/// One side of an ephemeral Diffie-Hellman agreement over the server's group.
struct DhAgreement {
  ByteVector public_value;
  /// Leading zero bytes removed (RFC 2246 §8.1.2); wiped by the caller.
  ByteVector shared_secret;
  bool ok = false;
};

/// A Diffie-Hellman key's group and public value, as big-endian numbers; empty when the key is not one.
struct DhNumbers {
  ByteVector prime;
  ByteVector generator;
  ByteVector public_value;
};
DhNumbers DiffieHellmanNumbers(const SslPublicKey& key);

/// Makes a key pair in the group (p, g) and agrees with the peer's public value; `ok` is false when the group or
/// the value is unusable.
DhAgreement AgreeDiffieHellman(ByteView prime, ByteView generator, ByteView peer_public);
/// The bits of a big-endian number.
int NumberBits(ByteView number);

}  // namespace torvi
