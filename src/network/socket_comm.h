#pragma once

#include <memory>
#include <vector>

#include "foundation/containers/ref.h"
#include "foundation/messages/timer.h"
#include "network/protocol_comm.h"
#include "network/server_name.h"
#include "platform/net/host_resolver.h"
#include "platform/net/network_event_thread.h"

namespace torvi {

/// The lowest link: waits for a place within the connection limits, looks the host up, and connects to each of its
/// addresses in turn.
class SocketComm final : public ProtocolComm {
 public:
  /// A connection that is not counted (FTP data, OCSP) is not held back by the limits either.
  enum class Counting { Counted, NotCounted };

  SocketComm(ServerName& server, uint16_t port, Counting counting = Counting::Counted);
  ~SocketComm() override { Stop(); }

  void Load() override;
  void SendData(ByteView data) override;
  size_t ReadData(std::span<uint8_t> buffer) override;
  void Stop() override;
  void SetIdle(bool idle) override;

  /// Connects to this address alone, without looking the host up.
  void SetFixedAddress(const platform::SocketAddress& address) { fixed_address_ = address; }
  /// The address in use, once connected.
  const platform::SocketAddress& PeerAddress() const { return peer_; }

 private:
  friend class NetworkManager;

  enum class State { Closed, Waiting, LookingUp, Connecting, Connected };

  void Start();
  void HandleEvent(const platform::NetEvent& event);
  void OnTimeOut();
  void FinishLookup();
  void ConnectToNextAddress();
  void FinishConnecting();
  void Flush();
  void Watch(platform::NetHandle handle, platform::NetInterest interest);
  void CloseHandles();
  void Close(UrlError error);

  Ref<ServerName> server_;
  const uint16_t port_;
  const Counting counting_;
  State state_ = State::Closed;
  /// Names this socket in events; it changes with the handle, so that stale events find nobody.
  uint64_t token_ = 0;
  std::unique_ptr<platform::HostResolver> resolver_;
  std::vector<platform::SocketAddress> untried_addresses_;
  platform::SocketAddress peer_;
  std::optional<platform::SocketAddress> fixed_address_;
  platform::Socket socket_;
  ByteVector unsent_;
  /// The last attempt's failure while connecting; once connected, how the stream ended.
  std::optional<UrlError> outcome_;
  bool idle_ = false;
  Timer timer_{[this] { OnTimeOut(); }};
};

}  // namespace torvi
