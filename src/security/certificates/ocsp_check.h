#pragma once

#include <vector>

#include "foundation/bytes.h"
#include "foundation/strings/wide_string.h"
#include "prefs/language/string_id.h"
#include "security/crypto/ssl_error.h"

struct x509_store_st;

namespace torvi {

enum class OcspVerdict : uint8_t {
  Good,
  Revoked,
  /// The responder's signature does not verify: the answer is worth nothing, and may be forged.
  BadSignature,
  /// The responder could not say, or said it badly: the connection's protection is lowered.
  Unconfirmed,
  /// The responder answered, but not for this request or not with a current status: an error status, another
  /// request's nonce, or no status of the certificate within its times. The protection is lowered, and the
  /// security information says why.
  Refused,
};

/// A verdict, and for a refused answer the text that says why.
struct OcspOutcome {
  OcspVerdict verdict = OcspVerdict::Unconfirmed;
  StringId reason{};
};

/// Checks an OCSP response for the first certificate of `chain` (DER, leaf first, up to the authority).
/// The responder must be signed for by the chain or the trusted authorities; unknown counts as good. An answer to
/// `request` must repeat its nonce, if it has one.
OcspOutcome CheckOcspResponse(ByteView response, const std::vector<ByteVector>& chain, x509_store_st* authorities,
                              int64_t now, ByteView request = {});

/// An OCSP request about the first certificate of a chain, with a nonce of its own, and where to send it.
struct OcspRequest {
  ByteVector der;
  /// The responders that the certificate names.
  std::vector<NarrowString> responders;
};

/// Nothing to send when the chain has no issuer for its first certificate, or the certificate names no responder.
OcspRequest BuildOcspRequest(const std::vector<ByteVector>& chain);

}  // namespace torvi
