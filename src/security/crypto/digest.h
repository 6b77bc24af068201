#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "foundation/bytes.h"
#include "security/crypto/ssl_error.h"

struct evp_md_st;

namespace torvi {

/// Digest algorithms by the ids that stored data and other folders use.
enum class HashAlgorithm : uint8_t { None = 0, Md5 = 1, Sha1 = 2, HmacMd5 = 4, HmacSha1 = 5 };

constexpr size_t kMaxDigestLength = 20;

/// A running digest or HMAC. Finishing works on a copy, so the running state goes on.
class SslDigest : public SslError {
 public:
  virtual ~SslDigest() = default;

  HashAlgorithm Algorithm() const { return algorithm_; }
  virtual size_t DigestLength() const = 0;
  /// An HMAC takes the key and restarts; a plain digest ignores it.
  virtual void SetKey(ByteView /*key*/) {}
  virtual void Init() = 0;
  virtual void Update(ByteView bytes) = 0;
  /// Writes DigestLength() bytes.
  virtual void Final(std::span<uint8_t> out) = 0;
  /// The DER DigestInfo of the digest so far, as PKCS #1 signs it; empty for an HMAC.
  virtual ByteVector DigestInfo() { return {}; }
  virtual std::unique_ptr<SslDigest> Clone() const = 0;

 protected:
  explicit SslDigest(HashAlgorithm algorithm) : algorithm_(algorithm) {}

 private:
  HashAlgorithm algorithm_;
};

/// Null with STATUS_BAD_ARGUMENT for an algorithm not made here, or with the new object's failure.
std::unique_ptr<SslDigest> CreateDigest(HashAlgorithm algorithm, Status& status);

/// The library's digest that an algorithm of the table computes, an HMAC's being the one it is built on; null for
/// None and for algorithms not made here.
const evp_md_st* DigestForAlgorithm(HashAlgorithm algorithm);

/// The digest that does nothing: length 0, for holders without an algorithm.
SslDigest& PlaceholderDigest();

}  // namespace torvi
