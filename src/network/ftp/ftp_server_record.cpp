/*
 * Shares a limited number of control connections to one server and port among the requests for it.
 * StartRequest lists a request and then reuses an idle connection of its login, opens a new one,
 * or leaves it waiting. A request without a carrier is a waiting one; FindRequestForConnection
 * picks among these for a connection, and ConnectionEnded starts the first of them once a place is
 * free. The list at the end keeps one record for each server and port.
 */
#include "network/ftp/ftp_server_record.h"

#include <algorithm>

#include "foundation/core/status_condition.h"
#include "network/ftp/ftp_protocol.h"
#include "network/socket_comm.h"
#include "prefs/collections/network_prefs.h"

namespace torvi {

FtpServerRecord::FtpServerRecord(ServerName& server, uint16_t port) : server_(&server), port_(port) {}

FtpServerRecord::~FtpServerRecord() {
  // These requests outlive the record, and their Stop would otherwise call into a destroyed
  // object.
  for (FtpRequest* request : requests_) request->ForgetRecord();
}

bool FtpServerRecord::IsStillNeeded() const {
  // A valid address alone keeps an idle record, and with it what was learned about the server.
  return !connections_.empty() || !requests_.empty() || server_->IsAddressValid();
}

size_t FtpServerRecord::ConnectionLimit() const {
  // With a setting of 6, three control connections are allowed at first and six once use_pasv is
  // set; a setting of 1 stays 1, since halving it would allow none.
  auto limit = static_cast<size_t>(NetworkPrefs::Get().Integer(NetworkPref::MaxConnectionsServer));
  // Until extended passive mode is known to be refused, each transfer may cost a second connection.
  if (limit > 1 && !knowledge_.use_pasv) limit /= 2;
  return limit;
}

bool FtpServerRecord::StartRequest(FtpRequest& request) {
  // StartWaitingRequest passes in a request that is already listed. Erasing it first avoids a
  // duplicate and moves it to the end of the queue.
  std::erase(requests_, &request);
  requests_.push_back(&request);
  request.SetProgressInformation(ProgressKind::RequestQueued, 0, server_->DisplayName());
  bool started = false;
  // When a step in here is trapped, `started` is still false or the status is bad, so the caller
  // learns of the failure either way.
  const Status status = TrapFrame::Run([&] {
    if (FtpProtocol* connection = ChooseConnection(request)) {
      started = connection->StartRequest(request, true);
      return;
    }
    // No idle connection has this login, or it would have been chosen above. At the limit, closing
    // an idle one of another login makes room for the new connection.
    if (connections_.size() >= ConnectionLimit() && !CloseIdleConnectionOfOtherLogin(request)) {
      started = true;  // waits for a connection of its login to become free, or for one to end
      return;
    }
    CommPtr<FtpProtocol> protocol = OpenConnection();
    FtpProtocol& connection = *protocol;
    // Listed before it gets its request, because FindRequestForConnection and ConnectionEnded
    // ignore a connection without an entry. The reference taken above stays good, as only the
    // owning pointer moves.
    connections_.push_back({std::move(protocol), request.Login()});
    started = connection.StartRequest(request, false);
    if (started) connection.Load();
  });
  RecordStatusCondition(status);
  return IsOk(status) && started;
}

FtpProtocol* FtpServerRecord::ChooseConnection(const FtpRequest& request) const {
  for (const FtpConnectionEntry& entry : connections_)
    if (entry.protocol->CanTakeRequest() && entry.login == request.Login()) return entry.protocol.get();
  return nullptr;
}

bool FtpServerRecord::CloseIdleConnectionOfOtherLogin(const FtpRequest& request) {
  const auto idle = std::ranges::find_if(connections_, [&](const FtpConnectionEntry& entry) {
    return entry.protocol->CanTakeRequest() && entry.login != request.Login();
  });
  if (idle == connections_.end()) return false;
  connections_.erase(idle);
  return true;
}

CommPtr<FtpProtocol> FtpServerRecord::OpenConnection() {
  auto protocol = MakeComm<FtpProtocol>(*this);
  protocol->AttachControlSocket(MakeComm<SocketComm>(*server_, port_));
  return protocol;
}

void FtpServerRecord::RemoveRequest(FtpRequest& request) {
  std::erase(requests_, &request);
  // Read before it is cleared; a request that was still waiting has no carrier and merely leaves
  // the list.
  FtpProtocol* protocol = request.Carrier();
  request.SetCarrier(nullptr);
  if (!protocol) return;
  // Only closing the control connection stops a transfer that is under way.
  protocol->LetRequestGo();
  ConnectionEnded(*protocol);
}

FtpRequest* FtpServerRecord::FindRequestForConnection(const FtpProtocol& connection) const {
  const auto entry = std::ranges::find_if(
      connections_, [&](const FtpConnectionEntry& candidate) { return candidate.protocol.get() == &connection; });
  if (entry == connections_.end()) return nullptr;
  FtpRequest* first = nullptr;
  for (FtpRequest* request : requests_) {
    if (request->Carrier() || request->Login() != entry->login) continue;
    // If requests for folders a and b wait in that order and the connection is in b, the second
    // goes first; if neither matches, the first does.
    if (connection.IsInDirectory(*request)) return request;
    if (!first) first = request;
  }
  return first;
}

bool FtpServerRecord::HasWaitingRequest() const {
  return std::ranges::find(requests_, nullptr, &FtpRequest::Carrier) != requests_.end();
}

void FtpServerRecord::ConnectionEnded(const FtpProtocol& connection) {
  const auto entry = std::ranges::find_if(
      connections_, [&](const FtpConnectionEntry& candidate) { return candidate.protocol.get() == &connection; });
  // A connection reported twice has no entry the second time, so it does not start another waiting
  // request.
  if (entry == connections_.end()) return;
  connections_.erase(entry);
  StartWaitingRequest();
}

void FtpServerRecord::StartWaitingRequest() {
  // Searches by the carrier, so it finds the oldest listed request that has none, whatever its
  // login. StartRequest may put it back to wait.
  const auto waiting = std::ranges::find(requests_, nullptr, &FtpRequest::Carrier);
  if (waiting == requests_.end()) return;
  FtpRequest& request = **waiting;
  if (!StartRequest(request)) request.Fail(UrlError::Internal);
}

void FtpServerRecord::ResetConnections() {
  // Idle connections go at once; busy ones finish their current request first.
  std::erase_if(connections_, [](const FtpConnectionEntry& entry) { return entry.protocol->CanTakeRequest(); });
  for (FtpConnectionEntry& entry : connections_) entry.protocol->MarkNotReusable();
}

FtpServerRecord& FtpServerRecordList::FindOrCreate(ServerName& server, uint16_t port) {
  for (const auto& record : records_)
    if (record->Serves(server, port)) return *record;
  // Requests keep a plain pointer to their record, so each is allocated on its own and stays in
  // place when the vector grows.
  return *records_.emplace_back(std::make_unique<FtpServerRecord>(server, port));
}

void FtpServerRecordList::ResetConnections() {
  for (const auto& record : records_) record->ResetConnections();
}

void FtpServerRecordList::DropUnneeded() {
  std::erase_if(records_, [](const auto& record) { return !record->IsStillNeeded(); });
}

}  // namespace torvi
