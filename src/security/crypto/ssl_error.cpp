/*
 * Records failures in SslError objects and turns them back into a Status. SetFromStatus goes
 * through SetError, which maps unknown values to internal ones, and StatusOfError later tells out
 * of memory from other failures by the description alone.
 */
#include "security/crypto/ssl_error.h"

#include <algorithm>
#include <array>

namespace torvi {
namespace {

using enum AlertDescription;

// SetError turns a description that is absent here into InternalError, so a new enumerator has to
// be added to this list too.
constexpr std::array kValidDescriptions = {
    CloseNotify,
    UnexpectedMessage,
    BadRecordMac,
    DecryptionFailed,
    RecordOverflow,
    DecompressionFailure,
    HandshakeFailure,
    NoCertificate,
    BadCertificate,
    UnsupportedCertificate,
    CertificateRevoked,
    CertificateExpired,
    CertificateUnknown,
    IllegalParameter,
    UnknownCa,
    AccessDenied,
    DecodeError,
    DecryptError,
    ExportRestriction,
    ProtocolVersion,
    InsufficientSecurity,
    InternalError,
    UserCanceled,
    NoRenegotiation,
    UnsupportedExtension,
    CertificateUnobtainable,
    UnrecognizedName,
    BadCertificateStatusResponse,
    BadCertificateHashValue,
    None,
    HandshakeFailed,
    Ssl2RecordRefused,
    HandshakeRefused,
    BadCertificateData,
    CertificateSignatureFailed,
    CertificateUnusable,
    OcspSignatureFailed,
    OcspStatusRefused,
    IssuerUnavailable,
    IssuerUnknown,
    WeakServerKey,
    OutOfMemory,
    NoVersionEnabled,
    SuitesNotLoaded,
    NoUsableOptions,
    NoEncryption,
    CertificateNotYetValid,
};

}  // namespace

// Replaces an earlier error, unlike CopyErrorFrom. With level None the object counts as free of
// error, whatever the description.
void SslError::SetError(AlertLevel level, AlertDescription description) {
  const bool valid_level = level == AlertLevel::Warning || level == AlertLevel::Fatal || level == AlertLevel::None;
  alert_.level = valid_level ? level : AlertLevel::Internal;
  alert_.description =
      std::ranges::find(kValidDescriptions, description) != kValidDescriptions.end() ? description : InternalError;
  alert_.text.clear();
}

// Call this only with a failure: STATUS_OK would be recorded as InternalError too.
void SslError::SetFromStatus(Status status) {
  SetError(AlertLevel::Internal, status == STATUS_NO_MEMORY ? OutOfMemory : InternalError);
}

Status StatusOfError(const SslError& object) {
  if (!object.HasError()) return STATUS_OK;
  return object.Alert().description == OutOfMemory ? STATUS_NO_MEMORY : STATUS_ERROR;
}

}  // namespace torvi
