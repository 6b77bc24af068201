/*
 * Computes the MAC of each record in one of two ways, chosen by SslMac::Create from the protocol
 * version. The SSL 3.0 form hashes twice with the secret and pad bytes, while the TLS form leaves
 * the keying to HMAC. Both work in the shared `hash_`, restarted for each record, and need
 * SetSecret() first.
 */
#include "security/protocol/record_mac.h"

#include <array>

#include "security/protocol/ssl3_pads.h"

namespace torvi {
namespace {

std::array<uint8_t, 8> SequenceBytes(uint64_t sequence) {
  std::array<uint8_t, 8> bytes;
  EncodeInteger(sequence, bytes);
  return bytes;
}

class Ssl3Mac final : public SslMac {
 public:
  explicit Ssl3Mac(HashAlgorithm algorithm) { hash_.SetAlgorithm(algorithm); }
  ~Ssl3Mac() override { Wipe(secret_); }

  // The hash here is unkeyed, so the secret is kept to be fed into both passes of every MAC.
  void SetSecret(ByteView secret) override { secret_.assign(secret.begin(), secret.end()); }
  ByteVector ComputeRecordMac(uint64_t sequence, ProtocolVersion, RecordType type, ByteView data) override {
    const size_t pad = Ssl3PadLength(hash_.Algorithm());
    // One byte of type and two of length. SSL 3.0 leaves the version out of its MAC, so that
    // parameter goes unused.
    std::array<uint8_t, 3> header{static_cast<uint8_t>(type)};
    EncodeInteger(data.size(), std::span(header).subspan(1));
    hash_.Init();
    hash_.Update(secret_);
    hash_.UpdateRepeated(kSsl3InnerPad, pad);
    hash_.Update(SequenceBytes(sequence));
    hash_.Update(header);
    hash_.Update(data);
    const ByteVector inner = hash_.Final();
    // The same hash object runs the outer pass, so the inner digest has to be taken before this
    // restart.
    hash_.Init();
    hash_.Update(secret_);
    hash_.UpdateRepeated(kSsl3OuterPad, pad);
    hash_.Update(inner);
    CopyErrorFrom(hash_.Current());
    return hash_.Final();
  }
  std::unique_ptr<SslMac> Clone() const override { return std::make_unique<Ssl3Mac>(*this); }

 private:
  ByteVector secret_;
};

class TlsMac final : public SslMac {
 public:
  explicit TlsMac(HashAlgorithm algorithm) {
    hash_.SetAlgorithm(algorithm == HashAlgorithm::Md5 ? HashAlgorithm::HmacMd5 : HashAlgorithm::HmacSha1);
  }

  // The key stays inside `hash_` and must outlast the Init() of every record.
  void SetSecret(ByteView secret) override { hash_.SetKey(secret); }
  ByteVector ComputeRecordMac(uint64_t sequence, ProtocolVersion version, RecordType type, ByteView data) override {
    // TLS also covers the version: 100 bytes of application data in TLS 1.0 give 23, 3, 1, 0, 100.
    std::array<uint8_t, 5> header{static_cast<uint8_t>(type), version.major, version.minor};
    EncodeInteger(data.size(), std::span(header).subspan(3));
    hash_.Init();
    hash_.Update(SequenceBytes(sequence));
    hash_.Update(header);
    hash_.Update(data);
    CopyErrorFrom(hash_.Current());
    return hash_.Final();
  }
  std::unique_ptr<SslMac> Clone() const override { return std::make_unique<TlsMac>(*this); }
};

}  // namespace

SslMac::~SslMac() = default;

std::unique_ptr<SslMac> SslMac::Create(ProtocolVersion version, HashAlgorithm algorithm) {
  if (version.IsTls()) return std::make_unique<TlsMac>(algorithm);
  return std::make_unique<Ssl3Mac>(algorithm);
}

}  // namespace torvi
