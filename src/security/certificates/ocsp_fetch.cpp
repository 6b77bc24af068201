#include "security/certificates/ocsp_fetch.h"

#include "foundation/strings/ascii.h"
#include "foundation/time/clock.h"
#include "security/certificates/authority_store.h"
#include "url/server_name.h"
#include "url/url_api.h"
#include "url/url_data_descriptor.h"
#include "url/url_messages.h"

namespace torvi {
namespace {

/// A responder slower than this confirms nothing.
constexpr uint32_t kTimeoutMs = 15000;
constexpr int kHttpOk = 200;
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
  url.SetHttpData(NarrowString(AsText(request.der)));
  url.SetRequestContentType(kRequestType);
  std::unique_ptr<OcspFetch> fetch(new OcspFetch(chain, std::move(request), url, std::move(done)));
  MessageHandler* handler = MainMessageHandler();
  handler->SetCallBackList(fetch.get(), url.Id(), {MSG_URL_DATA_LOADED, MSG_URL_LOADING_FAILED});
  if (!url.Load(handler, {}, {.policy = ReloadPolicy::LoadAnew})) return nullptr;
  fetch->timeout_.Start(kTimeoutMs);
  return fetch;
}

OcspFetch::OcspFetch(std::vector<ByteVector> chain, OcspRequest request, Url url, Done done)
    : chain_(std::move(chain)), request_(std::move(request)), url_(std::move(url)), done_(std::move(done)) {}

OcspFetch::~OcspFetch() {
  MainMessageHandler()->UnsetCallBacks(this);
  if (url_.IsLoading()) url_.StopLoading(MainMessageHandler());
}

void OcspFetch::HandleCallback(MessageId message, MessageParam, MessageParam) {
  if (message == MSG_URL_LOADING_FAILED) return Finish(OcspVerdict::Unconfirmed);
  if (!url_.IsLoading()) Finish(Judge());
}

OcspVerdict OcspFetch::Judge() const {
  const Url answer = url_.Final();
  if (!answer.IsLoaded() || answer.HttpResponseCode() != kHttpOk || !EqualsIgnoreCase(answer.MimeType(), kResponseType))
    return OcspVerdict::Unconfirmed;
  const NarrowString body = ReadUrlBytes(answer);
  AuthorityStore* authorities = AuthorityStore::TryGet();
  if (body.empty() || !authorities) return OcspVerdict::Unconfirmed;
  return CheckOcspResponse(AsBytes(body), chain_, authorities->Store(), CurrentTimeSeconds(), request_.der);
}

void OcspFetch::Finish(OcspVerdict verdict) {
  if (!done_) return;
  timeout_.Stop();
  MainMessageHandler()->UnsetCallBacks(this);
  // The callback may delete this fetch.
  Done done = std::move(done_);
  done_ = nullptr;
  done(verdict);
}

}  // namespace torvi
