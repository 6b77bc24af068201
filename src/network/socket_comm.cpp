#include "network/socket_comm.h"

#include "network/network_manager.h"

namespace torvi {
namespace {

using platform::SocketResult;

constexpr uint32_t kLookupTimeoutMs = 60'000;
constexpr uint32_t kConnectTimeoutMs = 30'000;

UrlError ConnectError(SocketResult result) {
  if (result == SocketResult::Refused) return UrlError::ConnectionRefused;
  return result == SocketResult::Unreachable ? UrlError::NetworkUnavailable : UrlError::ConnectFailed;
}

}  // namespace

SocketComm::SocketComm(ServerName& server, uint16_t port, Counting counting)
    : server_(&server), port_(port), counting_(counting) {}

void SocketComm::Load() {
  Stop();
  NetworkManager::Get().Add(*this);
  state_ = State::Waiting;
}

void SocketComm::Start() {
  if (fixed_address_) {
    untried_addresses_ = {*fixed_address_};
    return ConnectToNextAddress();
  }
  if (server_->IsAddressValid()) {
    untried_addresses_ = server_->Addresses();
    return ConnectToNextAddress();
  }
  state_ = State::LookingUp;
  resolver_ = std::make_unique<platform::HostResolver>(server_->Name());
  Watch(resolver_->Handle(), {.read = true});
  timer_.Start(kLookupTimeoutMs);
  SetProgressInformation(ProgressKind::LookingUpHost, 0, server_->DisplayName());
}

void SocketComm::FinishLookup() {
  untried_addresses_ = resolver_->Addresses();
  server_->SetAddresses(untried_addresses_);
  ConnectToNextAddress();
}

void SocketComm::ConnectToNextAddress() {
  state_ = State::Connecting;
  while (!untried_addresses_.empty()) {
    CloseHandles();
    peer_ = untried_addresses_.front();
    peer_.port = port_;
    untried_addresses_.erase(untried_addresses_.begin());
    const SocketResult result = socket_.Connect(peer_);
    if (result == SocketResult::Done || result == SocketResult::WouldBlock) {
      Watch(socket_.Handle(), {.write = true});
      timer_.Start(kConnectTimeoutMs);
      return SetProgressInformation(ProgressKind::Connecting, 0, server_->DisplayName());
    }
    outcome_ = ConnectError(result);
  }
  if (!fixed_address_) server_->SetAddresses({});
  Close(outcome_.value_or(UrlError::HostNotFound));
}

void SocketComm::FinishConnecting() {
  if (const SocketResult result = socket_.FinishConnect(); result != SocketResult::Done) {
    outcome_ = ConnectError(result);
    return ConnectToNextAddress();
  }
  state_ = State::Connected;
  outcome_.reset();
  timer_.Stop();
  Watch(socket_.Handle(), {.read = true, .write = !unsent_.empty()});
  ConnectionEstablished();
}

void SocketComm::HandleEvent(const platform::NetEvent& event) {
  if (state_ == State::LookingUp) return FinishLookup();
  if (state_ == State::Connecting) return FinishConnecting();
  if (event.readable) ProcessReceivedData();
  if (state_ != State::Connected) return;
  if (outcome_) return Close(*outcome_);
  if (!event.writable) return;
  Flush();
  if (!unsent_.empty()) return;
  Watch(socket_.Handle(), {.read = true});
  RequestMoreData();
}

void SocketComm::OnTimeOut() {
  outcome_ = state_ == State::LookingUp ? UrlError::HostNotFound : UrlError::ConnectFailed;
  if (IsError(TrapFrame::Run([this] { ConnectToNextAddress(); }))) Close(UrlError::Internal);
}

void SocketComm::SendData(ByteView data) {
  if (state_ == State::Closed) return;
  unsent_.insert(unsent_.end(), data.begin(), data.end());
  if (state_ != State::Connected) return;
  Flush();
  Watch(socket_.Handle(), {.read = true, .write = true});
}

void SocketComm::Flush() {
  if (unsent_.empty()) return;
  const auto [result, sent] = socket_.Send(unsent_);
  // After a failure the peer's answer may still wait to be read; reading is what reports the end.
  const size_t done = result == SocketResult::Done || result == SocketResult::WouldBlock ? sent : unsent_.size();
  WipeMemory(unsent_.data(), done);
  unsent_.erase(unsent_.begin(), unsent_.begin() + static_cast<ptrdiff_t>(done));
}

size_t SocketComm::ReadData(std::span<uint8_t> buffer) {
  if (state_ != State::Connected || outcome_) return 0;
  const auto [result, received] = socket_.Receive(buffer);
  if (result == SocketResult::Closed)
    outcome_ = UrlError::None;
  else if (result == SocketResult::TimedOut)
    outcome_ = UrlError::ConnectionTimedOut;
  else if (result != SocketResult::Done && result != SocketResult::WouldBlock)
    outcome_ = UrlError::ConnectionLost;
  return received;
}

void SocketComm::SetIdle(bool idle) {
  idle_ = idle;
  if (idle) NetworkManager::Get().ScheduleWaiting();
}

void SocketComm::Watch(platform::NetHandle handle, platform::NetInterest interest) {
  NetworkManager& manager = NetworkManager::Get();
  if (token_ == 0) token_ = ++manager.last_token_;
  if (!manager.events_.Watch(handle, token_, interest)) RaiseError(STATUS_ERROR);
}

void SocketComm::CloseHandles() {
  if (token_) NetworkManager::Get().events_.Forget(resolver_ ? resolver_->Handle() : socket_.Handle());
  token_ = 0;
  resolver_.reset();
  socket_.Close();
}

void SocketComm::Stop() {
  if (state_ == State::Closed) return;
  state_ = State::Closed;
  CloseHandles();
  timer_.Stop();
  Wipe(unsent_);
  outcome_.reset();
  idle_ = false;
  NetworkManager::Get().Remove(*this);
}

void SocketComm::Close(UrlError error) {
  Stop();
  ConnectionClosed(error);
}

}  // namespace torvi
