#pragma once

#include <vector>

#include "foundation/bytes.h"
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
};

/// Checks a stapled OCSP response for the first certificate of `chain` (DER, leaf first, up to the authority).
/// The responder must be signed for by the chain or the trusted authorities; unknown counts as good.
OcspVerdict CheckOcspResponse(ByteView response, const std::vector<ByteVector>& chain, x509_store_st* authorities,
                              int64_t now);

}  // namespace torvi
