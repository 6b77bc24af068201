// An FTP server's side of a load: the greeting and the reply to each command the client sends, then, on the port that
// the seeds name in their passive replies, a data connection with a folder listing or a file. The input is the
// replies, each ended by "\x01", then "\x02" and the data. The same data are also read as a listing and as block mode.
//
// The client connects wherever the passive replies point, so this program is meant to run alone in a network
// namespace of its own, where 127.0.0.1 holds only its servers.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "foundation/core/message_loop.h"
#include "fuzz_support.h"
#include "network/ftp/ftp_data_comm.h"
#include "url/loaders/ftp_listing.h"
#include "url/url_api.h"

using namespace torvi;

namespace {

constexpr uint16_t kDataPort = 50021;  // (127,0,0,1,195,101) in a passive reply
constexpr int kQuietMs = 1000;

int Listen(uint16_t port) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 8) != 0)
    __builtin_trap();
  return listener;
}

uint16_t PortOf(int listener) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

void WriteAll(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

/// Waits for a line from the client; false when it hangs up or says nothing for a while.
bool ReadLine(int socket) {
  char c = 0;
  while (c != '\n') {
    pollfd wait{.fd = socket, .events = POLLIN, .revents = 0};
    if (poll(&wait, 1, kQuietMs) <= 0 || recv(socket, &c, 1, 0) != 1) return false;
  }
  return true;
}

/// Sends what is left and waits until the client hangs up, so that nothing it has not read is thrown away.
void EndConnection(int socket) {
  shutdown(socket, SHUT_WR);
  char sink[256];
  for (pollfd wait{.fd = socket, .events = POLLIN, .revents = 0}; poll(&wait, 1, kQuietMs) > 0;)
    if (recv(socket, sink, sizeof sink, 0) <= 0) break;
  close(socket);
}

/// Serves the connections of one load, on threads of their own, with the replies and data of one input.
class ScriptedFtpServer {
 public:
  ScriptedFtpServer() : control_listener_(Listen(0)), data_listener_(Listen(kDataPort)) {
    std::thread([this] { Serve(control_listener_, [this](int socket) { Converse(socket); }); }).detach();
    std::thread([this] { Serve(data_listener_, [this](int socket) { WriteAll(socket, Data()); }); }).detach();
  }

  uint16_t Port() const { return PortOf(control_listener_); }

  /// The input of the next load.
  void Script(std::string_view input) {
    std::lock_guard lock(mutex_);
    const size_t data_start = input.find('\x02');
    data_ = input.substr(data_start == std::string_view::npos ? input.size() : data_start + 1);
    replies_.clear();
    for (std::string_view rest = input.substr(0, data_start); !rest.empty();) {
      const size_t end = rest.find('\x01');
      replies_.emplace_back(rest.substr(0, end));
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
  }

  std::string Data() {
    std::lock_guard lock(mutex_);
    return data_;
  }

  /// Waits for the connections of the last load to end, so that one input's connections never outlive it.
  void JoinConnections() {
    std::vector<std::thread> connections;
    {
      std::lock_guard lock(mutex_);
      connections.swap(connections_);
    }
    for (std::thread& connection : connections) connection.join();
  }

 private:
  void Serve(int listener, const std::function<void(int)>& answer) {
    for (;;) {
      const int socket = accept(listener, nullptr, nullptr);
      if (socket < 0) continue;
      const int on = 1;
      setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      std::lock_guard lock(mutex_);
      connections_.emplace_back([socket, &answer] {
        answer(socket);
        EndConnection(socket);
      });
    }
  }

  void Converse(int socket) {
    std::vector<std::string> replies;
    {
      std::lock_guard lock(mutex_);
      replies = replies_;
    }
    for (size_t index = 0; index < replies.size(); ++index) {
      if (index > 0 && !ReadLine(socket)) return;
      WriteAll(socket, replies[index]);
    }
  }

  const int control_listener_;
  const int data_listener_;
  std::mutex mutex_;
  std::vector<std::string> replies_;
  std::string data_;
  std::vector<std::thread> connections_;
};

/// What the client makes of the data alone.
void ReadData(std::string_view data) {
  (void)ParseFtpListing(data, "pub/", 1'800'000'000);
  FtpBlockDecoder decoder;
  std::array<uint8_t, 64> output;
  for (ByteView rest = AsBytes(data); !rest.empty() && !decoder.AtEndOfFile();) {
    const FtpBlockDecoder::Step step = decoder.Decode(rest, output);
    if (step.consumed > rest.size() || step.written > output.size()) __builtin_trap();
    if (step.consumed == 0 && step.written == 0) break;
    rest = rest.subspan(step.consumed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  static ScriptedFtpServer server;
  if (size < 1) return 0;
  // The first byte chooses a folder or a file, and whether to log in as a user.
  const bool folder = data[0] & 1;
  const bool user = data[0] & 2;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  server.Script(input);
  ReadData(server.Data());

  const std::string address = std::string("ftp://") + (user ? "ann:secret@" : "") +
                              "127.0.0.1:" + std::to_string(server.Port()) +
                              (folder ? "/pub/docs/" : "/pub/docs/file.txt");
  const Url url = UrlApi::GetUrlNarrow(address, true);
  MessageHandler handler;
  if (!url.Load(&handler, {})) return 0;
  if (!RunMessagesUntil([&] { return !url.IsLoading(); }, 20'000)) __builtin_trap();
  server.JoinConnections();
  return 0;
}
