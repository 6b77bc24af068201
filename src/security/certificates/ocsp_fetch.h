#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/messages/message_handler.h"
#include "foundation/messages/timer.h"
#include "security/certificates/ocsp_check.h"
#include "url/url.h"

namespace torvi {

class ServerName;

/// Asks the OCSP responder that a server's certificate names whether the certificate is revoked, by a POST over
/// HTTP. A responder that cannot be reached, answers late or answers something else confirms nothing; it never
/// keeps the connection from going on.
class OcspFetch final : MessageObject {
 public:
  using Done = std::function<void(OcspVerdict)>;

  /// Null when there is nobody to ask: the certificate names no responder but the server itself, or the chain
  /// lacks its issuer. Otherwise `done` hears the verdict later, once.
  static std::unique_ptr<OcspFetch> Start(const std::vector<ByteVector>& chain, const ServerName& server, uint16_t port,
                                          Done done);
  ~OcspFetch() override;

 private:
  OcspFetch(std::vector<ByteVector> chain, OcspRequest request, Url url, Done done);
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;
  void Finish(OcspVerdict verdict);
  OcspVerdict Judge() const;

  std::vector<ByteVector> chain_;
  OcspRequest request_;
  Url url_;
  Done done_;
  Timer timeout_{[this] { Finish(OcspVerdict::Unconfirmed); }};
};

}  // namespace torvi
