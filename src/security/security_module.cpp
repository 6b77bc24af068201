#include "security/security_module.h"

#include "network/network_manager.h"
#include "security/connection/ssl_options.h"
#include "security/crypto/crypto_library.h"

namespace torvi {

SecurityModule::SecurityModule() {
  // Without the crypto library there are no secure links, and HTTPS fails as unavailable.
  if (!EnsureCryptoLibrary()) return;
  NetworkManager::Get().SetSecureLinkFactory(SslConnectionCreate);
}

SecurityModule::~SecurityModule() {
  if (NetworkManager* network = NetworkManager::TryGet()) network->SetSecureLinkFactory(nullptr);
}

}  // namespace torvi
