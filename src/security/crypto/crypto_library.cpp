#include "security/crypto/crypto_library.h"

#include <openssl/err.h>
#include <openssl/provider.h>

namespace torvi {
namespace {

struct Providers {
  OSSL_PROVIDER* standard = nullptr;
  OSSL_PROVIDER* legacy = nullptr;
};
Providers providers;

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
  const unsigned long error = ERR_get_error();
  ClearCryptoErrors();
  if (error == 0) return false;
  const bool no_memory = ERR_GET_REASON(error) == ERR_R_MALLOC_FAILURE;
  object.SetError(AlertLevel::Internal, no_memory ? AlertDescription::OutOfMemory : AlertDescription::InternalError);
  return true;
}

void ClearCryptoErrors() { ERR_clear_error(); }

}  // namespace torvi
