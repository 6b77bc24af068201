#pragma once

#include <compare>
#include <cstdint>

namespace torvi {

/// A protocol version as the wire gives it: 2.0 SSL 2.0, 3.0 SSL 3.0, 3.1 TLS 1.0, 3.2 TLS 1.1.
struct ProtocolVersion {
  uint8_t major = 3;
  uint8_t minor = 1;

  auto operator<=>(const ProtocolVersion&) const = default;
  bool operator==(const ProtocolVersion&) const = default;
  bool IsTls() const { return major == 3 && minor >= 1; }
  /// TLS 1.1 and later send an explicit IV in every block-cipher record.
  bool HasExplicitIv() const { return major == 3 && minor >= 2; }
};

constexpr ProtocolVersion kSsl20{2, 0};
constexpr ProtocolVersion kSsl30{3, 0};
constexpr ProtocolVersion kTls10{3, 1};
constexpr ProtocolVersion kTls11{3, 2};

}  // namespace torvi

namespace torvi {

/// Record content types (RFC 4346 §6.2.1).
enum class RecordType : uint8_t { ChangeCipherSpec = 20, Alert = 21, Handshake = 22, ApplicationData = 23 };

inline bool IsValidRecordType(uint8_t type) {
  return type >= static_cast<uint8_t>(RecordType::ChangeCipherSpec) &&
         type <= static_cast<uint8_t>(RecordType::ApplicationData);
}

}  // namespace torvi
