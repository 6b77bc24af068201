/*
 * Keeps the list of sockets, hands them their network events and decides when a waiting one may
 * start. Events arrive as a message and are matched to sockets by token; Add, Remove and SetPaused
 * lead to StartWaiting through a timer, not directly. Each step on a socket goes through Run, so a
 * failure ends that socket and not the loop over the others. Links that were let go collect in
 * retired_ until a timer deletes them.
 */
#include "network/network_manager.h"

#include <algorithm>

#include "foundation/core/status_condition.h"
#include "foundation/messages/main_thread_poster.h"
#include "foundation/messages/message_handler.h"
#include "network/socket_comm.h"
#include "prefs/collections/network_prefs.h"

namespace torvi {
namespace {

constexpr MessageId MSG_SOCKET_EVENTS{1025};
constexpr size_t kMinimumReadBuffer = 64 * 1024;

size_t Limit(NetworkPref pref) { return static_cast<size_t>(NetworkPrefs::Get().Integer(pref)); }

}  // namespace

size_t NetworkBufferBytes() { return Limit(NetworkPref::NetworkBufferSize) * 1024; }

NetworkManager::NetworkManager() : events_([] { return MainThreadPoster::Post(MSG_SOCKET_EVENTS); }) {
  MainMessageHandler()->SetCallBack(this, MSG_SOCKET_EVENTS);
}

NetworkManager::~NetworkManager() {
  // Cleared by hand while all the other members still exist, as the links may use them when they
  // are deleted.
  retired_.Clear();
  Wipe(read_buffer_);
}

// Made at the first read, not at start: filling it then and wiping it at the end touched sixteen pages or more in
// every run, also in those that never read from a connection.
std::span<uint8_t> NetworkManager::ReadBuffer() {
  if (read_buffer_.empty()) read_buffer_.resize(std::max(NetworkBufferBytes(), kMinimumReadBuffer));
  return read_buffer_;
}

CommPtr<> NetworkManager::CreateSecureLink(ServerName& server, uint16_t port) const {
  return secure_link_factory_ ? secure_link_factory_(server, port) : nullptr;
}

void NetworkManager::HandleCallback(MessageId, MessageParam, MessageParam) {
  std::array<platform::NetEvent, 16> buffer;
  for (const platform::NetEvent& event : events_.Collect(buffer)) {
    // Looked up anew for each event, since the step for an earlier one may have removed the
    // socket. An event whose token is no longer listed is dropped.
    const auto socket = std::ranges::find(sockets_, event.token, &SocketComm::token_);
    if (socket == sockets_.end()) continue;
    SocketComm& receiver = **socket;
    Run(receiver, [&] { receiver.HandleEvent(event); });
  }
  events_.Resume();
}

void NetworkManager::Run(SocketComm& socket, const std::function<void()>& step) {
  const Status status = TrapFrame::Run(step);
  if (IsOk(status)) return;
  RecordStatusCondition(status);
  // Closing may raise as well; that second failure is dropped so that the caller's loop goes on.
  IgnoreStatus(TrapFrame::Run([&] { socket.Close(UrlError::Internal); }));
}

// Idle sockets are included, waiting ones are not: this counts the places in use now.
std::vector<SocketComm*> NetworkManager::OpenSockets(const ServerName* server) const {
  std::vector<SocketComm*> open;
  for (SocketComm* socket : sockets_) {
    if (socket->state_ == SocketComm::State::Waiting || socket->counting_ != SocketComm::Counting::Counted) continue;
    if (!server || socket->server_ == server) open.push_back(socket);
  }
  return open;
}

// Unlike OpenSockets, this skips idle sockets, which can be closed to make room, and includes
// waiting ones, which will claim a place. With a server limit of 8, six busy, one idle and two
// waiting sockets reach the limit.
bool NetworkManager::IsAtConnectionLimit(const ServerName& server) const {
  size_t total = 0;
  size_t to_server = 0;
  for (const SocketComm* socket : sockets_) {
    if (socket->idle_ || socket->counting_ != SocketComm::Counting::Counted) continue;
    ++total;
    if (socket->server_ == &server) ++to_server;
  }
  return total >= Limit(NetworkPref::MaxConnectionsTotal) || to_server >= Limit(NetworkPref::MaxConnectionsServer);
}

bool NetworkManager::HasWaitingSockets() const {
  return std::ranges::count(sockets_, SocketComm::State::Waiting, &SocketComm::state_) > 0;
}

int NetworkManager::CountOpenSockets() const { return static_cast<int>(OpenSockets(nullptr).size()); }

void NetworkManager::CloseIdleConnections() {
  // Walks a copy, because a socket removed during Close would change sockets_ under the loop.
  for (SocketComm* socket : std::vector(sockets_))
    if (socket->idle_) socket->Close(UrlError::None);
}

void NetworkManager::SetPaused(bool paused) {
  paused_ = paused;
  ScheduleWaiting();
}

void NetworkManager::DeleteLater(std::unique_ptr<ProtocolComm> comm) {
  retired_.Append(std::move(comm));
  // The link is already in the list, so if the timer cannot start, it is still owned and goes with
  // the next Clear.
  if (!retired_timer_.IsRunning()) IgnoreStatus(TrapFrame::Run([this] { retired_timer_.Start(0); }));
}

void NetworkManager::Add(SocketComm& socket) {
  // Started before the socket is listed: if this raises, sockets_ has not changed.
  waiting_timer_.Start(0);
  sockets_.push_back(&socket);
}

void NetworkManager::Remove(SocketComm& socket) {
  std::erase(sockets_, &socket);
  ScheduleWaiting();
}

void NetworkManager::ScheduleWaiting() {
  if (HasWaitingSockets()) IgnoreStatus(TrapFrame::Run([this] { waiting_timer_.Start(0); }));
}

void NetworkManager::StartWaiting() {
  // A socket that one of these steps closes is not deleted before they are over.
  for (SocketComm* socket : std::vector(sockets_)) {
    // Tested for each socket, as an earlier step may have paused the manager or changed this
    // socket's state.
    if (paused_ || socket->state_ != SocketComm::State::Waiting) continue;
    Run(*socket, [&] {
      if (MakeRoomFor(*socket)) return socket->Start();
      socket->SetProgressInformation(ProgressKind::WaitingForConnection, 0, socket->server_->DisplayName());
    });
  }
}

// Checks the server's limit first, then the total, counting again for each. At a limit the first
// idle socket in the list, the oldest, is closed; with none idle the answer is false and the
// socket goes on waiting.
bool NetworkManager::MakeRoomFor(const SocketComm& socket) {
  if (socket.counting_ == SocketComm::Counting::NotCounted) return true;
  const auto make_room = [this](const ServerName* server, NetworkPref limit) {
    const std::vector<SocketComm*> open = OpenSockets(server);
    if (open.size() < Limit(limit)) return true;
    const auto idle = std::ranges::find(open, true, &SocketComm::idle_);
    if (idle == open.end()) return false;
    (*idle)->Close(UrlError::None);
    return true;
  };
  return make_room(socket.server_.get(), NetworkPref::MaxConnectionsServer) &&
         make_room(nullptr, NetworkPref::MaxConnectionsTotal);
}

}  // namespace torvi
