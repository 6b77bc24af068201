#pragma once

#include <memory>
#include <optional>

#include "security/crypto/cipher.h"
#include "security/crypto/cipher_suites.h"
#include "security/crypto/public_key.h"
#include "security/protocol/key_derivation.h"
#include "security/protocol/record_mac.h"

namespace torvi {

constexpr size_t kRecordHeaderLength = 5;
constexpr size_t kMaxPlainFragment = 0x4000;
/// A protected fragment may exceed the plain limit by its MAC, padding and IV (RFC 4346 §6.2.3).
constexpr size_t kMaxProtectedFragment = 0x4800;

/// The protection of one direction: the suite's cipher and MAC with their keys, and the record count.
class SslCipherState : public SslError {
 public:
  /// The null state: no cipher, no MAC. `write` decides the cipher's direction.
  SslCipherState();
  SslCipherState(const SslCipherSuite& suite, ProtocolVersion version, bool write);

  bool IsActive() const { return cipher_->Id() != CipherId::None || mac_->MacLength() > 0; }
  /// Sets the MAC secret, key and IV; the cipher's direction is already fixed.
  void SetKeys(const DirectionKeys& keys);

  SslCipher& Cipher() const { return *cipher_; }
  SslMac& Mac() const { return *mac_; }
  ProtocolVersion Version() const { return version_; }
  uint64_t Sequence() const { return sequence_; }
  void CountRecord() { ++sequence_; }

 private:
  std::unique_ptr<SslCipher> cipher_;
  std::unique_ptr<SslMac> mac_;
  ProtocolVersion version_;
  uint64_t sequence_ = 0;
};

/// One record of the SSL 3.0/TLS record layer. A failed protection leaves its alert here.
class SslRecord : public SslError {
 public:
  SslRecord() = default;
  SslRecord(RecordType type, ProtocolVersion version, ByteVector fragment)
      : type_(type), version_(version), fragment_(std::move(fragment)) {}

  RecordType Type() const { return type_; }
  ProtocolVersion Version() const { return version_; }
  const ByteVector& Fragment() const { return fragment_; }
  ByteVector& Fragment() { return fragment_; }

  /// The record on the wire: header and fragment.
  ByteVector Serialize() const;

  /// MAC, padding and encryption with the write state; none on failure, with the reason on this record.
  std::optional<SslRecord> Protect(SslCipherState& state);
  /// The reverse with the read state; none when the record cannot be opened (the reason on this record). The
  /// returned record carries bad_record_mac when its MAC or padding is wrong, which is reported only after the MAC
  /// has been computed.
  std::optional<SslRecord> Unprotect(SslCipherState& state);

 private:
  RecordType type_ = RecordType::Handshake;
  ProtocolVersion version_;
  ByteVector fragment_;
};

/// Collects records from a byte stream. Data may stop anywhere, so nothing is taken until a whole record is there.
class SslRecordReader : public SslError {
 public:
  /// The record at the start of `input`, which then begins after it. `protected_records` allows the longer fragment
  /// of an encrypted record.
  std::optional<SslRecord> Next(ByteView& input, bool protected_records);
};

}  // namespace torvi
