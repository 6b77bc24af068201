#include "forms/vasp/vasp_cipher.h"

#include <array>
#include <limits>
#include <memory>

#include "security/crypto/cipher.h"
#include "security/crypto/hash_holder.h"

namespace torvi {
namespace {

constexpr std::string_view kStoredPasswordLabel = "Torvi9 password store check label";
constexpr std::string_view kClientCertificateLabel = "Torvi9 client certificate check";
static_assert(kStoredPasswordLabel.size() == 33 && kClientCertificateLabel.size() == 31);

constexpr size_t kSaltLength = 8;
constexpr size_t kLengthBytes = 4;

using Salt = std::array<uint8_t, kSaltLength>;

std::string_view LabelText(CipherLabel label) {
  return label == CipherLabel::StoredPassword ? kStoredPasswordLabel : kClientCertificateLabel;
}

std::optional<Salt> CheckDigest(std::string_view key_text, CipherLabel label, ByteView plain) {
  HashHolder sha1(HashAlgorithm::Sha1);
  sha1.UpdateString(key_text);
  sha1.UpdateString(LabelText(label));
  sha1.Update(plain);
  const ByteVector digest = sha1.Final();
  if (!sha1.IsValid() || digest.size() < kSaltLength) return std::nullopt;
  Salt salt;
  std::copy_n(digest.begin(), kSaltLength, salt.begin());
  return salt;
}

/// Runs triple DES over `input` in one direction, with the key and IV derived from the key text and the salt. The
/// cipher object wipes what it derived.
std::optional<ByteVector> RunCipher(bool encrypt, const Salt& salt, std::string_view key_text, ByteView input) {
  constexpr int kDerivationRounds = 1;
  // The library counts bytes in an int.
  if (input.size() > static_cast<size_t>(std::numeric_limits<int>::max() / 2)) return std::nullopt;
  std::unique_ptr<SslCipher> cipher;
  if (IsError(TrapFrame::Run([&cipher] { cipher = CreateSslCipher(CipherId::DesEde3Cbc); }))) return std::nullopt;
  cipher->SetPadding(CipherPadding::Library);
  cipher->SetDecrypt(!encrypt);
  cipher->DeriveFromPassword(HashAlgorithm::Md5, salt, AsBytes(key_text), kDerivationRounds);
  if (cipher->HasError()) return std::nullopt;
  ByteVector output = encrypt ? cipher->Encrypt(input) : cipher->Decrypt(input);
  if (cipher->HasError()) {
    Wipe(output);
    return std::nullopt;
  }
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
