/*
 * Makes SslConnectionCreate the network manager's factory for secure links for as long as a
 * SecurityModule exists.
 */
#include "security/security_module.h"

#include "network/network_manager.h"
#include "security/connection/ssl_options.h"

namespace torvi {

SecurityModule::SecurityModule() { NetworkManager::Get().SetSecureLinkFactory(SslConnectionCreate); }

SecurityModule::~SecurityModule() {
  // Without a manager there is no registration left to clear.
  if (NetworkManager* network = NetworkManager::TryGet()) network->SetSecureLinkFactory(nullptr);
}

}  // namespace torvi
