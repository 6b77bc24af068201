/*
 * Reads and writes SSL 2.0 records and makes the key material for them. Read cuts a whole record
 * from the stream and Open decrypts it and checks its MAC; Seal does the reverse and returns bytes
 * ready to send. A null state means the record travels in the clear. The layer counts records in
 * each direction, clear ones too, and the count enters the MAC, so Open and Seal must be called
 * once per record in wire order.
 */
#include "security/protocol/ssl2_record.h"

#include <openssl/crypto.h>

#include <array>

#include "security/crypto/hash_holder.h"
#include "security/protocol/wire.h"

namespace torvi {
namespace {

// The header's first byte becomes the high half of the 16-bit value, so its flag moves up by 8
// bits.
constexpr uint16_t kShortHeaderBit = kSsl2ShortHeaderFlag << 8;
constexpr uint16_t kLongLengthMask = 0x3FFF;

}  // namespace

// The cipher key doubles as the MAC secret; SSL 2.0 has no separate one.
Ssl2CipherState::Ssl2CipherState(const SslCipherSuite& suite, bool write, ByteView key, ByteView iv)
    : cipher_(CreateSslCipher(suite.cipher)), mac_secret_(key.begin(), key.end()) {
  cipher_->SetDecrypt(!write);
  if (cipher_->KeyLength() > 0) cipher_->SetKey(key);
  if (cipher_->IvLength() > 0) cipher_->SetIv(iv);
  CopyErrorFrom(*cipher_);
}

Ssl2CipherState::~Ssl2CipherState() { Wipe(mac_secret_); }

std::optional<Ssl2Record> Ssl2RecordLayer::Read(ByteView& input) {
  if (input.size() < 2) return std::nullopt;
  const uint16_t first = static_cast<uint16_t>(input[0] << 8 | input[1]);
  const bool short_header = (first & kShortHeaderBit) != 0;
  const size_t header = short_header ? 2 : 3;
  // The bytes 80 05 announce a 5-byte body after a two-byte header. The bytes 00 18 03 announce 24
  // bytes, 3 of them padding, after a three-byte header.
  const size_t length = short_header ? first & ~kShortHeaderBit : first & kLongLengthMask;
  // The first test keeps the subtraction from wrapping and makes sure input[2] exists before it is
  // read as the padding count.
  if (input.size() < header || input.size() - header < length) return std::nullopt;
  Ssl2Record record{.body = ByteVector(input.begin() + static_cast<ptrdiff_t>(header),
                                       input.begin() + static_cast<ptrdiff_t>(header + length)),
                    .padding = short_header ? uint8_t{0} : input[2]};
  input = input.subspan(header + length);
  return record;
}

// The order is secret, data, padding, count. Unlike the SSL 3.0 and TLS MACs, this one covers the
// padding. Empty means the hash failed.
ByteVector Ssl2RecordLayer::Mac(const Ssl2CipherState& state, ByteView data, ByteView padding,
                                uint32_t sequence) const {
  std::array<uint8_t, 4> count;
  EncodeInteger(sequence, count);
  HashHolder md5(HashAlgorithm::Md5);
  md5.Update(state.mac_secret_);
  md5.Update(data);
  md5.Update(padding);
  md5.Update(count);
  return md5.IsValid() ? md5.Final() : ByteVector();
}

ByteVector Ssl2RecordLayer::Seal(Ssl2CipherState* state, ByteView message) {
  // Clear messages count too: after two of them, the first encrypted record uses sequence 2.
  const uint32_t sequence = write_sequence_++;
  WireWriter out;
  if (!state) {
    out.Integer(kShortHeaderBit | static_cast<uint32_t>(message.size()), 2);
    out.Bytes(message);
    return std::move(out.Result());
  }
  const size_t block = state->Cipher().InputBlockSize();
  const size_t unpadded = kSsl2MacLength + message.size();
  // With 8-byte blocks, a 5-byte message and its 16-byte MAC make 21 bytes and get 3 of padding.
  // An 8-byte message makes 24 and gets none, because the outer remainder turns a full block into
  // 0.
  const size_t padding_length = block > 1 ? (block - unpadded % block) % block : 0;
  // Each padding byte holds the padding count, as the three-byte header does.
  const ByteVector padding(padding_length, static_cast<uint8_t>(padding_length));
  const ByteVector mac = Mac(*state, message, padding, sequence);
  if (mac.size() != kSsl2MacLength) {
    SetError(AlertLevel::Internal, AlertDescription::InternalError);
    return {};
  }
  // The MAC comes first, then the data and the padding.
  ByteVector plain(mac);
  plain.insert(plain.end(), message.begin(), message.end());
  plain.insert(plain.end(), padding.begin(), padding.end());
  const ByteVector sealed = state->Cipher().Encrypt(plain);
  WipeMemory(plain.data(), plain.size());
  CopyErrorFrom(state->Cipher());
  if (HasError() || sealed.size() != plain.size()) return {};
  // Only the three-byte header has room for a padding count, so it is used just when there is
  // padding. The length covers MAC, data and padding.
  if (padding_length > 0) {
    out.Integer(static_cast<uint32_t>(sealed.size()), 2);
    out.Integer(static_cast<uint32_t>(padding_length), 1);
  } else {
    out.Integer(kShortHeaderBit | static_cast<uint32_t>(sealed.size()), 2);
  }
  out.Bytes(sealed);
  return std::move(out.Result());
}

std::optional<ByteVector> Ssl2RecordLayer::Open(Ssl2CipherState* state, const Ssl2Record& record) {
  // The count moves on before any check, to keep step with the sender's.
  const uint32_t sequence = read_sequence_++;
  if (!state) return record.body;
  ByteVector plain = state->Cipher().Decrypt(record.body);
  CopyErrorFrom(state->Cipher());
  if (HasError()) return std::nullopt;
  // This bounds the slices below: with 3 bytes of padding the record needs at least 16 + 3 = 19
  // bytes, or the data length would wrap.
  if (plain.size() != record.body.size() || plain.size() < kSsl2MacLength + record.padding) {
    SetError(AlertLevel::Fatal, AlertDescription::IllegalParameter);
    return std::nullopt;
  }
  const ByteView all(plain);
  const ByteView received = all.first(kSsl2MacLength);
  const ByteView data = all.subspan(kSsl2MacLength, plain.size() - kSsl2MacLength - record.padding);
  const ByteView padding = all.last(record.padding);
  const ByteVector expected = Mac(*state, data, padding, sequence);
  // The comparison takes the same time wherever the first difference lies.
  if (expected.size() != kSsl2MacLength || CRYPTO_memcmp(expected.data(), received.data(), kSsl2MacLength) != 0) {
    WipeMemory(plain.data(), plain.size());
    SetError(AlertLevel::Fatal, AlertDescription::BadRecordMac);
    return std::nullopt;
  }
  ByteVector message(data.begin(), data.end());
  WipeMemory(plain.data(), plain.size());
  return message;
}

// Each round adds the 16 bytes of MD5(master key, digit, challenge, connection id), with the digit
// as an ASCII character. 32 bytes take the rounds '0' and '1'.
ByteVector Ssl2KeyMaterial(ByteView master_key, ByteView challenge, ByteView connection_id, size_t length) {
  ByteVector material;
  HashHolder md5(HashAlgorithm::Md5);
  for (uint8_t digit = '0'; material.size() < length && digit <= '9'; ++digit) {
    md5.Init();
    md5.Update(master_key);
    md5.Update(std::array{digit});
    md5.Update(challenge);
    md5.Update(connection_id);
    const ByteVector block = md5.Final();
    if (!md5.IsValid() || block.empty()) {
      Wipe(material);
      return {};
    }
    material.insert(material.end(), block.begin(), block.end());
  }
  // Ten digits give at most 160 bytes; a longer request returns empty instead of a short key.
  if (material.size() < length) {
    Wipe(material);
    return {};
  }
  material.resize(length);
  return material;
}

}  // namespace torvi
