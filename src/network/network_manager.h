#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "foundation/messages/message_object.h"
#include "foundation/messages/timer.h"
#include "foundation/singleton.h"
#include "network/protocol_comm.h"
#include "platform/net/network_event_thread.h"

namespace torvi {

class ServerName;
class SocketComm;

/// Runs the sockets on the core thread: delivers their events and keeps them within the connection limits.
/// The size that the "Network Buffer Size" setting, in kilobytes, gives a piece read or written at once.
size_t NetworkBufferBytes();

class NetworkManager final : public Singleton<NetworkManager>, private MessageObject {
 public:
  /// Makes the link that goes between an HTTP connection and its socket or tunnel; null when it cannot.
  using SecureLinkFactory = std::function<CommPtr<>(ServerName& server, uint16_t port)>;

  NetworkManager();
  ~NetworkManager() override;

  void SetSecureLinkFactory(SecureLinkFactory factory) { secure_link_factory_ = std::move(factory); }
  /// Null without a factory.
  CommPtr<> CreateSecureLink(ServerName& server, uint16_t port) const;

  /// True when a further connection to `server` would have to wait for a busy one to end.
  bool IsAtConnectionLimit(const ServerName& server) const;
  bool HasWaitingSockets() const;
  int CountOpenSockets() const;
  void CloseIdleConnections();
  /// While paused, waiting sockets stay waiting.
  void SetPaused(bool paused);

  /// Scratch space for one read from a connection; not to be held across calls.
  std::span<uint8_t> ReadBuffer();
  void DeleteLater(std::unique_ptr<ProtocolComm> comm);

 private:
  friend class SocketComm;

  void HandleCallback(MessageId message, MessageParam, MessageParam) override;
  void Add(SocketComm& socket);
  void Remove(SocketComm& socket);
  void ScheduleWaiting();
  void StartWaiting();
  bool MakeRoomFor(const SocketComm& socket);
  /// Of the counted sockets that are open: all, or those to one server.
  std::vector<SocketComm*> OpenSockets(const ServerName* server) const;
  static void Run(SocketComm& socket, const std::function<void()>& step);

  SecureLinkFactory secure_link_factory_;
  ByteVector read_buffer_;
  /// Oldest first.
  std::vector<SocketComm*> sockets_;
  OwningList<ProtocolComm> retired_;
  uint64_t last_token_ = 0;
  bool paused_ = false;
  Timer waiting_timer_{[this] { StartWaiting(); }};
  Timer retired_timer_{[this] { retired_.Clear(); }};
  platform::NetworkEventThread events_;
};

}  // namespace torvi
