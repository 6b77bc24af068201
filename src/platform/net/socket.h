#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace torvi::platform {

/// Something that the NetworkEventThread can watch.
using NetHandle = int;

/// An IPv4 or IPv6 address with a port.
struct SocketAddress {
  /// From "10.0.0.1", "::1" or "[::1]".
  static std::optional<SocketAddress> FromText(std::string_view text, uint16_t port);
  /// Without port or brackets.
  std::string ToText() const;
  bool operator==(const SocketAddress&) const = default;

  std::array<uint8_t, 16> bytes = {};
  bool is_ipv6 = false;
  uint16_t port = 0;
};

enum class SocketResult { Done, WouldBlock, Closed, Refused, Unreachable, TimedOut, Failed };

struct SocketTransfer {
  SocketResult result;
  size_t bytes = 0;
};

/// A non-blocking TCP socket.
class Socket {
 public:
  Socket() = default;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() { Close(); }

  /// After WouldBlock, ask FinishConnect once the socket is writable.
  SocketResult Connect(const SocketAddress& address);
  SocketResult FinishConnect();
  SocketTransfer Send(std::span<const uint8_t> data);
  SocketTransfer Receive(std::span<uint8_t> buffer);
  void Close();

  bool IsOpen() const { return handle_ >= 0; }
  NetHandle Handle() const { return handle_; }

 private:
  NetHandle handle_ = -1;
};

}  // namespace torvi::platform
