#pragma once

#include <memory>
#include <optional>

#include "security/crypto/cipher.h"
#include "security/crypto/cipher_suites.h"

namespace torvi {

/// SSL 2.0 carries one message in each record, behind a header of two bytes (top bit set, 15 bits of length) or of
/// three (14 bits of length and the count of padding bytes that a block cipher needed).
constexpr uint8_t kSsl2ShortHeaderFlag = 0x80;
constexpr size_t kSsl2MaxShortRecord = 0x7FFF;
constexpr size_t kSsl2MaxLongRecord = 0x3FFF;
constexpr size_t kSsl2MacLength = 16;
constexpr size_t kSsl2ChallengeLength = 16;
/// SSL 2.0 as its own messages write it.
constexpr uint16_t kSsl2WireVersion = 0x0002;

/// The protection of one direction of an SSL 2.0 connection: the cipher with its key and IV, and the MAC secret,
/// which is the same key. Records are counted from the first one of the connection, protected or not.
class Ssl2CipherState : public SslError {
 public:
  /// Raises like CreateSslCipher for a cipher that cannot be made.
  Ssl2CipherState(const SslCipherSuite& suite, bool write, ByteView key, ByteView iv);
  ~Ssl2CipherState();

  SslCipher& Cipher() const { return *cipher_; }

 private:
  friend class Ssl2RecordLayer;
  std::unique_ptr<SslCipher> cipher_;
  ByteVector mac_secret_;
};

/// One received SSL 2.0 record: its body and, for a three-byte header, the padding count.
struct Ssl2Record {
  ByteVector body;
  uint8_t padding = 0;
};

/// Frames, protects and opens the records of one SSL 2.0 connection, and counts them in each direction.
class Ssl2RecordLayer : public SslError {
 public:
  /// The whole record at the start of `input`, which then begins after it; none while it is incomplete.
  std::optional<Ssl2Record> Read(ByteView& input);
  /// The message as it goes on the wire: MAC, data and padding under `state`, or plain without one.
  ByteVector Seal(Ssl2CipherState* state, ByteView message);
  /// The message of a received record; none, with the reason here, when its length or MAC is wrong.
  std::optional<ByteVector> Open(Ssl2CipherState* state, const Ssl2Record& record);

 private:
  ByteVector Mac(const Ssl2CipherState& state, ByteView data, ByteView padding, uint32_t sequence) const;

  uint32_t read_sequence_ = 0;
  uint32_t write_sequence_ = 0;
};

/// The SSL 2.0 key material: MD5(master key, "0", challenge, connection id), then with "1" and so on, cut to
/// `length`; empty when a hash fails.
ByteVector Ssl2KeyMaterial(ByteView master_key, ByteView challenge, ByteView connection_id, size_t length);

}  // namespace torvi
