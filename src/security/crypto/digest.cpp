/*
 * Computes MD5 and SHA-1 digests, and HMACs built on them, through OpenSSL's EVP interface.
 * CreateDigest looks the algorithm up in a table and makes a plain or a keyed object, while None
 * gives an object that does nothing. Bytes go in through Update, and Final finishes a duplicate of
 * the library context, so the object can go on being fed. Library failures are not returned by
 * these calls but recorded on the object, so a caller has to ask HasError.
 */
#include "security/crypto/digest.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <array>

#include "security/crypto/crypto_library.h"

namespace torvi {
namespace {

struct DigestRow {
  HashAlgorithm algorithm;
  bool hmac;
  // Held as a function and not as its result, because the table is constexpr and EVP_md5() can
  // only be called at run time.
  const EVP_MD* (*digest)();
};

// Both lookups below search this table. A new row also needs kMaxDigestLength to cover its digest,
// since DigestInfo uses a buffer of that size; SHA-1 fills it with 20 bytes, MD5 uses 16.
constexpr std::array kDigestTable = {
    DigestRow{HashAlgorithm::Md5, false, EVP_md5},
    DigestRow{HashAlgorithm::Sha1, false, EVP_sha1},
    DigestRow{HashAlgorithm::HmacSha1, true, EVP_sha1},
    DigestRow{HashAlgorithm::HmacMd5, true, EVP_md5},
};

class NullDigest final : public SslDigest {
 public:
  NullDigest() : SslDigest(HashAlgorithm::None) {}
  size_t DigestLength() const override { return 0; }
  void Init() override {}
  void Update(ByteView) override {}
  // The buffer keeps what it held, which agrees with a length of 0.
  void Final(std::span<uint8_t>) override {}
  std::unique_ptr<SslDigest> Clone() const override { return std::make_unique<NullDigest>(); }
};

class PlainDigest final : public SslDigest {
 public:
  PlainDigest(HashAlgorithm algorithm, const EVP_MD* digest) : SslDigest(algorithm), digest_(digest) {
    // The member initializer has already tried to allocate the context before this body runs.
    if (!context_) {
      SetError(AlertLevel::Internal, AlertDescription::OutOfMemory);
      return;
    }
    Init();
  }
  // Copies the bytes hashed so far as well: a copy taken after "ab" and then fed "c" gives the
  // digest of "abc", while the source stays at "ab".
  PlainDigest(const PlainDigest& other) : SslDigest(other.Algorithm()), digest_(other.digest_) {
    ClearCryptoErrors();
    if (!context_ || EVP_MD_CTX_copy_ex(context_.get(), other.context_.get()) != 1) Fail();
  }
  size_t DigestLength() const override { return static_cast<size_t>(EVP_MD_get_size(digest_)); }
  void Init() override {
    // OpenSSL's error queue belongs to the thread and keeps old entries, so it is emptied first;
    // otherwise Fail could report an error of some earlier call.
    ClearCryptoErrors();
    if (EVP_DigestInit_ex(context_.get(), digest_, nullptr) != 1) Fail();
  }
  void Update(ByteView bytes) override {
    ClearCryptoErrors();
    if (!bytes.empty() && EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()) != 1) Fail();
  }
  void Final(std::span<uint8_t> out) override {
    ClearCryptoErrors();
    // EVP_DigestFinal_ex closes a context to further updates, so a copy is finished and context_
    // stays open.
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> copy(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned int length = 0;
    // The size has to be tested here, because EVP_DigestFinal_ex is not told how long the buffer
    // is and writes the full digest.
    if (!copy || out.size() < DigestLength() || EVP_MD_CTX_copy_ex(copy.get(), context_.get()) != 1 ||
        EVP_DigestFinal_ex(copy.get(), out.data(), &length) != 1)
      Fail();
  }
  ByteVector DigestInfo() override {
    std::array<uint8_t, kMaxDigestLength> digest{};
    Final(digest);
    // Final returns nothing, so its failure shows only through HasError.
    if (HasError()) return {};
    X509_SIG* info = X509_SIG_new();
    X509_ALGOR* algorithm = nullptr;
    ASN1_OCTET_STRING* octets = nullptr;
    // These pointers lead into info, which still owns both parts; only info is freed below.
    X509_SIG_getm(info, &algorithm, &octets);
    ByteVector der;
    if (info && X509_ALGOR_set0(algorithm, OBJ_nid2obj(EVP_MD_get_type(digest_)), V_ASN1_NULL, nullptr) == 1 &&
        ASN1_OCTET_STRING_set(octets, digest.data(), static_cast<int>(DigestLength())) == 1) {
      // The first call only measures. The second writes and moves its pointer past the end, so it
      // gets a separate variable. A SHA-1 result is 35 bytes: 15 of header and 20 of digest.
      if (const int size = i2d_X509_SIG(info, nullptr); size > 0) {
        der.resize(static_cast<size_t>(size));
        uint8_t* position = der.data();
        i2d_X509_SIG(info, &position);
      }
    }
    X509_SIG_free(info);
    if (der.empty()) Fail();
    return der;
  }
  std::unique_ptr<SslDigest> Clone() const override { return std::make_unique<PlainDigest>(*this); }

 private:
  // Prefers the error that the library queued, and falls back to a general internal error when the
  // queue yields none.
  void Fail() {
    if (!SslErrorFromQueue(*this)) SetError(AlertLevel::Internal, AlertDescription::InternalError);
  }

  const EVP_MD* digest_;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context_{EVP_MD_CTX_new(), EVP_MD_CTX_free};
};

class HmacDigest final : public SslDigest {
 public:
  HmacDigest(HashAlgorithm algorithm, const EVP_MD* digest) : SslDigest(algorithm), digest_(digest) {
    ClearCryptoErrors();
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    context_.reset(mac ? EVP_MAC_CTX_new(mac) : nullptr);
    // The context keeps its own reference to the algorithm, so this one can go at once; freeing
    // null does nothing.
    EVP_MAC_free(mac);
    if (!context_) {
      Fail();
      return;
    }
    // Chooses the digest and starts with an empty key, so that Update works even if no key is ever
    // set.
    SetKey({});
  }
  HmacDigest(const HmacDigest& other) : SslDigest(other.Algorithm()), digest_(other.digest_) {
    ClearCryptoErrors();
    context_.reset(EVP_MAC_CTX_dup(other.context_.get()));
    if (!context_) Fail();
  }
  size_t DigestLength() const override { return static_cast<size_t>(EVP_MD_get_size(digest_)); }
  // Starts the message over, so the key has to be set before the first Update; bytes fed earlier
  // are dropped.
  void SetKey(ByteView key) override {
    if (!context_) return;
    ClearCryptoErrors();
    char* name = const_cast<char*>(EVP_MD_get0_name(digest_));
    // The MAC takes its digest by name. The length 0 tells OpenSSL to measure the string itself.
    const OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, name, 0),
                                     OSSL_PARAM_construct_end()};
    // An empty key still has to be a key: the library refuses a null one.
    static const uint8_t kNoKey = 0;
    // For an empty key the size passed is still 0, so the byte is pointed at but not read.
    if (EVP_MAC_init(context_.get(), key.empty() ? &kNoKey : key.data(), key.size(), parameters) != 1) Fail();
  }
  void Init() override {
    ClearCryptoErrors();
    // A null key makes the library restart with the key and digest it already has.
    if (context_ && EVP_MAC_init(context_.get(), nullptr, 0, nullptr) != 1) Fail();
  }
  void Update(ByteView bytes) override {
    ClearCryptoErrors();
    if (context_ && !bytes.empty() && EVP_MAC_update(context_.get(), bytes.data(), bytes.size()) != 1) Fail();
  }
  void Final(std::span<uint8_t> out) override {
    ClearCryptoErrors();
    const std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> copy(
        context_ ? EVP_MAC_CTX_dup(context_.get()) : nullptr, EVP_MAC_CTX_free);
    size_t length = 0;
    // Without a context the copy is null, and the failure is recorded before anything is finished.
    if (!copy || EVP_MAC_final(copy.get(), out.data(), &length, out.size()) != 1) Fail();
  }
  std::unique_ptr<SslDigest> Clone() const override { return std::make_unique<HmacDigest>(*this); }

 private:
  void Fail() {
    if (!SslErrorFromQueue(*this)) SetError(AlertLevel::Internal, AlertDescription::InternalError);
  }

  const EVP_MD* digest_;
  std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> context_{nullptr, EVP_MAC_CTX_free};
};

}  // namespace

SslDigest& PlaceholderDigest() {
  // One object serves every caller. It is made on the first call, and C++ makes that step safe
  // between threads.
  static NullDigest placeholder;
  return placeholder;
}

const EVP_MD* DigestForAlgorithm(HashAlgorithm algorithm) {
  const auto row = std::ranges::find(kDigestTable, algorithm, &DigestRow::algorithm);
  return row == kDigestTable.end() ? nullptr : row->digest();
}

std::unique_ptr<SslDigest> CreateDigest(HashAlgorithm algorithm, Status& status) {
  status = STATUS_OK;
  // None has no row in the table, so it must be handled before the search or it would end as a bad
  // argument.
  if (algorithm == HashAlgorithm::None) return std::make_unique<NullDigest>();
  const auto row = std::ranges::find(kDigestTable, algorithm, &DigestRow::algorithm);
  if (row == kDigestTable.end()) {
    status = STATUS_BAD_ARGUMENT;
    return nullptr;
  }
  std::unique_ptr<SslDigest> digest;
  if (row->hmac)
    digest = std::make_unique<HmacDigest>(algorithm, row->digest());
  else
    digest = std::make_unique<PlainDigest>(algorithm, row->digest());
  // A constructor cannot return a status, so the error it recorded is turned into one here, before
  // the object is destroyed.
  if (digest->HasError()) {
    status = StatusOfError(*digest);
    return nullptr;
  }
  return digest;
}

}  // namespace torvi
