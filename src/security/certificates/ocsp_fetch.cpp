/*
 * Sends a certificate's OCSP request to a responder by POST and passes the judged answer to the
 * caller's callback. Start builds the request, picks the address and begins the transfer; Judge
 * later checks the answer against the chain and request bytes that the object kept for it.
 */
#include "security/certificates/ocsp_fetch.h"

#include "foundation/strings/ascii.h"
#include "foundation/time/clock.h"
#include "network/server_name.h"
#include "security/certificates/authority_store.h"
#include "url/url_api.h"

namespace torvi {
namespace {

constexpr uint16_t kHttpsPort = 443;
constexpr std::string_view kRequestType = "application/ocsp-request";
constexpr std::string_view kResponseType = "application/ocsp-response";

/// The first responder that may be asked: one of http or https that is not the server being checked, which
/// could answer for itself.
Url ResponderUrl(const std::vector<NarrowString>& responders, const ServerName& server, uint16_t port) {
  for (const NarrowString& address : responders) {
    Url url = UrlApi::GetUrlNarrow(address, true);
    if (url.IsEmpty() || (url.SchemeName() != "http" && url.SchemeName() != "https")) continue;
    const uint16_t responder_port = url.ExplicitPort() ? url.ExplicitPort() : kHttpsPort;
    // With the server on port 443, an https responder on the same host without a port is passed
    // over, while one on port 8443 may be asked.
    if (EqualsIgnoreCase(url.HostName(), server.Name()) && responder_port == port) continue;
    return url;
  }
  return {};
}

}  // namespace

std::unique_ptr<OcspFetch> OcspFetch::Start(const std::vector<ByteVector>& chain, const ServerName& server,
                                            uint16_t port, Done done) {
  OcspRequest request = BuildOcspRequest(chain);
  Url url = ResponderUrl(request.responders, server, port);
  if (request.der.empty() || url.IsEmpty()) return nullptr;
  url.SetHttpMethod(HttpMethod::Post);
  // Copies the request's bytes into the URL, so this must precede the move of `request` below.
  url.SetHttpData(NarrowString(AsText(request.der)));
  url.SetRequestContentType(kRequestType);
  std::unique_ptr<OcspFetch> fetch(new OcspFetch(chain, std::move(request), std::move(done)));
  fetch->fetch_ = CertificateFetch::Start(url, [ocsp = fetch.get()](std::optional<CertificateFetch::Answer> answer) {
    const OcspOutcome outcome = ocsp->Judge(answer);
    // The callback may delete the OcspFetch and `done_` with it, so it is moved to a local first,
    // and `ocsp` must not be touched after the call.
    Done finished = std::move(ocsp->done_);
    finished(outcome);
  });
  if (!fetch->fetch_) return nullptr;
  return fetch;
}

OcspOutcome OcspFetch::Judge(const std::optional<CertificateFetch::Answer>& answer) const {
  AuthorityStore* authorities = AuthorityStore::TryGet();
  // Each of these cases gives a default outcome, which is Unconfirmed.
  if (!answer || answer->body.empty() || !EqualsIgnoreCase(answer->mime_type, kResponseType) || !authorities) return {};
  return CheckOcspResponse(AsBytes(answer->body), chain_, authorities->Store(), CurrentTimeSeconds(), request_.der);
}

}  // namespace torvi
