#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "foundation/bytes.h"
#include "foundation/containers/list.h"
#include "foundation/strings/wide_string.h"
#include "network/url_errors.h"
#include "network/url_types.h"

namespace torvi {

class MessageHandler;
class Url;

/// What a load is doing.
enum class ProgressKind : uint8_t {
  LookingUpHost,
  Connecting,
  WaitingForConnection,
  HandshakeStarted,
  RequestSent,
  ContinueReceived,
  UploadComplete,
  BytesSent,      // with their number
  BytesReceived,  // likewise
  WaitingForCredentials,
  RequestQueued,
  RequestRepeated,
  ErrorText,  // details for the error page
  LoadingDelayed,
  /// The connection takes no further requests. With number 0 the server's other connections do the same.
  FinishConnection,
};

/// What protects a connection.
struct SecurityInfo {
  SecurityLevel level = SecurityLevel::None;
  WideString description = {};
  /// The page that tells of the connection at length: the secure link makes it and the URL layer shows it, while the
  /// protocols between them pass it on unopened. Null when there is none.
  std::shared_ptr<const Url> information_page = {};

  friend bool operator==(const SecurityInfo&, const SecurityInfo&) = default;
};

class ProtocolComm;

struct CommDeleter {
  void operator()(ProtocolComm* comm) const;
};
/// Owns a link. Letting go stops it at once but deletes it from the message loop, so it is safe inside its own calls.
template <class T = ProtocolComm>
using CommPtr = std::unique_ptr<T, CommDeleter>;

template <class T, class... Arguments>
CommPtr<T> MakeComm(Arguments&&... arguments) {
  return CommPtr<T>(new T(std::forward<Arguments>(arguments)...));
}

/// One link of a communication chain, such as HttpProtocol - secure link - HttpTunnel - SocketComm. Each owns the
/// link below. This base passes every call on. Calls go up only from the message loop, never from within a call down.
class ProtocolComm : public ListElement<ProtocolComm> {
 public:
  virtual ~ProtocolComm() = default;

  void AttachLower(CommPtr<> lower);
  /// What CommPtr does to let go.
  static void SafeDestroy(ProtocolComm* comm);

  // Towards the socket.

  /// Starts connecting, also again after Stop.
  virtual void Load();
  /// Takes all the data; RequestMoreData follows when they have left.
  virtual void SendData(ByteView data);
  /// 0 when nothing waits.
  virtual size_t ReadData(std::span<uint8_t> buffer);
  /// Ends the connection; no call comes up afterwards. Never raises.
  virtual void Stop();
  /// An idle connection may be closed to make room for another.
  virtual void SetIdle(bool idle);
  virtual SecurityInfo GetSecurityInfo() const;

  // Towards the loader.

  virtual void ConnectionEstablished();
  virtual void RequestMoreData();
  /// Data can be read. The call is repeated while any are left.
  virtual void ProcessReceivedData();
  /// The last call, made once all received data have been read. UrlError::None is an orderly end.
  virtual void ConnectionClosed(UrlError error);
  virtual void SetProgressInformation(ProgressKind kind, uint64_t number = 0, WideView text = {});
  /// The handler for whose window the connection works, should it have to ask the user something.
  virtual MessageHandler* RequestingHandler() const;
  /// The address that the connection loads, as the user is told of it; empty when no link above knows one.
  virtual NarrowString PageAddress() const;

 protected:
  ProtocolComm() = default;

  ProtocolComm* upper_ = nullptr;
  CommPtr<> lower_;
};

}  // namespace torvi
