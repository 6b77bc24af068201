#pragma once

#include <memory>

#include "security/crypto/hash_holder.h"
#include "security/protocol/protocol_version.h"

namespace torvi {

/// The MAC that protects each record of one direction.
class SslMac : public SslError {
 public:
  virtual ~SslMac();
  /// SSL 3.0 uses its own construction; TLS uses HMAC.
  static std::unique_ptr<SslMac> Create(ProtocolVersion version, HashAlgorithm algorithm);

  size_t MacLength() const { return hash_.DigestLength(); }
  virtual void SetSecret(ByteView secret) = 0;
  /// The MAC of one record's data, which does not cover the padding.
  virtual ByteVector ComputeRecordMac(uint64_t sequence, ProtocolVersion version, RecordType type, ByteView data) = 0;
  virtual std::unique_ptr<SslMac> Clone() const = 0;

 protected:
  HashHolder hash_;
};

}  // namespace torvi
