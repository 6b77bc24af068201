/*
 * Builds OCSP requests and turns a responder's answer into a verdict on the first certificate of a
 * chain. The request's DER is needed again when the answer is checked, because the nonce in it
 * ties the two together. An answer is tested in a fixed order: its response status, its signature,
 * its nonce, then the certificate's status and times, and the first failure decides the outcome.
 * OpenSSL objects are held as raw pointers and released at the end of each function, so an added
 * early return must free them too.
 */
#include "security/certificates/ocsp_check.h"

#include <openssl/ocsp.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "security/crypto/crypto_library.h"
#include "security/crypto/public_key.h"
#include "security/security_string_ids.h"

namespace torvi {
namespace {

/// Clock skew allowed on the response's times, and the oldest response taken (seconds).
constexpr long kClockSkew = 3600;
// Equals 100 days, counted from the response's thisUpdate.
constexpr long kMaximumAge = 8640000;

// Hands ownership to the caller, who must free the result; null when the DER does not decode.
X509* Decode(ByteView der) { return DecodeLeadingCertificate(der).release(); }

/// The response repeats the request's nonce, or the responder sends none (RFC 8954 §2.1).
bool NonceAnswers(ByteView request_der, OCSP_BASICRESP* basic) {
  const uint8_t* position = request_der.data();
  OCSP_REQUEST* request = d2i_OCSP_REQUEST(nullptr, &position, static_cast<long>(request_der.size()));
  const int nonce = request ? OCSP_check_nonce(request, basic) : 0;
  OCSP_REQUEST_free(request);
  // OCSP_check_nonce gives 1 for equal nonces and -1 when only the request has one. Differing
  // nonces give 0, as does a request that does not decode here, and both are turned down.
  return nonce == 1 || nonce == -1;
}

/// Why a responder's error status (RFC 6960 §4.2.1) says nothing of the certificate.
StringId RefusedStatusReason(int status) {
  switch (status) {
    case OCSP_RESPONSE_STATUS_MALFORMEDREQUEST: return kStringOcspMalformedRequest;
    case OCSP_RESPONSE_STATUS_INTERNALERROR: return kStringOcspResponderError;
    case OCSP_RESPONSE_STATUS_TRYLATER: return kStringOcspTryLater;
    case OCSP_RESPONSE_STATUS_SIGREQUIRED: return kStringOcspSignatureRequired;
    case OCSP_RESPONSE_STATUS_UNAUTHORIZED: return kStringOcspUnauthorized;
    default: return kStringOcspUnknownStatus;
  }
}

/// The text that tells why a certificate was revoked; none for a reason without one.
StringId RevocationReason(int reason) {
  switch (reason) {
    case OCSP_REVOKED_STATUS_KEYCOMPROMISE: return kStringRevokedKeyCompromise;
    case OCSP_REVOKED_STATUS_CACOMPROMISE: return kStringRevokedCaCompromise;
    case OCSP_REVOKED_STATUS_AFFILIATIONCHANGED: return kStringRevokedAffiliationChanged;
    case OCSP_REVOKED_STATUS_SUPERSEDED: return kStringRevokedSuperseded;
    case OCSP_REVOKED_STATUS_CESSATIONOFOPERATION: return kStringRevokedCessationOfOperation;
    // Also taken when the responder gave no reason, which OpenSSL reports as -1.
    default: return StringId{0};
  }
}

}  // namespace

OcspRequest BuildOcspRequest(const std::vector<ByteVector>& chain) {
  OcspRequest built;
  if (chain.size() < 2) return built;
  ClearCryptoErrors();
  X509* leaf = Decode(chain[0]);
  X509* issuer = Decode(chain[1]);
  STACK_OF(OPENSSL_STRING)* responders = leaf ? X509_get1_ocsp(leaf) : nullptr;
  // For a null stack the count is -1, so the loop does not run when the leaf failed to decode or
  // names no responder.
  for (int i = 0; i < sk_OPENSSL_STRING_num(responders); ++i)
    built.responders.emplace_back(sk_OPENSSL_STRING_value(responders, i));
  X509_email_free(responders);
  OCSP_REQUEST* request = OCSP_REQUEST_new();
  // The id combines hashes of the issuer's name and key with the leaf's serial number, which is
  // why the second certificate of the chain is needed.
  OCSP_CERTID* id = leaf && issuer && !built.responders.empty() ? OCSP_cert_to_id(nullptr, leaf, issuer) : nullptr;
  if (request && id && OCSP_request_add0_id(request, id)) {
    // The request owns the id now; clearing the pointer keeps the OCSP_CERTID_free below from
    // freeing it twice.
    id = nullptr;
    unsigned char* der = nullptr;
    // A null value with length -1 makes OpenSSL draw a random nonce of its default length. It has
    // to be added before encoding, or the bytes sent would lack it.
    const int length = OCSP_request_add1_nonce(request, nullptr, -1) ? i2d_OCSP_REQUEST(request, &der) : 0;
    if (length > 0) built.der.assign(der, der + length);
    OPENSSL_free(der);
  }
  OCSP_CERTID_free(id);
  OCSP_REQUEST_free(request);
  X509_free(issuer);
  X509_free(leaf);
  ClearCryptoErrors();
  // Keeps the two fields in step: without a request there are no responders either.
  if (built.der.empty()) built.responders.clear();
  return built;
}

OcspOutcome CheckOcspResponse(ByteView bytes, const std::vector<ByteVector>& chain, X509_STORE* authorities, int64_t,
                              ByteView request_der) {
  if (chain.empty()) return {};
  ClearCryptoErrors();
  const uint8_t* position = bytes.data();
  OCSP_RESPONSE* response = d2i_OCSP_RESPONSE(nullptr, &position, static_cast<long>(bytes.size()));
  // Bytes that do not decode count as successful here only to pass by the error-status branch;
  // `basic` then stays null and the outcome remains Unconfirmed.
  const int response_status = response ? OCSP_response_status(response) : OCSP_RESPONSE_STATUS_SUCCESSFUL;
  OCSP_BASICRESP* basic =
      response && response_status == OCSP_RESPONSE_STATUS_SUCCESSFUL ? OCSP_response_get1_basic(response) : nullptr;
  STACK_OF(X509)* certificates = sk_X509_new_null();
  for (const ByteVector& der : chain)
    if (X509* certificate = Decode(der)) sk_X509_push(certificates, certificate);
  OcspOutcome outcome;
  X509* leaf = sk_X509_num(certificates) > 0 ? sk_X509_value(certificates, 0) : nullptr;
  // A chain of one certificate is treated as its own issuer. Both pointers are borrowed from the
  // stack, which frees them below.
  X509* issuer = sk_X509_num(certificates) > 1 ? sk_X509_value(certificates, 1) : leaf;
  if (response_status != OCSP_RESPONSE_STATUS_SUCCESSFUL) {
    outcome = {OcspVerdict::Refused, RefusedStatusReason(response_status)};
  } else if (basic && leaf) {
    // Only a signature that verifies passes: a failure to verify is no answer (RFC 6960 §3.2).
    if (OCSP_basic_verify(basic, certificates, authorities, 0) != 1) {
      outcome.verdict = OcspVerdict::BadSignature;
    } else if (!request_der.empty() && !NonceAnswers(request_der, basic)) {
      outcome = {OcspVerdict::Refused, kStringOcspAnswerForAnotherRequest};
    } else if (OCSP_CERTID* id = OCSP_cert_to_id(nullptr, leaf, issuer)) {
      int status = -1, reason = 0;
      ASN1_GENERALIZEDTIME *this_update = nullptr, *next_update = nullptr;
      // Both times point into `basic`, so they must be used before it is freed. With the skew of
      // 3600 seconds, a nextUpdate that passed 30 minutes ago is still taken, one that passed two
      // hours ago is not.
      if (OCSP_resp_find_status(basic, id, &status, &reason, nullptr, &this_update, &next_update) == 1 &&
          OCSP_check_validity(this_update, next_update, kClockSkew, kMaximumAge) == 1) {
        outcome = status == V_OCSP_CERTSTATUS_REVOKED ? OcspOutcome{OcspVerdict::Revoked, RevocationReason(reason)}
                                                      : OcspOutcome{OcspVerdict::Good};
      } else {
        outcome = {OcspVerdict::Refused, kStringOcspNoCurrentStatus};
      }
      OCSP_CERTID_free(id);
    } else {
      outcome = {OcspVerdict::Refused, kStringOcspAnswerForAnotherRequest};
    }
  }
  sk_X509_pop_free(certificates, X509_free);
  OCSP_BASICRESP_free(basic);
  OCSP_RESPONSE_free(response);
  ClearCryptoErrors();
  return outcome;
}

}  // namespace torvi
