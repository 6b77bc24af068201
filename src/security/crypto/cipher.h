#pragma once

#include <cstdint>
#include <memory>

#include "foundation/bytes.h"
#include "security/crypto/digest.h"
#include "security/crypto/ssl_error.h"

struct evp_cipher_st;
struct evp_cipher_ctx_st;

namespace torvi {

/// Bulk ciphers by the ids of the suite table.
enum class CipherId : uint8_t {
  None = 0,
  Rc4 = 1,
  Rc2Cbc = 2,
  DesCbc = 3,
  DesEde3Cbc = 4,
  Aes128Cbc = 9,
  Aes256Cbc = 10
};

/// The bytes that PKCS #1 v1.5 padding adds to what an RSA key encrypts (RFC 8017 §7.2.1).
constexpr size_t kPkcs1Overhead = 11;

/// Who pads the last block: the record layer pads its records itself.
enum class CipherPadding : uint8_t { Library, CallerPads };

/// Encrypts or decrypts; keys, IVs and the CBC chaining value stay from one call to the next.
class SslCipher : public SslError {
 public:
  virtual ~SslCipher() = default;

  CipherId Id() const { return id_; }
  /// 1 for stream ciphers and the null cipher.
  size_t InputBlockSize() const { return input_block_; }
  void SetPadding(CipherPadding padding) { padding_ = padding; }
  CipherPadding Padding() const { return padding_; }

  virtual size_t KeyLength() const { return 0; }
  virtual size_t IvLength() const { return 0; }
  virtual void SetDecrypt(bool /*decrypt*/) {}
  /// Take KeyLength() and IvLength() bytes.
  virtual void SetKey(ByteView /*key*/) {}
  virtual void SetIv(ByteView /*iv*/) {}
  /// Key and IV from a password (the EVP_BytesToKey derivation), for stores protected by a password.
  virtual void DeriveFromPassword(HashAlgorithm /*digest*/, ByteView /*salt*/, ByteView /*password*/,
                                  int /*iterations*/) {}

  /// The bytes that `n` input bytes can become.
  size_t OutputSize(size_t n) const;
  /// Whole operations over a buffer; an empty result on failure, with the reason recorded here.
  ByteVector Encrypt(ByteView input);
  ByteVector Decrypt(ByteView input);

 protected:
  SslCipher(CipherId id, size_t block, bool block_mode)
      : id_(id), input_block_(block), output_block_(block), block_mode_(block_mode) {}

  virtual void Begin(bool /*decrypt*/) {}
  /// Returns the bytes written into `out`, whose size is the capacity.
  virtual size_t Update(ByteView input, std::span<uint8_t> out) = 0;
  virtual size_t Finish(std::span<uint8_t> /*out*/) { return 0; }

  CipherId id_;
  size_t input_block_;
  size_t output_block_;
  bool block_mode_;
  CipherPadding padding_ = CipherPadding::CallerPads;
};

/// Raises STATUS_BAD_ARGUMENT for an unknown id, or the new cipher's failure.
std::unique_ptr<SslCipher> CreateSslCipher(CipherId id);

}  // namespace torvi
