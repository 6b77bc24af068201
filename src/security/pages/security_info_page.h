#pragma once

#include "url/pages/internal_page_writer.h"

namespace torvi {

class ServerName;
class SslSession;

/// The page that tells what protects a connection: server and port, protocol and cipher, the certificate's names,
/// the warnings the user accepted, and the certificate chains in full.
class SecurityInfoPageGenerator final : public InternalPageGenerator {
 public:
  SecurityInfoPageGenerator(const Url& target, const SslSession& session, const ServerName& server, uint16_t port)
      : InternalPageGenerator(target), session_(session), server_(server), port_(port) {}

  Status Generate() override;

 private:
  const SslSession& session_;
  const ServerName& server_;
  uint16_t port_;
};

/// Writes the session's page into a new internal URL and keeps it in the session.
void GenerateSecurityInfoPage(SslSession& session, const ServerName& server, uint16_t port);

}  // namespace torvi
