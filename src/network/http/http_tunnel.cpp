/*
 * Holds the link above back until the proxy has answered the connect request with status 200, then
 * passes data straight through; another final status closes the connection with
 * ProxyRefusedTunnel.
 */
#include "network/http/http_tunnel.h"

namespace torvi {

const HttpResponseInfo* HttpTunnel::Challenge() const {
  return reader_.Info().status == kHttpProxyAuthenticationRequired ? &reader_.Info() : nullptr;
}

void HttpTunnel::Load() {
  is_open_ = false;
  reader_ = HttpResponseReader({.method = HttpMethod::Connect, .via_proxy = true});
  ProtocolComm::Load();
}

void HttpTunnel::RequestMoreData() {
  if (is_open_) ProtocolComm::RequestMoreData();
}

void HttpTunnel::ProcessReceivedData() {
  if (is_open_) return ProtocolComm::ProcessReceivedData();
  // Byte by byte, so that what follows the head stays in the socket.
  for (uint8_t byte; ProtocolComm::ReadData({&byte, 1});) {
    std::string_view input = AsText({&byte, 1});
    std::string_view body;
    if (reader_.Read(input, body) == HttpResponseReader::Step::Error) return Refuse();
    // An interim (1xx) head is skipped, as another follows it.
    if (!reader_.HasFinalHead()) continue;
    if (reader_.Info().status != kHttpOk) return Refuse();
    // Set before the link above is told, since ReadData gives nothing while this is false.
    is_open_ = true;
    return ProtocolComm::ConnectionEstablished();
  }
}

void HttpTunnel::Refuse() {
  Stop();
  ProtocolComm::ConnectionClosed(UrlError::ProxyRefusedTunnel);
}

void HttpTunnel::ConnectionClosed(UrlError error) {
  ProtocolComm::ConnectionClosed(error == UrlError::None && !is_open_ ? UrlError::ProxyRefusedTunnel : error);
}

}  // namespace torvi
