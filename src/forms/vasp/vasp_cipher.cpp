#include "forms/vasp/vasp_cipher.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

namespace torvi {
namespace {

constexpr std::string_view kStoredPasswordLabel = "Torvi9 password store check label";
constexpr std::string_view kClientCertificateLabel = "Torvi9 client certificate check";
static_assert(kStoredPasswordLabel.size() == 33 && kClientCertificateLabel.size() == 31);

constexpr size_t kSaltLength = 8;
constexpr size_t kLengthBytes = 4;

using Salt = std::array<uint8_t, kSaltLength>;

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

std::string_view LabelText(CipherLabel label) {
  return label == CipherLabel::StoredPassword ? kStoredPasswordLabel : kClientCertificateLabel;
}

std::optional<Salt> CheckDigest(std::string_view key_text, CipherLabel label, ByteView plain) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  std::array<uint8_t, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  const std::string_view label_text = LabelText(label);
  if (!context || !EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) ||
      !EVP_DigestUpdate(context.get(), key_text.data(), key_text.size()) ||
      !EVP_DigestUpdate(context.get(), label_text.data(), label_text.size()) ||
      !EVP_DigestUpdate(context.get(), plain.data(), plain.size()) ||
      !EVP_DigestFinal_ex(context.get(), digest.data(), &length) || length < kSaltLength)
    return std::nullopt;
  Salt salt;
  std::copy_n(digest.begin(), kSaltLength, salt.begin());
  return salt;
}

/// Runs the cipher over `input` in one direction. The derived key and IV do not outlive the set-up.
std::optional<ByteVector> RunCipher(bool encrypt, const Salt& salt, std::string_view key_text, ByteView input) {
  const EVP_CIPHER* cipher = EVP_des_ede3_cbc();
  std::array<uint8_t, EVP_MAX_KEY_LENGTH> key{};
  std::array<uint8_t, EVP_MAX_IV_LENGTH> iv{};
  const bool derived = EVP_BytesToKey(cipher, EVP_md5(), salt.data(), reinterpret_cast<const uint8_t*>(key_text.data()),
                                      static_cast<int>(key_text.size()), 1, key.data(), iv.data()) > 0;
  CipherContext context(EVP_CIPHER_CTX_new());
  const bool ready =
      derived && context && EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), iv.data(), encrypt);
  WipeMemory(key.data(), key.size());
  WipeMemory(iv.data(), iv.size());
  if (!ready || input.size() > static_cast<size_t>(INT32_MAX) - EVP_MAX_BLOCK_LENGTH) return std::nullopt;

  ByteVector output(input.size() + EVP_MAX_BLOCK_LENGTH);
  int written = 0;
  int final_written = 0;
  const bool done =
      EVP_CipherUpdate(context.get(), output.data(), &written, input.data(), static_cast<int>(input.size())) &&
      EVP_CipherFinal_ex(context.get(), output.data() + written, &final_written);
  if (!done) {
    Wipe(output);
    return std::nullopt;
  }
  output.resize(static_cast<size_t>(written + final_written));
  return output;
}

void AppendPiece(ByteVector& blob, ByteView piece) {
  std::array<uint8_t, kLengthBytes> length{};
  EncodeInteger(piece.size(), length);
  blob.insert(blob.end(), length.begin(), length.end());
  blob.insert(blob.end(), piece.begin(), piece.end());
}

/// Takes one length-prefixed piece off the front of `blob`.
std::optional<ByteView> TakePiece(ByteView& blob) {
  if (blob.size() < kLengthBytes) return std::nullopt;
  const uint64_t length = DecodeInteger(blob.first(kLengthBytes));
  blob = blob.subspan(kLengthBytes);
  if (length > blob.size()) return std::nullopt;
  const ByteView piece = blob.first(length);
  blob = blob.subspan(length);
  return piece;
}

}  // namespace

std::optional<ByteVector> SecurityEncrypt(ByteView plain, std::string_view key_text, CipherLabel label) {
  if (plain.empty() || key_text.empty()) return std::nullopt;
  const std::optional<Salt> salt = CheckDigest(key_text, label, plain);
  if (!salt) return std::nullopt;
  std::optional<ByteVector> cipher_text = RunCipher(true, *salt, key_text, plain);
  if (!cipher_text) return std::nullopt;
  ByteVector blob;
  AppendPiece(blob, *salt);
  AppendPiece(blob, *cipher_text);
  return blob;
}

std::optional<ByteVector> SecurityDecrypt(ByteView blob, std::string_view key_text, CipherLabel label) {
  if (blob.empty() || key_text.empty()) return std::nullopt;
  const std::optional<ByteView> salt = TakePiece(blob);
  const std::optional<ByteView> cipher_text = TakePiece(blob);
  if (!salt || !cipher_text || salt->size() != kSaltLength || !blob.empty()) return std::nullopt;
  Salt expected;
  std::copy(salt->begin(), salt->end(), expected.begin());
  std::optional<ByteVector> plain = RunCipher(false, expected, key_text, *cipher_text);
  if (!plain) return std::nullopt;
  if (CheckDigest(key_text, label, *plain) != expected) {
    Wipe(*plain);
    return std::nullopt;
  }
  return plain;
}

}  // namespace torvi
