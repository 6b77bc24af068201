/*
 * Wraps an OpenSSL key as a cipher object that encrypts, signs and checks signatures, and adds
 * functions for certificates, validity times and Diffie-Hellman. Keys come from DER, from raw RSA
 * numbers or from a certificate, and each object takes its own reference, so the functions that
 * make one free theirs right after. The kind found at construction decides what works: RSA goes
 * through Update and Verify, DSA through VerifyDigest, and a Diffie-Hellman key is read out as
 * numbers. Many functions clear the library's error queue before and after their work, so that
 * failed attempts leave nothing behind for later calls.
 */
#include "security/crypto/public_key.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <ctime>

#include "foundation/services/random.h"
#include "security/crypto/crypto_library.h"

namespace torvi {
namespace {

/// A DSA key signs a SHA-1 digest.
constexpr size_t kDsaInputLength = 20;

using KeyContext = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

// DHX is the Diffie-Hellman form that also carries a subgroup order. Other types, such as an
// elliptic curve key, become None, which Update, Verify and VerifyDigest refuse.
KeyKind KindOf(const EVP_PKEY* key) {
  switch (EVP_PKEY_get_base_id(key)) {
    case EVP_PKEY_RSA: return KeyKind::Rsa;
    case EVP_PKEY_DH:
    case EVP_PKEY_DHX: return KeyKind::DiffieHellman;
    case EVP_PKEY_DSA: return KeyKind::Dsa;
    default: return KeyKind::None;
  }
}

}  // namespace

// Needs a key that is not null; the functions below that make objects test for that first.
SslPublicKey::SslPublicKey(EVP_PKEY* key) : SslCipher(CipherId::None, 0, true), key_(key), kind_(KindOf(key)) {
  // The destructor gives this reference back.
  EVP_PKEY_up_ref(key_);
  const size_t size = static_cast<size_t>(std::max(EVP_PKEY_get_size(key_), 0));
  // For RSA this is the modulus in bytes, 256 for a 2048-bit key; for DSA it is the longest DER
  // signature. Sign sizes its buffer by it, and Verify compares signature lengths with it.
  output_block_ = size;
  // PKCS #1 padding takes kPkcs1Overhead bytes of each RSA block. The test comes before the
  // subtraction because the sizes are unsigned and would wrap.
  input_block_ = kind_ == KeyKind::Rsa ? (size > kPkcs1Overhead ? size - kPkcs1Overhead : 0) : kDsaInputLength;
  if (kind_ == KeyKind::DiffieHellman) input_block_ = 0;
}

SslPublicKey::~SslPublicKey() { EVP_PKEY_free(key_); }

int SslPublicKey::KeyBits() const { return EVP_PKEY_get_bits(key_); }

void SslPublicKey::Fail() {
  if (!SslErrorFromQueue(*this)) SetError(AlertLevel::Internal, AlertDescription::InternalError);
}

// Works block by block with the public key in both directions: encrypting pads and wraps, while
// decrypting recovers what a private key signed. It does not open data that was encrypted to this
// key.
size_t SslPublicKey::Update(ByteView input, std::span<uint8_t> out) {
  if (kind_ != KeyKind::Rsa) {
    SetError(AlertLevel::Fatal, AlertDescription::InternalError);
    return 0;
  }
  ClearCryptoErrors();
  const KeyContext context(EVP_PKEY_CTX_new(key_, nullptr), EVP_PKEY_CTX_free);
  size_t written = 0;
  while (!input.empty() && context) {
    // When decrypting with a 2048-bit key, 512 bytes of input are taken as two pieces of 256. The
    // last piece may be shorter.
    const ByteView piece = input.first(std::min(input.size(), decrypt_ ? output_block_ : input_block_));
    // Passed in as the room left and set by the library to the bytes written. A recovered piece is
    // shorter than its block, so the output advances by this and not by the block size.
    size_t length = out.size() - written;
    const bool ok =
        (decrypt_ ? EVP_PKEY_verify_recover_init(context.get()) : EVP_PKEY_encrypt_init(context.get())) == 1 &&
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) == 1 &&
        (decrypt_ ? EVP_PKEY_verify_recover(context.get(), out.data() + written, &length, piece.data(), piece.size())
                  : EVP_PKEY_encrypt(context.get(), out.data() + written, &length, piece.data(), piece.size())) == 1;
    if (!ok) {
      Fail();
      return 0;
    }
    written += length;
    input = input.subspan(piece.size());
  }
  // A null context skips the loop, so its failure is recorded here and 0 is returned.
  if (!context) Fail();
  return written;
}

bool SslPublicKey::Verify(ByteView data, ByteView signature) {
  // An RSA signature is exactly as long as the modulus, so any other length is refused before the
  // library is asked.
  if (kind_ != KeyKind::Rsa || signature.size() != output_block_) return false;
  const ByteVector recovered = Decrypt(signature);
  ClearCryptoErrors();
  Reset();  // a signature that does not open is an answer, not a failure of the key
  // The lengths are compared first because std::equal takes no end for data and would read past a
  // shorter one. Nothing is hashed here, so data must have the very form that was signed.
  return recovered.size() == data.size() && std::equal(recovered.begin(), recovered.end(), data.begin());
}

ByteVector SslPublicKey::EncryptSsl2(ByteView secret, bool rollback_marker) {
  constexpr size_t kRollbackBytes = 8;
  constexpr uint8_t kRollbackValue = 3;
  const size_t size = output_block_;
  // The first size test keeps the subtraction in the second from wrapping.
  if (kind_ != KeyKind::Rsa || size < kPkcs1Overhead || secret.size() > size - kPkcs1Overhead) {
    SetError(AlertLevel::Fatal, AlertDescription::InternalError);
    return {};
  }
  // 00 02, random bytes that are never 0, 00, the secret (PKCS #1 v1.5 block type 2).
  ByteVector block(size);
  // The leading 00 and the 00 before the secret are not written anywhere; they rely on the vector
  // starting out as zeros.
  block[1] = 2;
  // The 3 counts the two leading bytes and the separator. A 128-byte block with a 16-byte secret
  // gets 128 - 3 - 16 = 109 random bytes at 2 to 110, the separator at 111 and the secret from
  // 112.
  const size_t padding = size - 3 - secret.size();
  std::span<uint8_t> random(block.data() + 2, padding);
  for (uint8_t& byte : random) {
    // A zero is drawn again, because the receiver takes the first zero after the type byte as the
    // end of the padding.
    do RandomBytes(std::span(&byte, 1));
    while (byte == 0);
  }
  // The longest secret allowed leaves kPkcs1Overhead - 3 padding bytes, which must be at least the
  // eight overwritten here.
  if (rollback_marker) std::fill(random.end() - kRollbackBytes, random.end(), kRollbackValue);
  std::copy(secret.begin(), secret.end(), block.end() - static_cast<ptrdiff_t>(secret.size()));
  ClearCryptoErrors();
  const KeyContext context(EVP_PKEY_CTX_new(key_, nullptr), EVP_PKEY_CTX_free);
  ByteVector out(size);
  size_t length = out.size();
  // The block is already padded, so plain RSA is used, which needs input exactly as long as the
  // modulus.
  const bool ok = context && EVP_PKEY_encrypt_init(context.get()) == 1 &&
                  EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_NO_PADDING) == 1 &&
                  EVP_PKEY_encrypt(context.get(), out.data(), &length, block.data(), block.size()) == 1;
  // Holds the secret in the clear, so it is wiped before the result is looked at, on success and
  // failure alike.
  WipeMemory(block.data(), block.size());
  if (!ok) {
    Fail();
    return {};
  }
  out.resize(length);
  return out;
}

bool SslPublicKey::VerifyDigest(ByteView digest, ByteView signature) {
  if (kind_ != KeyKind::Dsa) return false;
  ClearCryptoErrors();
  const KeyContext context(EVP_PKEY_CTX_new(key_, nullptr), EVP_PKEY_CTX_free);
  // EVP_PKEY_verify gives 1 for a match, 0 for a mismatch and a negative value for an error;
  // comparing with 1 turns the last two into false.
  const bool ok = context && EVP_PKEY_verify_init(context.get()) == 1 &&
                  EVP_PKEY_verify(context.get(), signature.data(), signature.size(), digest.data(), digest.size()) == 1;
  // A refused signature is an answer, so its errors are dropped and not recorded on the key.
  ClearCryptoErrors();
  return ok;
}

ByteVector SslPublicKey::Sign(ByteView data) {
  ClearCryptoErrors();
  const KeyContext context(EVP_PKEY_CTX_new(key_, nullptr), EVP_PKEY_CTX_free);
  ByteVector signature(output_block_);
  size_t length = signature.size();
  // RSA signs the bytes as they are; DSA signs a SHA-1 digest and gives its DER signature.
  if (!context || EVP_PKEY_sign_init(context.get()) != 1 ||
      (kind_ == KeyKind::Rsa && EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1) ||
      EVP_PKEY_sign(context.get(), signature.data(), &length, data.data(), data.size()) != 1) {
    Fail();
    return {};
  }
  // The buffer was made for the longest signature. A DSA one varies in length with its two
  // numbers, so the rest is cut off.
  signature.resize(length);
  return signature;
}

std::unique_ptr<SslPublicKey> SslPublicKey::FromRsaNumbers(ByteView modulus, ByteView exponent) {
  ClearCryptoErrors();
  // Keys cannot change once made, so this one is built only when both numbers are known.
  BIGNUM* n = BN_bin2bn(modulus.data(), static_cast<int>(modulus.size()), nullptr);
  BIGNUM* e = BN_bin2bn(exponent.data(), static_cast<int>(exponent.size()), nullptr);
  // The builder keeps pointers to the numbers until it is turned into parameters, so n and e must
  // live at least that long.
  OSSL_PARAM_BLD* builder = OSSL_PARAM_BLD_new();
  OSSL_PARAM* parameters = nullptr;
  EVP_PKEY* key = nullptr;
  if (n && e && builder && OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_N, n) == 1 &&
      OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_RSA_E, e) == 1 &&
      (parameters = OSSL_PARAM_BLD_to_param(builder)) != nullptr) {
    const KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), EVP_PKEY_CTX_free);
    if (context && EVP_PKEY_fromdata_init(context.get()) == 1)
      EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, parameters);
  }
  // Every path comes through here. The free functions accept null, so steps that were not reached
  // need no test.
  OSSL_PARAM_free(parameters);
  OSSL_PARAM_BLD_free(builder);
  BN_free(n);
  BN_free(e);
  ClearCryptoErrors();
  if (!key) return nullptr;
  auto object = std::make_unique<SslPublicKey>(key);
  // The object holds its own reference by now, so only the local one ends here.
  EVP_PKEY_free(key);
  return object;
}

// Tries the forms in turn until one reads: private key, certificate, wrapped public key, bare
// public key.
std::unique_ptr<SslPublicKey> SslPublicKey::ReadKey(ByteView der) {
  ClearCryptoErrors();
  const uint8_t* position = der.data();
  EVP_PKEY* key = d2i_AutoPrivateKey(nullptr, &position, static_cast<long>(der.size()));
  if (!key) {
    // Bytes after the certificate are allowed here. A certificate whose key cannot be read leaves
    // key null, and the search goes on.
    if (const X509Certificate certificate = DecodeLeadingCertificate(der)) key = X509_get_pubkey(certificate.get());
  }
  if (!key) {
    position = der.data();
    key = d2i_PUBKEY(nullptr, &position, static_cast<long>(der.size()));
  }
  // A bare key does not name its algorithm, so each type is tried on the same bytes, RSA first.
  for (const int type : {EVP_PKEY_RSA, EVP_PKEY_DSA}) {
    if (key) break;
    // The library moves this pointer when it reads something, so every attempt sets it back to the
    // start.
    position = der.data();
    key = d2i_PublicKey(type, nullptr, &position, static_cast<long>(der.size()));
  }
  // Each form that did not fit may have queued errors, even when a later one succeeded.
  ClearCryptoErrors();
  if (!key) return nullptr;
  auto object = std::make_unique<SslPublicKey>(key);
  EVP_PKEY_free(key);
  return object;
}

namespace {

/// The certificate that `der` begins with; `end` is left behind it.
X509Certificate ReadCertificate(ByteView der, const uint8_t*& end) {
  end = der.data();
  return X509Certificate(der.empty() ? nullptr : d2i_X509(nullptr, &end, static_cast<long>(der.size())), X509_free);
}

}  // namespace

X509Certificate DecodeCertificate(ByteView der) {
  const uint8_t* end = nullptr;
  X509Certificate certificate = ReadCertificate(der, end);
  // The reader stops at the end of the certificate, so any other position means that bytes follow
  // it.
  if (certificate && end != der.data() + der.size()) certificate.reset();
  return certificate;
}

X509Certificate DecodeLeadingCertificate(ByteView der) {
  const uint8_t* end = nullptr;
  return ReadCertificate(der, end);
}

ByteVector EncodeCertificate(const X509* certificate) {
  // Starting from null makes the library allocate the buffer, which is why OPENSSL_free releases
  // it; after a failure it is still null.
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate, &der);
  ByteVector bytes = length > 0 ? ByteVector(der, der + length) : ByteVector();
  OPENSSL_free(der);
  return bytes;
}

std::unique_ptr<SslPublicKey> PublicKeyFromCertificate(X509* certificate) {
  ClearCryptoErrors();
  // This returns a new reference, which is freed below once the object has its own.
  EVP_PKEY* key = certificate ? X509_get_pubkey(certificate) : nullptr;
  ClearCryptoErrors();
  if (!key) return nullptr;
  auto object = std::make_unique<SslPublicKey>(key);
  EVP_PKEY_free(key);
  return object;
}

std::optional<int64_t> ValidityTimeSeconds(const ASN1_TIME* time) {
  std::tm parts{};
  // Null has to be caught first, because ASN1_TIME_to_tm reads a null time as the current time.
  if (!time || ASN1_TIME_to_tm(time, &parts) != 1) return std::nullopt;
  // The parts are in GMT, so timegm is used; mktime would apply the local time zone. Midnight of 1
  // January 1970 gives 0.
  return static_cast<int64_t>(timegm(&parts));
}

namespace {

/// A UTCTime read leniently: YYMMDDHHMM, then seconds when two digits follow, whatever comes after them. Days
/// and hours are taken as they stand; only the month is checked.
bool ReadUtcTime(const ASN1_TIME* time, std::tm& parts) {
  constexpr size_t kMinuteDigits = 10;
  const std::string_view text(reinterpret_cast<const char*>(ASN1_STRING_get0_data(time)),
                              static_cast<size_t>(std::max(ASN1_STRING_length(time), 0)));
  const auto is_digit = [&text](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  const auto pair = [&text](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  // All ten digits are checked before pair is used, since pair itself tests neither the length nor
  // the characters.
  for (size_t at = 0; at < kMinuteDigits; ++at)
    if (!is_digit(at)) return false;
  // Years in std::tm count from 1900, so 25 becomes 125 and 99 stays 99.
  const int year = pair(0);
  const int month = pair(2);
  if (month < 1 || month > 12) return false;
  // 00 to 69 are 2000 to 2069, 70 to 99 are 1970 to 1999.
  parts.tm_year = year < 70 ? year + 100 : year;
  parts.tm_mon = month - 1;
  parts.tm_mday = pair(4);
  parts.tm_hour = pair(6);
  parts.tm_min = pair(8);
  // is_digit also checks the length, so a text that ends after the minutes gives 0 seconds.
  parts.tm_sec = is_digit(10) && is_digit(11) ? pair(10) : 0;
  return true;
}

}  // namespace

WideString FormatValidityTime(const ASN1_TIME* time) {
  std::tm parts{};
  // A time the library reads keeps its offset from GMT; a UTCTime that it refuses may still be read leniently.
  const bool read = time && (ASN1_TIME_to_tm(time, &parts) == 1 ||
                             (ASN1_STRING_type(time) == V_ASN1_UTCTIME && ReadUtcTime(time, parts)));
  if (!read) return u"Bad time value";
  char text[100];
  const size_t length = std::strftime(text, sizeof text, "%x %X GMT", &parts);
  // strftime returns 0 when the text does not fit, and the buffer's contents are then unspecified.
  if (length == 0) return u"Bad time value";
  WideString result;
  // The cast keeps bytes from 0x80 up from being sign-extended where char is signed: 0xE9 becomes
  // 0x00E9 and not 0xFFE9.
  for (size_t i = 0; i < length; ++i) result.push_back(static_cast<unsigned char>(text[i]));
  return result;
}

}  // namespace torvi

namespace torvi {
namespace {

/// A DH key of the group (p, g), with the public value when one is given.
EVP_PKEY* MakeDhKey(ByteView prime, ByteView generator, ByteView public_value) {
  BIGNUM* p = BN_bin2bn(prime.data(), static_cast<int>(prime.size()), nullptr);
  BIGNUM* g = BN_bin2bn(generator.data(), static_cast<int>(generator.size()), nullptr);
  // Without a public value the key carries only the group, which is enough to generate a pair
  // from. The caller owns the result, which is null on failure.
  BIGNUM* y =
      public_value.empty() ? nullptr : BN_bin2bn(public_value.data(), static_cast<int>(public_value.size()), nullptr);
  OSSL_PARAM_BLD* builder = OSSL_PARAM_BLD_new();
  OSSL_PARAM* parameters = nullptr;
  EVP_PKEY* key = nullptr;
  if (p && g && builder && OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_FFC_P, p) == 1 &&
      OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_FFC_G, g) == 1 &&
      (!y || OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_PUB_KEY, y) == 1) &&
      (parameters = OSSL_PARAM_BLD_to_param(builder)) != nullptr) {
    const KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr), EVP_PKEY_CTX_free);
    if (context && EVP_PKEY_fromdata_init(context.get()) == 1)
      EVP_PKEY_fromdata(context.get(), &key, y ? EVP_PKEY_PUBLIC_KEY : EVP_PKEY_KEY_PARAMETERS, parameters);
  }
  OSSL_PARAM_free(parameters);
  OSSL_PARAM_BLD_free(builder);
  BN_free(p);
  BN_free(g);
  BN_free(y);
  return key;
}

}  // namespace

DhNumbers DiffieHellmanNumbers(const SslPublicKey& key) {
  DhNumbers numbers;
  if (key.Kind() != KeyKind::DiffieHellman) return numbers;
  const auto read = [&key](const char* name) {
    // Starts as null so that the library allocates the number; it is freed below whether or not it
    // was read.
    BIGNUM* value = nullptr;
    ByteVector bytes;
    if (EVP_PKEY_get_bn_param(key.Key(), name, &value) == 1) {
      // Only the significant bytes are kept, so leading zeros are lost and a value of 0 gives an
      // empty vector.
      bytes.resize(static_cast<size_t>(BN_num_bytes(value)));
      BN_bn2bin(value, bytes.data());
    }
    BN_free(value);
    return bytes;
  };
  ClearCryptoErrors();
  numbers.prime = read(OSSL_PKEY_PARAM_FFC_P);
  numbers.generator = read(OSSL_PKEY_PARAM_FFC_G);
  numbers.public_value = read(OSSL_PKEY_PARAM_PUB_KEY);
  ClearCryptoErrors();
  // A key without a generator or a public value, such as one that holds only parameters, gives
  // three empty numbers and not a partial set.
  if (numbers.generator.empty() || numbers.public_value.empty()) numbers = {};
  return numbers;
}

int NumberBits(ByteView number) {
  BIGNUM* value = BN_bin2bn(number.data(), static_cast<int>(number.size()), nullptr);
  // Leading zero bits do not count: the bytes 01 00 give 9.
  const int bits = value ? BN_num_bits(value) : 0;
  BN_free(value);
  return bits;
}

DhAgreement AgreeDiffieHellman(ByteView prime, ByteView generator, ByteView peer_public) {
  ClearCryptoErrors();
  DhAgreement agreement;
  // Two keys over the same group: this one has only parameters, from which our own pair is
  // generated, and the next carries the peer's value.
  EVP_PKEY* group = MakeDhKey(prime, generator, {});
  EVP_PKEY* peer = MakeDhKey(prime, generator, peer_public);
  EVP_PKEY* own = nullptr;
  if (group && peer) {
    const KeyContext generate(EVP_PKEY_CTX_new_from_pkey(nullptr, group, nullptr), EVP_PKEY_CTX_free);
    if (generate && EVP_PKEY_keygen_init(generate.get()) == 1) EVP_PKEY_keygen(generate.get(), &own);
  }
  BIGNUM* public_value = nullptr;
  if (own && EVP_PKEY_get_bn_param(own, OSSL_PKEY_PARAM_PUB_KEY, &public_value) == 1) {
    // Filled before the secret is derived, so it can be present while ok is false; callers must go
    // by ok.
    agreement.public_value.resize(static_cast<size_t>(BN_num_bytes(public_value)));
    BN_bn2bin(public_value, agreement.public_value.data());
    const KeyContext derive(EVP_PKEY_CTX_new_from_pkey(nullptr, own, nullptr), EVP_PKEY_CTX_free);
    // The first derive call reports the longest possible secret, and the second writes it and
    // reports its true length.
    size_t length = 0;
    // The peer's value is checked to lie inside the group before it is used.
    if (derive && EVP_PKEY_derive_init(derive.get()) == 1 && EVP_PKEY_derive_set_peer(derive.get(), peer) == 1 &&
        EVP_PKEY_derive(derive.get(), nullptr, &length) == 1) {
      agreement.shared_secret.resize(length);
      agreement.ok = EVP_PKEY_derive(derive.get(), agreement.shared_secret.data(), &length) == 1;
      // Leading zeros are dropped from the secret, so it can be shorter than the prime; a failure
      // leaves it empty.
      agreement.shared_secret.resize(agreement.ok ? length : 0);
    }
  }
  BN_free(public_value);
  EVP_PKEY_free(own);
  EVP_PKEY_free(peer);
  EVP_PKEY_free(group);
  ClearCryptoErrors();
  return agreement;
}

}  // namespace torvi
