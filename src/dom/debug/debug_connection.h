// The connection to a debugging proxy on the device: text messages to and from the debugging services.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/core/engine_module.h"
#include "foundation/messages/message_object.h"
#include "network/protocol_comm.h"

namespace torvi {

struct XmlTextNode;

/// A service that the proxy can enable and disable by name and send messages to.
class DebugService {
 public:
  virtual ~DebugService() = default;
  virtual WideView GetName() const = 0;
  virtual void OnEnable(WideView name) = 0;
  virtual void OnDisable(WideView name) = 0;
  virtual void OnXmlMessage(WideView service, const XmlTextNode& root) = 0;
  virtual void OnMessage(WideView service, WideView text) = 0;
  bool enabled = false;
};

/// A TCP client of the proxy. Each message either way is UTF-16 in big-endian units: its length in decimal, a space,
/// and that many units of text, which begins with the name of a service and a space.
class DebugConnection final : public ProtocolComm {
 public:
  DebugConnection() = default;
  ~DebugConnection() override;

  /// The service stays the caller's; it must outlive its registration.
  void AddService(DebugService& service) { services_.push_back(&service); }

  /// Drops any connection first. Only a dotted address is taken: no name is looked up.
  Status Connect(WideView host, uint16_t port);
  void Disconnect();
  bool IsConnected() const { return lower_ != nullptr; }
  /// Nothing while there is no connection.
  void Send(WideView service, WideView payload);

  /// Takes units that have arrived, from a socket or a test: complete messages go to the services. STATUS_ERROR when
  /// a length was malformed, which drops everything received.
  Status Receive(ByteView bytes);

  // The socket's reports.
  void ConnectionEstablished() override;
  void ProcessReceivedData() override;
  void ConnectionClosed(UrlError error) override;

 private:
  /// The "*services" announcement: the services' names, joined with ",".
  void AnnounceServices();
  Status ParseIncoming();
  void Dispatch(WideView message);

  std::vector<DebugService*> services_;
  /// Units received and not yet parsed, and an odd byte that waits for its partner.
  std::u16string incoming_;
  std::optional<uint8_t> saved_byte_;
};

/// Opens the debugging connection one second after start-up, when the developer preferences ask for it.
class DebugStarter final : public MessageObject {
 public:
  DebugStarter();
  ~DebugStarter() override;

  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;

 private:
  std::unique_ptr<DebugConnection> connection_;
};

/// The debugging connection's place in the module table.
class DebuggerModule final : public EngineModule {
 public:
 private:
  DebugStarter starter_;
};

}  // namespace torvi
