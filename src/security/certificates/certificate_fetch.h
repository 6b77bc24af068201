#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "foundation/bytes.h"
#include "foundation/messages/message_handler.h"
#include "foundation/messages/timer.h"
#include "foundation/strings/wide_string.h"
#include "url/url.h"

namespace torvi {

/// Loads one address that a certificate names (its issuer's certificate, its OCSP responder) while a secure
/// connection waits. Only a whole 200 answer within 15 seconds counts.
class CertificateFetch final : MessageObject {
 public:
  struct Answer {
    NarrowString body;
    NarrowString mime_type;
  };
  /// Nothing when the address could not be loaded.
  using Done = std::function<void(std::optional<Answer>)>;

  /// Null when loading cannot start. Otherwise `done` hears the outcome later, once; it may delete the fetch.
  static std::unique_ptr<CertificateFetch> Start(Url url, Done done);
  ~CertificateFetch() override;

 private:
  CertificateFetch(Url url, Done done) : url_(std::move(url)), done_(std::move(done)) {}
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;
  void Finish(std::optional<Answer> answer);

  Url url_;
  Done done_;
  Timer timeout_{[this] { Finish(std::nullopt); }};
};

/// The address an issuer's certificate is to be had from, or an empty one.
Url IssuerAddressOf(ByteView certificate);
/// The certificate that an issuer address gave, as DER or PEM; none unless it is one certificate and not
/// self-signed.
std::optional<ByteVector> ReadFetchedIssuer(std::string_view data);

}  // namespace torvi
