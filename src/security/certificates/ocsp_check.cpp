#include "security/certificates/ocsp_check.h"

#include <openssl/ocsp.h>
#include <openssl/x509.h>

#include "security/crypto/crypto_library.h"

namespace torvi {
namespace {

/// Clock skew allowed on the response's times, and the oldest response taken (seconds).
constexpr long kClockSkew = 3600;
constexpr long kMaximumAge = 8640000;

X509* Decode(ByteView der) {
  const uint8_t* position = der.data();
  return d2i_X509(nullptr, &position, static_cast<long>(der.size()));
}

}  // namespace

OcspVerdict CheckOcspResponse(ByteView bytes, const std::vector<ByteVector>& chain, X509_STORE* authorities, int64_t) {
  if (chain.empty()) return OcspVerdict::Unconfirmed;
  ClearCryptoErrors();
  const uint8_t* position = bytes.data();
  OCSP_RESPONSE* response = d2i_OCSP_RESPONSE(nullptr, &position, static_cast<long>(bytes.size()));
  OCSP_BASICRESP* basic = response && OCSP_response_status(response) == OCSP_RESPONSE_STATUS_SUCCESSFUL
                              ? OCSP_response_get1_basic(response)
                              : nullptr;
  STACK_OF(X509)* certificates = sk_X509_new_null();
  for (const ByteVector& der : chain)
    if (X509* certificate = Decode(der)) sk_X509_push(certificates, certificate);
  OcspVerdict verdict = OcspVerdict::Unconfirmed;
  X509* leaf = sk_X509_num(certificates) > 0 ? sk_X509_value(certificates, 0) : nullptr;
  X509* issuer = sk_X509_num(certificates) > 1 ? sk_X509_value(certificates, 1) : leaf;
  if (basic && leaf) {
    // Only a signature that verifies passes: a failure to verify is no answer (RFC 6960 §3.2).
    if (OCSP_basic_verify(basic, certificates, authorities, 0) != 1) {
      verdict = OcspVerdict::BadSignature;
    } else if (OCSP_CERTID* id = OCSP_cert_to_id(nullptr, leaf, issuer)) {
      int status = -1, reason = 0;
      ASN1_GENERALIZEDTIME *this_update = nullptr, *next_update = nullptr;
      if (OCSP_resp_find_status(basic, id, &status, &reason, nullptr, &this_update, &next_update) == 1 &&
          OCSP_check_validity(this_update, next_update, kClockSkew, kMaximumAge) == 1) {
        verdict = status == V_OCSP_CERTSTATUS_REVOKED ? OcspVerdict::Revoked : OcspVerdict::Good;
      }
      OCSP_CERTID_free(id);
    }
  }
  sk_X509_pop_free(certificates, X509_free);
  OCSP_BASICRESP_free(basic);
  OCSP_RESPONSE_free(response);
  ClearCryptoErrors();
  return verdict;
}

}  // namespace torvi
