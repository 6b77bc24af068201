// Digests, HMACs, ciphers and keys over the crypto library.
#include <gmock/gmock.h>
#include <openssl/asn1.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>

#include "security/crypto/cipher.h"
#include "security/crypto/cipher_suites.h"
#include "security/crypto/crypto_library.h"
#include "security/crypto/hash_holder.h"
#include "security/crypto/public_key.h"

namespace torvi {
namespace {

// Writes two lower-case digits per byte, high half first, so that a digest compares directly with
// its published text: byte 0xD4 gives "d4". Empty input gives an empty string.
std::string Hex(ByteView bytes) {
  std::string text;
  for (uint8_t byte : bytes) text += "0123456789abcdef"[byte >> 4], text += "0123456789abcdef"[byte & 15];
  return text;
}

// Returns a key's number big-endian and without leading zero bytes, so its length can vary from
// key to key; zero gives no bytes. The library allocates the number because the pointer starts
// null, and it is wiped on release because it may be the private value.
ByteVector NumberOf(const EVP_PKEY* key, const char* name) {
  BIGNUM* number = nullptr;
  EVP_PKEY_get_bn_param(key, name, &number);
  ByteVector bytes(static_cast<size_t>(BN_num_bytes(number)));
  BN_bn2bin(number, bytes.data());
  BN_clear_free(number);
  return bytes;
}

class CryptoTest : public testing::Test {
 protected:
  CryptoTest() { EXPECT_TRUE(EnsureCryptoLibrary()); }
};

TEST_F(CryptoTest, DigestsAndHmacsMatchTheirPublishedVectors) {
  struct Case {
    HashAlgorithm algorithm;
    std::string key, data, digest;
  };
  const Case cases[] = {
      {HashAlgorithm::Md5, "", "", "d41d8cd98f00b204e9800998ecf8427e"},
      {HashAlgorithm::Sha1, "", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      // RFC 2202, cases 2.
      {HashAlgorithm::HmacMd5, "Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
      {HashAlgorithm::HmacSha1, "Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      // An HMAC without a key is one with an empty key.
      {HashAlgorithm::HmacMd5, "", "", "74e6f7298a9c2d168935f58c001bad88"},
  };
  for (const Case& c : cases) {
    HashHolder holder(c.algorithm);
    ASSERT_TRUE(holder.IsValid());
    if (!c.key.empty()) holder.SetKey(AsBytes(c.key));
    holder.UpdateString(c.data);
    EXPECT_EQ(Hex(holder.Final()), c.digest);
    // Finishing leaves the running state as it was.
    EXPECT_EQ(Hex(holder.Final()), c.digest);
  }
}

TEST_F(CryptoTest, QueuedLibraryErrorsBecomeOneAlertThatNeverHidesAnEarlierOne) {
  struct Case {
    std::vector<std::pair<int, int>> queued;  // library, reason
    AlertLevel level;
    AlertDescription description;
  };
  // The fourth case shows that queue order does not decide: the EVP error comes first and alone
  // would be internal, but the X509 error behind it makes the alert a decode error.
  const Case cases[] = {
      {{}, AlertLevel::None, AlertDescription::None},
      // What the library notes about optional parts of a certificate is no failure.
      {{{ERR_LIB_X509, X509_R_UNKNOWN_PURPOSE_ID}, {ERR_LIB_ASN1, ASN1_R_UNKNOWN_PUBLIC_KEY_TYPE}},
       AlertLevel::None,
       AlertDescription::None},
      {{{ERR_LIB_ASN1, ASN1_R_UNSUPPORTED_PUBLIC_KEY_TYPE}, {ERR_LIB_ASN1, ASN1_R_WRONG_TAG}},
       AlertLevel::Fatal,
       AlertDescription::DecodeError},
      {{{ERR_LIB_EVP, EVP_R_BAD_DECRYPT}, {ERR_LIB_X509, X509_R_CERT_ALREADY_IN_HASH_TABLE}},
       AlertLevel::Fatal,
       AlertDescription::DecodeError},
      {{{ERR_LIB_EVP, EVP_R_BAD_DECRYPT}}, AlertLevel::Internal, AlertDescription::InternalError},
  };
  for (const Case& c : cases) {
    SslError object;
    for (const auto& [library, reason] : c.queued) ERR_raise(library, reason);
    EXPECT_EQ(SslErrorFromQueue(object), c.level != AlertLevel::None);
    EXPECT_EQ(object.Alert().level, c.level);
    EXPECT_EQ(object.Alert().description, c.description);
    // The queue belongs to the thread and must be empty even when nothing was reported, or a
    // leftover entry would count in the next case.
    EXPECT_EQ(ERR_peek_error(), 0u);
  }
  SslError expired;
  expired.SetError(AlertLevel::Fatal, AlertDescription::CertificateExpired);
  ERR_raise(ERR_LIB_ASN1, ASN1_R_WRONG_TAG);
  EXPECT_TRUE(SslErrorFromQueue(expired));
  EXPECT_EQ(expired.Alert().description, AlertDescription::CertificateExpired);
}

TEST_F(CryptoTest, HoldersCloneTheRunningStateAndRefuseUnknownAlgorithms) {
  HashHolder running(HashAlgorithm::Sha1);
  running.UpdateString("a");
  HashHolder copy;
  // The copy starts after "a", and both holders then take "bc" separately, so both digests are of
  // "abc".
  copy.CopyFrom(&running.Current(), true);
  copy.UpdateString("bc");
  running.UpdateString("bc");
  EXPECT_EQ(Hex(copy.Final()), Hex(running.Final()));
  HashHolder repeated(HashAlgorithm::Md5);
  // 150 bytes are two full MD5 blocks of 64 and 22 more, so the repeat runs across block
  // boundaries.
  repeated.UpdateRepeated('x', 150);
  EXPECT_EQ(repeated.Final(), HashHolder(HashAlgorithm::Md5).Digest(AsBytes(std::string(150, 'x'))));

  // The cast makes a value that the holder refuses. Such a holder can still be called: it reports
  // the error, a length of zero and an empty digest.
  HashHolder unknown(static_cast<HashAlgorithm>(3));
  EXPECT_TRUE(unknown.HasError());
  EXPECT_EQ(unknown.DigestLength(), 0u);
  EXPECT_TRUE(unknown.Final().empty());
  // 15 bytes of DER prefix and the 20 of the SHA-1 digest. An HMAC has no such form and gives
  // nothing.
  EXPECT_EQ(HashHolder(HashAlgorithm::Sha1).DigestInfo().size(), 35u);
  EXPECT_TRUE(HashHolder(HashAlgorithm::HmacSha1).DigestInfo().empty());
}

TEST_F(CryptoTest, EveryTableCipherRoundTripsInBothDirections) {
  for (CipherId id : {CipherId::Rc4, CipherId::Rc2Cbc, CipherId::DesCbc, CipherId::DesEde3Cbc, CipherId::Aes128Cbc,
                      CipherId::Aes256Cbc, CipherId::None}) {
    // Each direction has its own object, since chaining values and stream state move on as data
    // passes through.
    const auto writer = CreateSslCipher(id);
    const auto reader = CreateSslCipher(id);
    reader->SetDecrypt(true);
    const ByteVector key(writer->KeyLength(), 7), iv(writer->IvLength(), 9);
    for (SslCipher* cipher : {writer.get(), reader.get()}) cipher->SetKey(key), cipher->SetIv(iv);
    const size_t block = writer->InputBlockSize();
    const ByteVector plain(block * 4, 'p');
    const ByteVector secret = writer->Encrypt(plain);
    EXPECT_EQ(secret.size(), plain.size()) << static_cast<int>(id);
    // Checks both ways: None must leave the bytes as they are, and the other ciphers must change
    // them.
    EXPECT_EQ(id == CipherId::None, secret == plain);
    EXPECT_EQ(reader->Decrypt(secret), plain) << static_cast<int>(id);
    EXPECT_FALSE(writer->HasError() || reader->HasError());
  }
  // A block cipher rounds up: 17 bytes need two blocks of 16, so 32. A stream cipher keeps the 17.
  EXPECT_EQ(CreateSslCipher(CipherId::Aes128Cbc)->OutputSize(17), 32u);
  EXPECT_EQ(CreateSslCipher(CipherId::Rc4)->OutputSize(17), 17u);
}

// An HMAC's table row names the digest it is built on, which is the one a password is stretched with.
TEST_F(CryptoTest, APasswordIsStretchedWithTheDigestItsAlgorithmNames) {
  // Salt, password and plaintext are fixed, so a different ciphertext can come only from the
  // digest.
  const auto encrypt = [](HashAlgorithm digest) {
    const auto cipher = CreateSslCipher(CipherId::Aes128Cbc);
    cipher->DeriveFromPassword(digest, AsBytes(std::string_view("saltsalt")), AsBytes(std::string_view("secret")), 3);
    return std::pair(cipher->Encrypt(ByteVector(32, 'p')), cipher->HasError());
  };
  const auto [by_sha1, sha1_failed] = encrypt(HashAlgorithm::Sha1);
  const auto [by_md5, md5_failed] = encrypt(HashAlgorithm::Md5);
  EXPECT_FALSE(sha1_failed || md5_failed);
  EXPECT_NE(by_sha1, by_md5);
  EXPECT_EQ(encrypt(HashAlgorithm::HmacSha1), std::pair(by_sha1, false));
  EXPECT_EQ(encrypt(HashAlgorithm::HmacMd5), std::pair(by_md5, false));
  EXPECT_TRUE(encrypt(HashAlgorithm::None).second) << "no digest, no key";
}

TEST_F(CryptoTest, RsaKeysWrapSignAndVerify) {
  EVP_PKEY* generated = EVP_RSA_gen(1024);
  ASSERT_NE(generated, nullptr);
  SslPublicKey key(generated);
  // The key object must hold its own reference, because it is used for the rest of the test after
  // this release.
  EVP_PKEY_free(generated);
  EXPECT_EQ(key.KeyBits(), 1024);
  // RSA output has the size of the modulus, 1024 / 8 = 128 bytes, whatever the input's length.
  EXPECT_EQ(key.OutputSize(48), 128u);
  EXPECT_EQ(key.Encrypt(ByteVector(48, 1)).size(), 128u);

  const ByteVector data(36, 5);
  const ByteVector signature = key.Sign(data);
  EXPECT_TRUE(key.Verify(data, signature));
  EXPECT_FALSE(key.Verify(ByteVector(35, 5), signature));
  ByteVector forged = signature;
  forged[10] ^= 1;
  EXPECT_FALSE(key.Verify(data, forged));
}

TEST_F(CryptoTest, AKeyIsReadFromAnyOfItsEncodingsDownToABareDsaPublicKey) {
  // A DSA key takes two steps: one context generates the domain parameters, and a second, built on
  // them, generates the key pair.
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "DSA", nullptr);
  EVP_PKEY* parameters = nullptr;
  EVP_PKEY_paramgen_init(context);
  EVP_PKEY_CTX_set_dsa_paramgen_bits(context, 1024);
  EVP_PKEY_CTX_set_dsa_paramgen_q_bits(context, 160);
  EVP_PKEY_paramgen(context, &parameters);
  EVP_PKEY_CTX_free(context);
  context = EVP_PKEY_CTX_new_from_pkey(nullptr, parameters, nullptr);
  EVP_PKEY_keygen_init(context);
  EVP_PKEY* dsa = nullptr;
  EVP_PKEY_keygen(context, &dsa);
  EVP_PKEY_CTX_free(context);
  EVP_PKEY_free(parameters);
  EVP_PKEY* rsa = EVP_RSA_gen(1024);
  ASSERT_TRUE(dsa && rsa);
  const auto encoded = [](EVP_PKEY* key, int (*encode)(const EVP_PKEY*, unsigned char**)) {
    unsigned char* bytes = nullptr;
    // With a null pointer the encoder allocates the buffer itself, to be released with
    // OPENSSL_free. A failure returns a negative length, which max turns into an empty result.
    const int length = encode(key, &bytes);
    ByteVector der(bytes, bytes + std::max(length, 0));
    OPENSSL_free(bytes);
    return der;
  };
  for (const auto& [der, kind] :
       {std::pair(encoded(dsa, i2d_PrivateKey), KeyKind::Dsa), std::pair(encoded(dsa, i2d_PublicKey), KeyKind::Dsa),
        std::pair(encoded(rsa, i2d_PublicKey), KeyKind::Rsa)}) {
    const auto key = SslPublicKey::ReadKey(der);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->Kind(), kind);
  }
  const auto key = SslPublicKey::ReadKey(encoded(dsa, i2d_PublicKey));
  EXPECT_EQ(key->InputBlockSize(), 20u);
  // A DSA signature is two numbers in DER and its length varies, so the size is the library's
  // upper bound.
  EXPECT_EQ(key->OutputSize(20), static_cast<size_t>(EVP_PKEY_get_size(dsa)));
  EXPECT_EQ(SslPublicKey::ReadKey(ByteVector{0x30, 0x03, 0x02, 0x01, 0x05}), nullptr);
  EVP_PKEY_free(dsa);
  EVP_PKEY_free(rsa);
}

TEST_F(CryptoTest, ValidityTimesReadBothTimeForms) {
  struct Case {
    const char* text;
    int64_t seconds;
  };
  // Two-digit years from 50 on mean 19xx and lower ones 20xx, so "70" is 1970 and "09" is 2009;
  // 2050 needs the form with four digits. In the second case 0 is the proper result, not a
  // failure.
  for (const Case& c :
       {Case{"091231120000Z", 1262260800}, Case{"700101000000Z", 0}, Case{"20500101000000Z", 2524608000}}) {
    ASN1_TIME* time = ASN1_TIME_new();
    ASSERT_EQ(ASN1_TIME_set_string(time, c.text), 1);
    EXPECT_EQ(ValidityTimeSeconds(time), c.seconds) << c.text;
    EXPECT_NE(FormatValidityTime(time), u"Bad time value");
    ASN1_TIME_free(time);
  }
  // A UTCTime that the library refuses is read by its first ten digits and, when both are there, two of seconds;
  // one that it reads keeps its offset from GMT.
  const auto utc_text = [](const std::string& text) {
    // Built from raw bytes, because ASN1_TIME_set_string refuses malformed text before it could
    // reach the formatter.
    ASN1_TIME* time = ASN1_STRING_type_new(V_ASN1_UTCTIME);
    ASN1_STRING_set(time, text.data(), static_cast<int>(text.size()));
    WideString formatted = FormatValidityTime(time);
    ASN1_TIME_free(time);
    return formatted;
  };
  const WideString noon = utc_text("091231120000Z");
  ASSERT_NE(noon, u"Bad time value");
  // In order: seconds left out, the Z left out too, a single digit of seconds ignored, and 13:00
  // at one hour ahead of GMT, which is noon.
  for (const char* text : {"0912311200Z", "0912311200", "09123112005Z", "0912311300+0100"})
    EXPECT_EQ(utc_text(text), noon) << text;
  EXPECT_NE(utc_text("0912311201Z"), noon);
  EXPECT_NE(utc_text("091231120007Z"), noon);
  // Month 13, month 00, nine digits, a letter among the ten, and nothing at all.
  for (const char* text : {"0913311200Z", "0900311200Z", "091231120Z", "09123112x0Z", ""})
    EXPECT_EQ(utc_text(text), u"Bad time value") << text;
}

TEST_F(CryptoTest, SuitesAreFoundByEitherForm) {
  EXPECT_EQ(AllCipherSuites().size(), 44u);
  // For this suite the two-byte id and the three-byte kind are the same number.
  EXPECT_EQ(FindSuiteById(0x000A)->ssl2_kind, 0x00000Au);
  EXPECT_EQ(FindSuiteByKind(0x0700C0)->cipher, CipherId::DesEde3Cbc);
  // 0xFFFF stands in the id of a suite that is found by its kind, so a lookup of that value below
  // must give null instead of such a suite.
  EXPECT_EQ(FindSuiteByKind(0x0700C0)->id, 0xFFFF);
  EXPECT_EQ(FindSuiteById(0x0001)->cipher, CipherId::None);
  EXPECT_EQ(FindSuiteById(0xFFFF), nullptr);
}

TEST_F(CryptoTest, OnlyAnonymousSuitesAreUnauthenticatedAndGradeFollowsTheTable) {
  // Pins the number over the whole table, so a suite that gains or loses authentication shows up
  // here.
  EXPECT_EQ(std::ranges::count_if(AllCipherSuites(), [](const auto& s) { return !s.IsAuthenticated(); }), 5);
  EXPECT_FALSE(FindSuiteById(0x001B)->IsAuthenticated());
  EXPECT_TRUE(FindSuiteById(0x0014)->IsAuthenticated());
  // Low grade follows the level except for the strong SSL 2.0 kinds, which are low level but not low grade.
  EXPECT_TRUE(FindSuiteById(0x0012)->IsLowGrade());
  EXPECT_FALSE(FindSuiteById(0x000A)->IsLowGrade());
  EXPECT_TRUE(FindSuiteByKind(0x060040)->IsLowGrade());
  EXPECT_FALSE(FindSuiteByKind(0x030080)->IsLowGrade());
}

TEST_F(CryptoTest, ADiffieHellmanSecretIsAsLongAsTheNumberItIs) {
  // The server's key pair in a standard group; its private value checks each agreement.
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr);
  EVP_PKEY_keygen_init(context);
  const OSSL_PARAM group[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>("ffdhe2048"), 0),
      OSSL_PARAM_construct_end()};
  EVP_PKEY_CTX_set_params(context, group);
  EVP_PKEY* server = nullptr;
  EVP_PKEY_keygen(context, &server);
  EVP_PKEY_CTX_free(context);
  ASSERT_TRUE(server);
  const ByteVector p = NumberOf(server, OSSL_PKEY_PARAM_FFC_P), g = NumberOf(server, OSSL_PKEY_PARAM_FFC_G),
                   y = NumberOf(server, OSSL_PKEY_PARAM_PUB_KEY), x = NumberOf(server, OSSL_PKEY_PARAM_PRIV_KEY);
  EVP_PKEY_free(server);
  BIGNUM* prime = BN_bin2bn(p.data(), static_cast<int>(p.size()), nullptr);
  BIGNUM* exponent = BN_bin2bn(x.data(), static_cast<int>(x.size()), nullptr);
  BN_CTX* numbers = BN_CTX_new();
  // One secret in 256 starts with a zero byte, which the pre-master secret leaves out (RFC 2246 §8.1.2); enough
  // rounds meet one most times.
  for (int round = 0; round < 400; ++round) {
    // Each round needs a new client key, or the loop would repeat one secret. With new ones, 400
    // rounds meet a leading zero byte with a chance of about 79 percent, 1 - (255/256)^400.
    const DhAgreement agreement = AgreeDiffieHellman(p, g, y);
    ASSERT_TRUE(agreement.ok);
    BIGNUM* client = BN_bin2bn(agreement.public_value.data(), static_cast<int>(agreement.public_value.size()), nullptr);
    BIGNUM* shared = BN_new();
    // The client's public value to the power x, modulo p, is the server's side of the agreement.
    // It must equal the secret that the client's side computed from p, g and y.
    BN_mod_exp(shared, client, exponent, prime, numbers);
    // Sized by the number itself: mostly 256 bytes in this 2048-bit group, 255 when the top byte
    // is zero. A secret padded to 256 would then differ.
    ByteVector expected(static_cast<size_t>(BN_num_bytes(shared)));
    BN_bn2bin(shared, expected.data());
    BN_free(shared);
    BN_free(client);
    ASSERT_EQ(agreement.shared_secret, expected) << round;
  }
  BN_CTX_free(numbers);
  BN_clear_free(exponent);
  BN_free(prime);
}

}  // namespace
}  // namespace torvi
