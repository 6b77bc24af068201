/*
 * Wraps a non-blocking TCP socket and reports outcomes as SocketResult values instead of errno. An
 * address is parsed from text into network-order bytes, which ToHostAddress lays out as the host's
 * sockaddr for connect. Errors from connecting and from transfers pass through ResultOf. When
 * Connect gives WouldBlock, the attempt is still running, and FinishConnect settles it before Send
 * and Receive carry data.
 */
#include "platform/net/socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace torvi::platform {
namespace {

// EINPROGRESS is how a non-blocking connect says that it has begun. An interrupted call counts as
// WouldBlock too, so the caller simply tries again.
SocketResult ResultOf(int error) {
  switch (error) {
    case 0: return SocketResult::Done;
    case EAGAIN:
    case EINTR:
    case EINPROGRESS: return SocketResult::WouldBlock;
    case ECONNREFUSED: return SocketResult::Refused;
    case ENETDOWN:
    case ENETUNREACH: return SocketResult::Unreachable;
    case ETIMEDOUT: return SocketResult::TimedOut;
    default: return SocketResult::Failed;
  }
}

socklen_t ToHostAddress(const SocketAddress& address, sockaddr_storage& storage) {
  if (address.is_ipv6) {
    auto& ipv6 = reinterpret_cast<sockaddr_in6&>(storage);
    ipv6.sin6_family = AF_INET6;
    ipv6.sin6_port = htons(address.port);
    std::memcpy(&ipv6.sin6_addr, address.bytes.data(), sizeof ipv6.sin6_addr);
    return sizeof ipv6;
  }
  auto& ipv4 = reinterpret_cast<sockaddr_in&>(storage);
  ipv4.sin_family = AF_INET;
  ipv4.sin_port = htons(address.port);
  std::memcpy(&ipv4.sin_addr, address.bytes.data(), sizeof ipv4.sin_addr);
  return sizeof ipv4;
}

}  // namespace

std::optional<SocketAddress> SocketAddress::FromText(std::string_view text, uint16_t port) {
  if (text.starts_with('[') && text.ends_with(']')) text = text.substr(1, text.size() - 2);
  SocketAddress address{.is_ipv6 = text.find(':') != text.npos, .port = port};
  if (inet_pton(address.is_ipv6 ? AF_INET6 : AF_INET, std::string(text).c_str(), address.bytes.data()) != 1) return {};
  return address;
}

std::string SocketAddress::ToText() const {
  char text[INET6_ADDRSTRLEN] = {};
  inet_ntop(is_ipv6 ? AF_INET6 : AF_INET, bytes.data(), text, sizeof text);
  return text;
}

SocketResult Socket::Connect(const SocketAddress& address) {
  Close();
  sockaddr_storage storage = {};
  const socklen_t length = ToHostAddress(address, storage);
  handle_ = socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (handle_ < 0) return SocketResult::Failed;
  const int on = 1;
  setsockopt(handle_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return ResultOf(connect(handle_, reinterpret_cast<sockaddr*>(&storage), length) == 0 ? 0 : errno);
}

SocketResult Socket::FinishConnect() {
  int error = 0;
  socklen_t length = sizeof error;
  // SO_ERROR holds the outcome of the pending connect, with 0 for success. It also reads 0 while
  // the attempt is still running, hence the wait until the socket is writable.
  return ResultOf(getsockopt(handle_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 ? error : errno);
}

SocketTransfer Socket::Send(std::span<const uint8_t> data) {
  // Without MSG_NOSIGNAL, writing to a connection that the peer has closed would raise SIGPIPE and
  // by default end the process. Fewer bytes than given may be sent; the caller sends the rest.
  const ssize_t sent = send(handle_, data.data(), data.size(), MSG_NOSIGNAL);
  if (sent < 0) return {ResultOf(errno)};
  return {SocketResult::Done, static_cast<size_t>(sent)};
}

SocketTransfer Socket::Receive(std::span<uint8_t> buffer) {
  const ssize_t received = recv(handle_, buffer.data(), buffer.size(), 0);
  if (received < 0) return {ResultOf(errno)};
  // Zero bytes mean that the peer has ended its stream, except for an empty buffer, where zero
  // says nothing.
  if (received == 0 && !buffer.empty()) return {SocketResult::Closed};
  return {SocketResult::Done, static_cast<size_t>(received)};
}

void Socket::Close() {
  if (handle_ >= 0) close(handle_);
  handle_ = -1;
}

}  // namespace torvi::platform
