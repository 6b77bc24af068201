#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/bytes.h"
#include "security/certificates/certificate_fetch.h"
#include "security/certificates/ocsp_check.h"

namespace torvi {

class ServerName;

/// Asks the OCSP responder that a server's certificate names whether the certificate is revoked, by a POST over
/// HTTP. A responder that cannot be reached, answers late or answers something else confirms nothing; it never
/// keeps the connection from going on.
class OcspFetch {
 public:
  using Done = std::function<void(OcspOutcome)>;

  /// Null when there is nobody to ask: the certificate names no responder but the server itself, or the chain
  /// lacks its issuer. Otherwise `done` hears the outcome later, once; it may delete the fetch.
  static std::unique_ptr<OcspFetch> Start(const std::vector<ByteVector>& chain, const ServerName& server, uint16_t port,
                                          Done done);

 private:
  OcspFetch(std::vector<ByteVector> chain, OcspRequest request, Done done)
      : chain_(std::move(chain)), request_(std::move(request)), done_(std::move(done)) {}
  OcspOutcome Judge(const std::optional<CertificateFetch::Answer>& answer) const;

  std::vector<ByteVector> chain_;
  OcspRequest request_;
  Done done_;
  std::unique_ptr<CertificateFetch> fetch_;
};

}  // namespace torvi
