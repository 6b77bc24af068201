#pragma once

#include "network/http/http_response_reader.h"
#include "network/protocol_comm.h"

namespace torvi {

/// Asks a proxy for a tunnel and then passes bytes through. Nothing that the proxy itself says reaches the link above.
class HttpTunnel final : public ProtocolComm {
 public:
  explicit HttpTunnel(NarrowString connect_request) : connect_request_(std::move(connect_request)) {}
  ~HttpTunnel() override { Wipe(connect_request_); }

  /// The proxy's 407 response, when that is why the connection closed.
  const HttpResponseInfo* Challenge() const;

  void Load() override;
  size_t ReadData(std::span<uint8_t> buffer) override { return is_open_ ? ProtocolComm::ReadData(buffer) : 0; }
  void ConnectionEstablished() override { SendData(AsBytes(connect_request_)); }
  void RequestMoreData() override;
  void ProcessReceivedData() override;
  void ConnectionClosed(UrlError error) override;

 private:
  void Refuse();

  NarrowString connect_request_;
  HttpResponseReader reader_;
  bool is_open_ = false;
};

}  // namespace torvi
