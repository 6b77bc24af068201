#pragma once

#include <cstdint>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

enum class AlertLevel : uint16_t { None = 0, Warning = 1, Fatal = 2, Internal = 511 };

/// TLS alert descriptions (RFC 4346 §7.2), and local reasons whose low byte is the alert that goes to the peer.
enum class AlertDescription : uint16_t {
  CloseNotify = 0,
  UnexpectedMessage = 10,
  BadRecordMac = 20,
  DecryptionFailed = 21,
  RecordOverflow = 22,
  DecompressionFailure = 30,
  HandshakeFailure = 40,
  NoCertificate = 41,
  BadCertificate = 42,
  UnsupportedCertificate = 43,
  CertificateRevoked = 44,
  CertificateExpired = 45,
  CertificateUnknown = 46,
  IllegalParameter = 47,
  UnknownCa = 48,
  AccessDenied = 49,
  DecodeError = 50,
  DecryptError = 51,
  ExportRestriction = 60,
  ProtocolVersion = 70,
  InsufficientSecurity = 71,
  InternalError = 80,
  UserCanceled = 90,
  NoRenegotiation = 100,
  UnsupportedExtension = 110,
  CertificateUnobtainable = 111,
  UnrecognizedName = 112,
  BadCertificateStatusResponse = 113,
  BadCertificateHashValue = 114,
  None = 511,
  // Local reasons.
  HandshakeFailed = 296,
  Ssl2RecordRefused = 552,
  HandshakeRefused = 808,
  BadCertificateData = 298,
  CertificateSignatureFailed = 554,
  CertificateUnusable = 810,
  OcspSignatureFailed = 1066,
  OcspStatusRefused = 1322,
  IssuerUnavailable = 304,
  IssuerUnknown = 560,
  WeakServerKey = 327,
  OutOfMemory = 336,
  NoVersionEnabled = 592,
  SuitesNotLoaded = 848,
  NoUsableOptions = 1104,
  NoEncryption = 346,
  CertificateNotYetValid = 317,
};

/// A description from here on is a local reason, not one of the wire's.
constexpr uint16_t kFirstLocalReason = 256;

inline bool IsLocalReason(AlertDescription description) {
  return static_cast<uint16_t>(description) >= kFirstLocalReason;
}

/// One alert: what went wrong and how badly.
struct SslAlert {
  AlertLevel level = AlertLevel::None;
  AlertDescription description = AlertDescription::None;
  WideString text = {};

  /// The byte that goes to the peer.
  uint8_t WireDescription() const {
    return static_cast<uint8_t>(static_cast<uint16_t>(description) % kFirstLocalReason);
  }
};

/// The error status of a secure-connection object: the first alert that explains its failure. Objects record
/// failures here and the caller tests the status after each operation.
class SslError {
 public:
  bool HasError() const { return alert_.level != AlertLevel::None; }
  const SslAlert& Alert() const { return alert_; }

  /// Unknown levels are kept as internal, unknown descriptions as internal_error.
  void SetError(AlertLevel level, AlertDescription description);
  void SetError(const SslAlert& alert) { alert_ = alert; }
  /// Out of memory, or any other raised status, as an internal alert.
  void SetFromStatus(Status status);
  /// Keeps the first error: a later one would hide the cause.
  void CopyErrorFrom(const SslError& other) {
    if (!HasError() && other.HasError()) alert_ = other.alert_;
  }
  void Reset() { alert_ = {}; }

 private:
  SslAlert alert_;
};

/// 0 without an error, STATUS_NO_MEMORY for out of memory, else STATUS_ERROR.
Status StatusOfError(const SslError& object);

}  // namespace torvi
