#pragma once

#include "foundation/core/engine_module.h"
#include "security/certificates/authority_store.h"
#include "security/stores/security_options.h"

namespace torvi {

/// Secure connections: sets up the crypto library and puts a secure link into every HTTPS connection.
class SecurityModule final : public EngineModule {
 public:
  SecurityModule();
  ~SecurityModule() override;

 private:
  AuthorityStore authorities_;
  SecurityOptions options_;
};

}  // namespace torvi
