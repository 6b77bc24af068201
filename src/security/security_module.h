#pragma once

#include "foundation/core/engine_module.h"
#include "security/certificates/authority_store.h"

namespace torvi {

/// Secure connections: sets up the crypto library and puts a secure link into every HTTPS connection.
class SecurityModule final : public EngineModule {
 public:
  SecurityModule();
  ~SecurityModule() override;

 private:
  AuthorityStore authorities_;
};

}  // namespace torvi
