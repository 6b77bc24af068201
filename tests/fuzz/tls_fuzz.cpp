// What a server sends a client's secure connection: records and handshake messages of SSL 2.0 to TLS 1.1, in pieces,
// after the client's hello. The client may connect again to try another version; each connection gets the same bytes.
#include "foundation/core/message_loop.h"
#include "fuzz_support.h"
#include "network/network_manager.h"
#include "security/connection/ssl_connection.h"
#include "url/url_api.h"

using namespace torvi;

namespace {

/// Stands in for the socket: keeps what the client sends and gives it the server's bytes when asked.
class ScriptedSocket final : public ProtocolComm {
 public:
  void Load() override { ++loads; }
  void SendData(ByteView data) override { sent += data.size(); }
  size_t ReadData(std::span<uint8_t> buffer) override {
    const size_t size = std::min(buffer.size(), waiting.size());
    std::copy_n(waiting.begin(), size, buffer.begin());
    waiting.remove_prefix(size);
    return size;
  }
  void Stop() override {}

  int loads = 0;
  size_t sent = 0;
  std::string_view waiting;
};

/// The HTTP layer's place: reads whatever application data get through.
class Reader final : public ProtocolComm {
 public:
  void ConnectionEstablished() override {}
  void ProcessReceivedData() override {
    std::array<uint8_t, 512> block;
    while (lower_ && lower_->ReadData(block) != 0) {
    }
  }
  void ConnectionClosed(UrlError) override { closed = true; }
  void SetProgressInformation(ProgressKind, uint64_t, WideView) override {}

  bool closed = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  const fuzz::Pieces input(data, size, 64);
  ServerName* server = UrlApi::GetServerNameNarrow("tls.test", true);
  if (!server) return 0;
  SslOptions options = SslOptions::Current();
  if (!options.Highest() || options.suites.empty()) __builtin_trap();
  {
    Reader reader;
    auto connection = MakeComm<SslConnection>(*server, uint16_t{443}, std::move(options));
    SslConnection& ssl = *connection;
    auto socket = MakeComm<ScriptedSocket>();
    ScriptedSocket& scripted = *socket;
    ssl.AttachLower(std::move(socket));
    reader.AttachLower(std::move(connection));
    ssl.Load();
    // A fallback to another version drops the socket and connects again, at most a few times.
    for (int connection_count = 1; connection_count <= 4 && connection_count == scripted.loads; ++connection_count) {
      ssl.ConnectionEstablished();
      input.Each([&](std::string_view piece, bool) {
        if (scripted.loads != connection_count || reader.closed) return;
        scripted.waiting = piece;
        ssl.ProcessReceivedData();
        RunDueMessages();
      });
      if (scripted.loads == connection_count && !reader.closed) ssl.ConnectionClosed(UrlError::None);
      RunDueMessages();
    }
    (void)ssl.GetSecurityInfo();
  }
  RunDueMessages();
  return 0;
}
