/*
 * Encrypts secrets with AES-256-GCM and derives the keys for it. A sealed value is a nonce, a
 * cipher text as long as the plain text, and a tag; SealSecret writes that layout and OpenSecret
 * takes it apart by the same lengths. Both set up through Start, which authenticates the purpose
 * along with the data, so a value opens only with the key and purpose it was sealed with. Keys of
 * the length that Start demands come from a password or from another secret.
 */
#include "security/crypto/sealed_secret.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <memory>

#include "foundation/services/random.h"
#include "security/crypto/crypto_library.h"

namespace torvi {
namespace {

// Twelve bytes is the default nonce length of GCM in OpenSSL, so Start does not set one; another
// value here would need that.
constexpr size_t kNonceLength = 12;
constexpr size_t kTagLength = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

/// Sets up AES-256-GCM for one direction with the key, nonce and purpose.
CipherContext Start(bool encrypt, ByteView key, ByteView nonce, std::string_view purpose) {
  CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // The library gets only a pointer to the key and reads a fixed number of bytes, so a wrong
  // length has to be stopped here.
  if (!context || key.size() != kSealKeyLength) return CipherContext(nullptr, EVP_CIPHER_CTX_free);
  int ignored = 0;
  // A null output makes the update take the purpose as authenticated data: the tag covers it, but
  // it is not stored. It has to come before any text.
  const bool ok =
      EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data(), encrypt ? 1 : 0) == 1 &&
      EVP_CipherUpdate(context.get(), nullptr, &ignored, reinterpret_cast<const uint8_t*>(purpose.data()),
                       static_cast<int>(purpose.size())) == 1;
  return ok ? std::move(context) : CipherContext(nullptr, EVP_CIPHER_CTX_free);
}

}  // namespace

ByteVector SealSecret(ByteView key, ByteView plain, std::string_view purpose) {
  ClearCryptoErrors();
  // A 32-byte secret seals to 60 bytes: nonce at 0 to 11, cipher text at 12 to 43, tag at 44 to
  // 59.
  ByteVector sealed(kNonceLength + plain.size() + kTagLength);
  // Each call draws a new nonce, since GCM loses its protection when one repeats under the same
  // key.
  RandomBytes(std::span(sealed).first(kNonceLength));
  const CipherContext context = Start(true, key, ByteView(sealed).first(kNonceLength), purpose);
  int written = 0;
  int last = 0;
  // The order matters: the tag exists only after the final call.
  const bool ok = context &&
                  EVP_EncryptUpdate(context.get(), sealed.data() + kNonceLength, &written, plain.data(),
                                    static_cast<int>(plain.size())) == 1 &&
                  EVP_EncryptFinal_ex(context.get(), sealed.data() + kNonceLength + written, &last) == 1 &&
                  static_cast<size_t>(written + last) == plain.size() &&
                  EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagLength,
                                      sealed.data() + kNonceLength + plain.size()) == 1;
  ClearCryptoErrors();
  if (ok) return sealed;
  Wipe(sealed);
  return {};
}

std::optional<ByteVector> OpenSecret(ByteView key, ByteView sealed, std::string_view purpose) {
  // Keeps the subtraction below from wrapping. Exactly 28 bytes is allowed and holds an empty
  // secret.
  if (sealed.size() < kNonceLength + kTagLength) return std::nullopt;
  ClearCryptoErrors();
  const ByteView nonce = sealed.first(kNonceLength);
  const ByteView cipher_text = sealed.subspan(kNonceLength, sealed.size() - kNonceLength - kTagLength);
  // Copied because the control call takes a pointer that is not const.
  ByteVector tag(sealed.end() - kTagLength, sealed.end());
  ByteVector plain(cipher_text.size());
  const CipherContext context = Start(false, key, nonce, purpose);
  int written = 0;
  int last = 0;
  // The update already writes plain text, but only the final call compares the tag, so nothing may
  // be used before it succeeds.
  const bool ok = context &&
                  EVP_DecryptUpdate(context.get(), plain.data(), &written, cipher_text.data(),
                                    static_cast<int>(cipher_text.size())) == 1 &&
                  EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag.data()) == 1 &&
                  EVP_DecryptFinal_ex(context.get(), plain.data() + written, &last) == 1;
  ClearCryptoErrors();
  if (!ok) {
    // Holds text that failed its check, so it is wiped and not handed out.
    Wipe(plain);
    return std::nullopt;
  }
  return plain;
}

// The same password, salt and iteration count give the same key again. On failure the key is
// empty, which Start refuses by its length.
ByteVector DeriveKeyFromPassword(std::string_view password, ByteView salt, int iterations) {
  ClearCryptoErrors();
  ByteVector key(kSealKeyLength);
  const bool ok =
      PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(key.size()), key.data()) == 1;
  ClearCryptoErrors();
  if (!ok) key.clear();
  return key;
}

ByteVector DeriveSubkey(ByteView secret, std::string_view purpose) {
  ClearCryptoErrors();
  ByteVector key(kSealKeyLength);
  unsigned int length = 0;
  // The secret is the HMAC key and the purpose its message, so each purpose gets a different key
  // from one secret. SHA-256 gives 32 bytes, which must equal kSealKeyLength.
  const bool ok = HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
                       reinterpret_cast<const uint8_t*>(purpose.data()), purpose.size(), key.data(), &length) &&
                  length == key.size();
  ClearCryptoErrors();
  if (!ok) key.clear();
  return key;
}

}  // namespace torvi
