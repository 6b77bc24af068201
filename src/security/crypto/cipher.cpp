/*
 * Encrypts and decrypts buffers through OpenSSL's EVP interface, or copies them unchanged for the
 * null cipher. CreateSslCipher picks the implementation by id; the caller then sets the direction,
 * the key and the IV, and calls Encrypt or Decrypt, which run Begin, Update and Finish over one
 * output buffer. An EVP context carries the key, direction and chaining value between calls.
 * Failures are recorded on the object, and a recorded error empties the result.
 */
#include "security/crypto/cipher.h"

#include <openssl/evp.h>

#include <array>

#include "security/crypto/crypto_library.h"

namespace torvi {
namespace {

struct CipherRow {
  CipherId id;
  const char* name;
};

// Fetched by name so that the legacy provider supplies what the default one dropped.
constexpr std::array kCipherTable = {
    CipherRow{CipherId::Rc4, "RC4"},
    CipherRow{CipherId::Rc2Cbc, "RC2-CBC"},
    CipherRow{CipherId::DesCbc, "DES-CBC"},
    CipherRow{CipherId::DesEde3Cbc, "DES-EDE3-CBC"},
    CipherRow{CipherId::Aes128Cbc, "AES-128-CBC"},
    CipherRow{CipherId::Aes256Cbc, "AES-256-CBC"},
};

class NullCipher final : public SslCipher {
 public:
  NullCipher() : SslCipher(CipherId::None, 1, false) {}

 private:
  size_t Update(ByteView input, std::span<uint8_t> out) override {
    const size_t size = std::min(input.size(), out.size());
    std::copy_n(input.begin(), size, out.begin());
    return size;
  }
};

class BulkCipher final : public SslCipher {
 public:
  // Takes ownership of `cipher`. The base is initialised before `cipher_`, so BlockOf has to read
  // the raw pointer.
  BulkCipher(CipherId id, EVP_CIPHER* cipher)
      : SslCipher(id, BlockOf(cipher), BlockOf(cipher) > 1), cipher_(cipher, EVP_CIPHER_free) {
    if (!context_) {
      SetError(AlertLevel::Internal, AlertDescription::OutOfMemory);
      return;
    }
    ClearCryptoErrors();
    // Binds the algorithm with neither key nor IV, which lets Init pass a null cipher later and
    // change just the key or the IV.
    if (EVP_CipherInit_ex(context_.get(), cipher_.get(), nullptr, nullptr, nullptr, 1) != 1) Fail();
  }
  ~BulkCipher() override = default;

  size_t KeyLength() const override { return static_cast<size_t>(EVP_CIPHER_get_key_length(cipher_.get())); }
  size_t IvLength() const override { return static_cast<size_t>(EVP_CIPHER_get_iv_length(cipher_.get())); }
  // Reaches the context at the next Init, so it must come before SetKey or SetIv.
  void SetDecrypt(bool decrypt) override { encrypt_ = !decrypt; }
  void SetKey(ByteView key) override {
    if (key.size() < KeyLength()) return SetError(AlertLevel::Internal, AlertDescription::InternalError);
    Init(key.data(), nullptr);
  }
  void SetIv(ByteView iv) override {
    if (iv.size() < IvLength()) return SetError(AlertLevel::Internal, AlertDescription::InternalError);
    Init(nullptr, iv.data());
  }
  void DeriveFromPassword(HashAlgorithm digest, ByteView salt, ByteView password, int iterations) override {
    std::array<uint8_t, EVP_MAX_KEY_LENGTH + EVP_MAX_IV_LENGTH> key_and_iv{};
    const EVP_MD* md = DigestForAlgorithm(digest);
    if (!md) return SetError(AlertLevel::Internal, AlertDescription::InternalError);
    ClearCryptoErrors();
    // The library's derivation takes an 8-byte salt or none.
    const uint8_t* salt_bytes = salt.size() >= 8 ? salt.data() : nullptr;
    uint8_t* iv = key_and_iv.data() + EVP_MAX_KEY_LENGTH;
    if (EVP_BytesToKey(cipher_.get(), md, salt_bytes, password.data(), static_cast<int>(password.size()), iterations,
                       key_and_iv.data(), iv) <= 0)
      Fail();
    else
      Init(key_and_iv.data(), iv);
    WipeMemory(key_and_iv.data(), key_and_iv.size());
  }

 private:
  // Stream ciphers such as RC4 report 1, which makes `block_mode_` false; AES in CBC mode reports
  // 16.
  static size_t BlockOf(const EVP_CIPHER* cipher) {
    return EVP_CIPHER_get_mode(cipher) == EVP_CIPH_CFB_MODE ? 1
                                                            : static_cast<size_t>(EVP_CIPHER_get_block_size(cipher));
  }
  void Init(const uint8_t* key, const uint8_t* iv) {
    ClearCryptoErrors();
    if (EVP_CipherInit_ex(context_.get(), nullptr, nullptr, key, iv, encrypt_ ? 1 : 0) != 1) Fail();
  }
  // Sets the padding on the context for each operation, but leaves the direction there as the last
  // Init set it.
  void Begin(bool decrypt) override {
    encrypt_ = !decrypt;
    EVP_CIPHER_CTX_set_padding(context_.get(), padding_ == CipherPadding::CallerPads ? 0 : 1);
  }
  size_t Update(ByteView input, std::span<uint8_t> out) override {
    if (input.empty() || out.empty()) return 0;
    ClearCryptoErrors();
    int written = 0;
    if (EVP_CipherUpdate(context_.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) != 1) {
      Fail();
      return 0;
    }
    return static_cast<size_t>(written);
  }
  size_t Finish(std::span<uint8_t> out) override {
    ClearCryptoErrors();
    int written = 0;
    // Without library padding, a leftover partial block fails here, so callers that pad must pass
    // whole blocks.
    if (EVP_CipherFinal_ex(context_.get(), out.data(), &written) != 1) {
      Fail();
      return 0;
    }
    return static_cast<size_t>(written);
  }
  void Fail() {
    if (!SslErrorFromQueue(*this)) SetError(AlertLevel::Internal, AlertDescription::InternalError);
  }

  std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher_;
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context_{EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free};
  bool encrypt_ = true;
};

}  // namespace

// Rounds up to whole blocks: 20 bytes with 16-byte blocks give (20 + 15) / 16 * 16 = 32. With a
// zero input block, a 128-byte output block takes 117 bytes at a time, so 200 bytes give 256.
size_t SslCipher::OutputSize(size_t n) const {
  if (!block_mode_) return n;
  size_t chunk = input_block_;
  if (chunk == 0) {
    if (output_block_ <= kPkcs1Overhead) return n;
    chunk = output_block_ - kPkcs1Overhead;
  }
  return (n + chunk - 1) / chunk * output_block_;
}

ByteVector SslCipher::Encrypt(ByteView input) {
  if (input_block_ == 0 || output_block_ == 0) {
    SetError(AlertLevel::Fatal, AlertDescription::InternalError);
    return {};
  }
  const bool library_pads = padding_ != CipherPadding::CallerPads && block_mode_;
  // Library padding adds at least one byte, so 16 bytes of AES input become 32; hence the spare
  // block.
  ByteVector out(OutputSize(input.size()) + (library_pads ? output_block_ : 0));
  Begin(false);
  size_t written = Update(input, out);
  written += Finish(std::span(out).subspan(written));
  out.resize(HasError() ? 0 : written);
  return out;
}

ByteVector SslCipher::Decrypt(ByteView input) {
  if (input_block_ == 0 || output_block_ == 0) {
    SetError(AlertLevel::Fatal, AlertDescription::InternalError);
    return {};
  }
  // The library may write up to a block more than the input when it releases one it held back.
  ByteVector out(input.size() + 2 * std::max(input_block_, output_block_));
  Begin(true);
  size_t written = Update(input, out);
  written += Finish(std::span(out).subspan(written));
  out.resize(HasError() ? 0 : written);
  return out;
}

std::unique_ptr<SslCipher> CreateSslCipher(CipherId id) {
  if (id == CipherId::None) return std::make_unique<NullCipher>();
  const auto row = std::ranges::find(kCipherTable, id, &CipherRow::id);
  if (row == kCipherTable.end()) RaiseError(STATUS_BAD_ARGUMENT);
  // Must precede the fetch: RC4, RC2 and single DES come from the legacy provider.
  EnsureCryptoLibrary();
  ClearCryptoErrors();
  EVP_CIPHER* evp = EVP_CIPHER_fetch(nullptr, row->name, nullptr);
  ClearCryptoErrors();
  if (!evp) RaiseError(STATUS_NOT_SUPPORTED);
  auto cipher = std::make_unique<BulkCipher>(id, evp);
  // The constructor only records its failure, so it is raised here before the caller gets the
  // object.
  RaiseIfError(StatusOfError(*cipher));
  return cipher;
}

}  // namespace torvi
