#include "security/crypto/crypto_library.h"

#include <openssl/asn1err.h>
#include <openssl/err.h>
#include <openssl/provider.h>
#include <openssl/x509err.h>

namespace torvi {
namespace {

struct Providers {
  OSSL_PROVIDER* standard = nullptr;
  OSSL_PROVIDER* legacy = nullptr;
};
Providers providers;

/// What the library queues while it looks at a certificate's optional parts and finds nothing it must refuse: a
/// purpose it does not know, and a digest or key type it cannot name.
bool IsHarmless(unsigned long error) {
  const int reason = ERR_GET_REASON(error);
  switch (ERR_GET_LIB(error)) {
    case ERR_LIB_X509: return reason == X509_R_UNKNOWN_PURPOSE_ID;
    case ERR_LIB_ASN1:
      return reason == ASN1_R_UNKNOWN_MESSAGE_DIGEST_ALGORITHM || reason == ASN1_R_UNKNOWN_PUBLIC_KEY_TYPE ||
             reason == ASN1_R_UNSUPPORTED_PUBLIC_KEY_TYPE;
    default: return false;
  }
}

}  // namespace

bool EnsureCryptoLibrary() {
  if (providers.standard && providers.legacy) return true;
  ClearCryptoErrors();
  // Loading the legacy provider alone would hide the default one, so both are named.
  if (!providers.standard) providers.standard = OSSL_PROVIDER_load(nullptr, "default");
  if (!providers.legacy) providers.legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  if (providers.standard && providers.legacy) return true;
  ClearCryptoErrors();
  ShutdownCryptoLibrary();
  return false;
}

void ShutdownCryptoLibrary() {
  if (providers.legacy) OSSL_PROVIDER_unload(providers.legacy);
  if (providers.standard) OSSL_PROVIDER_unload(providers.standard);
  providers = {};
}

bool SslErrorFromQueue(SslError& object) {
  bool queued = false, certificate_data = false, no_memory = false;
  while (const unsigned long error = ERR_get_error()) {
    if (IsHarmless(error)) continue;
    queued = true;
    const int library = ERR_GET_LIB(error);
    certificate_data |= library == ERR_LIB_X509 || library == ERR_LIB_ASN1;
    no_memory |= ERR_GET_REASON(error) == ERR_R_MALLOC_FAILURE;
  }
  if (!queued) return false;
  // The first alert explains the failure; what the library adds after it does not replace it.
  if (object.HasError()) return true;
  if (no_memory)
    object.SetError(AlertLevel::Internal, AlertDescription::OutOfMemory);
  else if (certificate_data)
    object.SetError(AlertLevel::Fatal, AlertDescription::DecodeError);
  else
    object.SetError(AlertLevel::Internal, AlertDescription::InternalError);
  return true;
}

void ClearCryptoErrors() { ERR_clear_error(); }

}  // namespace torvi
