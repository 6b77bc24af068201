/*
 * Carries data between handshake or application bytes and the SSL 3.0/TLS wire format. On the way
 * in, SslRecordReader cuts whole records from the stream and Unprotect decrypts them and checks
 * padding and MAC. On the way out, Protect adds MAC and padding and encrypts, and Serialize writes
 * the header in front. Each direction has its own SslCipherState, whose record count goes into
 * every MAC, so records must pass through it in wire order.
 */
#include "security/protocol/record.h"

#include <openssl/crypto.h>

#include "foundation/bytes.h"
#include "foundation/services/random.h"
#include "security/protocol/wire.h"

namespace torvi {
namespace {

/// Wipes decrypted bytes however the function that holds them returns.
class WipedOnExit {
 public:
  // Only a reference is held, so the guard must be declared after its vector; it is then destroyed
  // first, while the bytes still exist.
  explicit WipedOnExit(ByteVector& bytes) : bytes_(bytes) {}
  WipedOnExit(const WipedOnExit&) = delete;
  WipedOnExit& operator=(const WipedOnExit&) = delete;
  ~WipedOnExit() { Wipe(bytes_); }

 private:
  ByteVector& bytes_;
};

/// The block padding that ends `plain`, its length byte included (RFC 4346 §6.2.3.2); 0 with `bad` set when the
/// padding is malformed, so that the record fails its MAC check like any other and tells nothing more.
size_t PaddingLength(ByteView plain, bool is_tls, bool& bad) {
  // The last byte does not count itself: a value of 7 means 8 bytes to remove. `plain` must not be
  // empty.
  const size_t padding = static_cast<size_t>(plain.back()) + 1;
  if (padding >= plain.size()) {
    bad = true;
    return 0;
  }
  // TLS fixes every padding byte; SSL 3.0 leaves them arbitrary.
  if (!is_tls) return padding;
  const uint8_t expected = static_cast<uint8_t>(padding - 1);
  // The loop runs over all the padding and does not stop at the first wrong byte.
  for (size_t i = plain.size() - padding; i < plain.size(); ++i) bad |= plain[i] != expected;
  return bad ? 0 : padding;
}

}  // namespace

SslCipherState::SslCipherState()
    : cipher_(CreateSslCipher(CipherId::None)), mac_(SslMac::Create(kTls10, HashAlgorithm::None)) {}

SslCipherState::SslCipherState(const SslCipherSuite& suite, ProtocolVersion version, bool write)
    : cipher_(CreateSslCipher(suite.cipher)), mac_(SslMac::Create(version, suite.mac)), version_(version) {
  // The direction is fixed before SetKeys() supplies the key.
  cipher_->SetDecrypt(!write);
  CopyErrorFrom(*cipher_);
  CopyErrorFrom(*mac_);
}

void SslCipherState::SetKeys(const DirectionKeys& keys) {
  mac_->SetSecret(keys.mac_secret);
  // Ciphers without a key or an IV report a length of 0 and skip that call.
  if (cipher_->KeyLength() > 0) cipher_->SetKey(keys.key);
  if (cipher_->IvLength() > 0) cipher_->SetIv(keys.iv);
  CopyErrorFrom(*cipher_);
  CopyErrorFrom(*mac_);
}

ByteVector SslRecord::Serialize() const {
  WireWriter writer;
  // A 3-byte handshake fragment in TLS 1.0 starts with 16 03 01 00 03 in hex.
  writer.Integer(static_cast<uint8_t>(type_), 1);
  writer.Integer(version_.major, 1);
  writer.Integer(version_.minor, 1);
  writer.Vector(fragment_, 2);
  return std::move(writer.Result());
}

std::optional<SslRecord> SslRecord::Protect(SslCipherState& state) {
  SslCipher& cipher = state.Cipher();
  const size_t block = cipher.InputBlockSize();
  // A block size of 0 would divide by zero in the padding step.
  if (block == 0) {
    SetError(AlertLevel::Fatal, AlertDescription::InternalError);
    return std::nullopt;
  }
  ByteVector plain;
  // The random block goes in front of the data and is encrypted with it; Unprotect drops it again.
  // Stream ciphers have a block size of 1 and get none.
  if (version_.HasExplicitIv() && block > 1) {
    plain.resize(block);
    RandomBytes(plain);
  }
  plain.insert(plain.end(), fragment_.begin(), fragment_.end());
  // The MAC covers the fragment but not the explicit IV. The sequence number is not sent, since
  // both sides count records.
  const ByteVector mac = state.Mac().ComputeRecordMac(state.Sequence(), version_, type_, fragment_);
  plain.insert(plain.end(), mac.begin(), mac.end());
  if (block > 1) {
    // Padding bytes and the length byte all hold the padding length (RFC 4346 §6.2.3.2).
    const size_t gap = block - plain.size() % block;
    // There is always at least the length byte. With 8-byte blocks, 25 bytes get seven bytes of
    // value 6, and 24 bytes get a full block of eight 7s.
    plain.insert(plain.end(), gap, static_cast<uint8_t>(gap - 1));
  }
  SslRecord out(type_, version_, cipher.Encrypt(plain));
  WipeMemory(plain.data(), plain.size());
  state.CountRecord();
  CopyErrorFrom(state.Mac());
  CopyErrorFrom(cipher);
  if (HasError()) return std::nullopt;
  return out;
}

std::optional<SslRecord> SslRecord::Unprotect(SslCipherState& state) {
  SslCipher& cipher = state.Cipher();
  const size_t block = cipher.InputBlockSize();
  if (block == 0) {
    SetError(AlertLevel::Fatal, AlertDescription::InternalError);
    return std::nullopt;
  }
  ByteVector plain = cipher.Decrypt(fragment_);
  const WipedOnExit wipe_plain(plain);
  CopyErrorFrom(cipher);
  if (HasError()) return std::nullopt;
  const bool explicit_iv = version_.HasExplicitIv() && block > 1;
  size_t n = plain.size();
  // Besides whole blocks, an explicit IV needs a block of its own.
  const bool length_ok = block == 1 ? n == fragment_.size() : n % block == 0 && (!explicit_iv || n >= block);
  if (!length_ok) {
    SetError(AlertLevel::Fatal, AlertDescription::DecryptionFailed);
    return std::nullopt;
  }
  bool bad_padding = false;
  if (block > 1) {
    if (n == 0) {
      SetError(AlertLevel::Fatal, AlertDescription::IllegalParameter);
      return std::nullopt;
    }
    n -= PaddingLength(plain, version_.IsTls(), bad_padding);
  }
  size_t start = 0;
  if (explicit_iv) {
    start = block;
    // Padding may reach into the IV block; the clamp keeps the unsigned subtraction from wrapping,
    // and the MAC length test then refuses the record.
    n = n >= block ? n - block : 0;
  }
  const size_t mac_length = state.Mac().MacLength();
  if (n < mac_length) {
    SetError(AlertLevel::Fatal, AlertDescription::IllegalParameter);
    return std::nullopt;
  }
  // Take 48 bytes in TLS 1.1 with 16-byte blocks, SHA-1 and 7 bytes of padding: n falls to 41,
  // then to 25 after the IV. The data is 5 bytes at offset 16, the MAC 20 bytes at offset 21.
  const ByteView data = ByteView(plain).subspan(start, n - mac_length);
  const ByteView received_mac = ByteView(plain).subspan(start + n - mac_length, mac_length);
  if (mac_length > 0) {
    const ByteVector expected = state.Mac().ComputeRecordMac(state.Sequence(), version_, type_, data);
    CopyErrorFrom(state.Mac());
    if (HasError()) return std::nullopt;
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    if (expected.size() != mac_length || CRYPTO_memcmp(expected.data(), received_mac.data(), mac_length) != 0)
      bad_padding = true;
  }
  SslRecord out(type_, version_, ByteVector(data.begin(), data.end()));
  // The data is returned even then, so callers must check the returned record for an error before
  // using it.
  if (bad_padding) out.SetError(AlertLevel::Fatal, AlertDescription::BadRecordMac);
  state.CountRecord();
  return out;
}

std::optional<SslRecord> SslRecordReader::Next(ByteView& input, bool protected_records) {
  // An empty result without an error means that more bytes are needed; with an error the stream
  // cannot go on. `input` stays as it was in both cases.
  if (input.size() < kRecordHeaderLength) return std::nullopt;
  WireReader reader(input);
  const uint8_t type = static_cast<uint8_t>(reader.Integer(1));
  // Braces evaluate from left to right, so major is read before minor.
  const ProtocolVersion version{static_cast<uint8_t>(reader.Integer(1)), static_cast<uint8_t>(reader.Integer(1))};
  const size_t length = reader.Integer(2);
  if (!IsValidRecordType(type) || version.major != 3) {
    SetError(AlertLevel::Fatal, AlertDescription::UnexpectedMessage);
    return std::nullopt;
  }
  // Checking before the body has arrived refuses an oversized length at once instead of waiting
  // for its bytes.
  if (length > (protected_records ? kMaxProtectedFragment : kMaxPlainFragment)) {
    SetError(AlertLevel::Fatal, AlertDescription::IllegalParameter);
    return std::nullopt;
  }
  if (reader.Remaining() < length) return std::nullopt;
  const ByteView fragment = reader.Bytes(length);
  SslRecord record(static_cast<RecordType>(type), version, ByteVector(fragment.begin(), fragment.end()));
  input = input.subspan(kRecordHeaderLength + length);
  return record;
}

}  // namespace torvi
