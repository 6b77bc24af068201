#include "platform/windows/copy_data.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/files/device.h"
#include "platform/files/file_system.h"

namespace torvi::platform {
namespace {

constexpr size_t kMaxLength = 32 * 1024;
constexpr timeval kPatience{.tv_sec = 2};
constexpr int kWaitingSenders = 8;

/// What a packet carries, told by its first unit.
enum class Message : char16_t { Text = 1, Close = 2 };

int OpenSocketFolder() { return open(SharedObjectsFolder().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }

std::string SocketName(std::string_view name) { return std::string(name) + ".socket"; }

/// Goes by way of the open folder, because the root's own path may be too long for a socket's address.
sockaddr_un AddressOf(int folder, const std::string& name) {
  sockaddr_un address{.sun_family = AF_UNIX};
  std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s", folder, name.c_str());
  return address;
}

int MakeSocket() { return socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0); }

/// Also bounds the time that the peer can keep us waiting.
bool AdmitPeer(int connection) {
  setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &kPatience, sizeof kPatience);
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

}  // namespace

CopyDataReceiver::CopyDataReceiver(std::string_view name, std::function<void(std::u16string)> on_text,
                                   std::function<void()> on_close)
    : on_text_(std::move(on_text)),
      on_close_(std::move(on_close)),
      name_(SocketName(name)),
      folder_(OpenSocketFolder()),
      listener_(MakeSocket()) {
  const sockaddr_un address = AddressOf(folder_, name_);
  unlinkat(folder_, name_.c_str(), 0);  // A process that died may have left it.
  if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      fchmodat(folder_, name_.c_str(), kPrivateFileMode, 0) == 0 && listen(listener_, kWaitingSenders) == 0 &&
      IsOk(thread_.Start([this] { Serve(); })))
    return;
  close(std::exchange(listener_, -1));
}

CopyDataReceiver::~CopyDataReceiver() {
  if (IsListening()) {
    unlinkat(folder_, name_.c_str(), 0);
    shutdown(listener_, SHUT_RDWR);
    thread_.WaitForExit();
    close(listener_);
  }
  close(folder_);
}

// A message is one packet: its kind, the text and a terminating zero. The answer is one byte.
void CopyDataReceiver::Serve() {
  for (;;) {
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0 && errno != EINTR && errno != ECONNABORTED) return;
    if (connection < 0) continue;
    char16_t packet[kMaxLength + 2];
    const ssize_t bytes = AdmitPeer(connection) ? recv(connection, packet, sizeof packet, 0) : 0;
    const size_t length = bytes > 0 ? bytes / sizeof(char16_t) : 0;
    try {
      const bool whole = length >= 2 && packet[length - 1] == 0;
      const auto kind = static_cast<Message>(whole ? packet[0] : 0);
      bool taken = false;
      if (kind == Message::Text) {
        on_text_(std::u16string(packet + 1, length - 2));
        taken = true;
      } else if (kind == Message::Close && on_close_) {
        on_close_();
        taken = true;
      }
      if (taken) send(connection, "", 1, MSG_NOSIGNAL);
    } catch (const std::bad_alloc&) {
      // The sender gets no answer, and so learns that the text was not taken.
    }
    close(connection);
  }
}

namespace {

bool SendPacket(std::string_view name, Message kind, std::u16string_view text) {
  if (text.size() > kMaxLength) return false;
  const std::u16string message = static_cast<char16_t>(kind) + std::u16string(text);
  const int folder = OpenSocketFolder();
  const sockaddr_un address = AddressOf(folder, SocketName(name));
  const int connection = MakeSocket();
  char answer;
  const bool taken = connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                     AdmitPeer(connection) &&
                     send(connection, message.c_str(), (message.size() + 1) * sizeof(char16_t), MSG_NOSIGNAL) > 0 &&
                     recv(connection, &answer, 1, 0) == 1;
  close(connection);
  close(folder);
  return taken;
}

}  // namespace

bool SendCopyData(std::string_view name, std::u16string_view text) { return SendPacket(name, Message::Text, text); }

bool SendCloseRequest(std::string_view name) { return SendPacket(name, Message::Close, {}); }

}  // namespace torvi::platform
