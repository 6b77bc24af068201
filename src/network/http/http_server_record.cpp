/*
 * Keeps the open connections to one port of a server or proxy, together with what its responses
 * have shown, and puts requests on these connections. StartRequest asks ChooseConnection for a
 * connection in use and falls back to OpenConnection, which builds a new stack of links. LearnFrom
 * and CountFailure change knowledge_, and ChooseConnection reads it for the next request, so one
 * response shapes how later requests are spread. The list at the end finds the record for a
 * target, or makes it, and drops records that nothing needs.
 */
#include "network/http/http_server_record.h"

#include <algorithm>

#include "foundation/core/status_condition.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "network/http/http_protocol.h"
#include "network/http/http_request.h"
#include "network/http/http_tunnel.h"
#include "network/network_manager.h"
#include "network/socket_comm.h"
#include "prefs/collections/network_prefs.h"

namespace torvi {
namespace {

constexpr int kMaxFailures = 10;
/// Longer host names have no preferences of their own.
constexpr size_t kMaxPreferenceHostLength = 4046;

const Endpoint& PeerOf(const HttpTargetRecord& target) {
  return target.SpeaksToProxy() ? *target.proxy : target.origin;
}

// A plain target never has a tunnel, even when it has a proxy.
std::optional<Endpoint> TunnelProxyOf(const HttpTargetRecord& target) {
  return target.secure ? target.proxy : std::nullopt;
}

/// How many connections are opened before requests start to queue behind each other.
size_t PersistentConnectionLimit() {
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  const auto limit = static_cast<size_t>(prefs.Integer(NetworkPref::MaxConnectionsServer));
  if (limit <= 2 || !prefs.Boolean(NetworkPref::ReduceMaxPersistentHttpConnections)) return limit;
  // Rounded up, but never below 2: a limit of 8 gives 4, 5 gives 3, and 3 or 4 gives 2.
  return limit > 4 ? (limit + 1) / 2 : 2;
}

}  // namespace

HttpServerRecord::HttpServerRecord(const HttpTargetRecord& target)
    : peer_(PeerOf(target)),
      tunnel_proxy_(TunnelProxyOf(target)),
      secure_(target.secure),
      is_proxy_(target.SpeaksToProxy()) {
  // SetNonCompliant100Continue writes this preference under the same key, so a new record can
  // start with what an earlier one found out.
  if (HasPreferences())
    knowledge_.needs_expect = NetworkPrefs::Get().Boolean(NetworkPref::NonCompliantServer100Continue, PreferenceKey());
}

HttpServerRecord::~HttpServerRecord() = default;

bool HttpServerRecord::HasPreferences() const {
  const size_t length = peer_.server->UniName().size();
  return length > 0 && length <= kMaxPreferenceHostLength;
}

WideString HttpServerRecord::PreferenceKey() const {
  return Concat(peer_.server->UniName(), u':', ToWideString(peer_.port));
}

bool HttpServerRecord::Serves(const HttpTargetRecord& target) const {
  // All four must match, so secure targets reached directly and through a tunnel have separate
  // records.
  return secure_ == target.secure && is_proxy_ == target.SpeaksToProxy() && peer_ == PeerOf(target) &&
         tunnel_proxy_ == TunnelProxyOf(target);
}

// Dropping a record loses its knowledge_, so counted failures or a valid address keep it even
// without connections.
bool HttpServerRecord::IsStillNeeded() const {
  return !connections_.empty() || failures_ > 0 || peer_.server->IsAddressValid();
}

void HttpServerRecord::StartRequest(HttpRequest& request) {
  HttpProtocol* connection = nullptr;
  const Status status = TrapFrame::Run([&] {
    // A server may close a kept connection at any moment, and a request with side effects cannot be sent again.
    // Such a request gets a connection of its own, and the one that it would have joined goes: at once when idle,
    // else once it has answered what it carries.
    if (request.HasSideEffects()) {
      if (HttpProtocol* passed_over = ChooseConnection()) passed_over->MarkClose();
    } else if (request.counting_ == SocketComm::Counting::Counted) {
      // A request with any other counting skips this and opens its own connection, whose socket
      // gets that counting.
      connection = ChooseConnection();
    }
    if (!connection) connection = OpenConnection(request);
    if (connection) connection->AddRequest(request);
  });
  RecordStatusCondition(status);
  if (IsError(status)) return request.Fail(UrlError::Internal);
  // With a good status, the connection is null only when OpenConnection could not get a secure
  // link.
  if (!connection) request.Fail(UrlError::SecureUnavailable);
}

// Null means that a new connection should be opened. With a limit of 4 and four usable connections
// carrying 3, 1, 2 and 1 requests, the second is chosen, as the first of equals wins. With only
// three usable the result is null, unless the manager is at its connection limit; then the one
// carrying 3 is chosen.
HttpProtocol* HttpServerRecord::ChooseConnection() const {
  HttpProtocol* shortest = nullptr;
  HttpProtocol* longest = nullptr;
  size_t usable = 0;
  for (const auto& connection : connections_) {
    // Connections that take no more requests do not count towards the limit either.
    if (!connection->CanAcceptRequest()) continue;
    ++usable;
    if (!shortest || connection->CountRequests() < shortest->CountRequests()) shortest = connection.get();
    if (!longest || connection->CountRequests() > longest->CountRequests()) longest = connection.get();
  }
  if (!shortest || shortest->CountRequests() == 0) return shortest;
  // http11 starts out true, so requests may queue before the first response. A server found not to
  // speak HTTP/1.1 must first have kept a connection open.
  const bool worth_queuing = !knowledge_.never_persistent && (knowledge_.http11 || knowledge_.persistent);
  if (worth_queuing && usable >= PersistentConnectionLimit()) return shortest;
  // No further connection may open: the one that carries the most has shown that the server takes requests queued.
  return NetworkManager::Get().IsAtConnectionLimit(*tunnel_proxy_.value_or(peer_).server) ? longest : nullptr;
}

// Builds from the bottom up: socket, tunnel if any, secure link if any, then HttpProtocol. Each
// link takes ownership of what lies below it.
HttpProtocol* HttpServerRecord::OpenConnection(const HttpRequest& request) {
  const Endpoint next_hop = tunnel_proxy_.value_or(peer_);
  CommPtr<> transport = MakeComm<SocketComm>(*next_hop.server, next_hop.port, request.counting_);
  const auto stack = [&transport](CommPtr<> link) {
    link->AttachLower(std::move(transport));
    transport = std::move(link);
  };
  // Not owning: the tunnel belongs to the stack under the connection that gets this pointer.
  const HttpTunnel* tunnel = nullptr;
  if (tunnel_proxy_) {
    auto link = MakeComm<HttpTunnel>(request.ComposeTunnelHeaders());
    tunnel = link.get();
    stack(std::move(link));
  }
  if (secure_) {
    // Made for peer_, not for next_hop: behind a tunnel the secure link is with the origin server.
    CommPtr<> link = NetworkManager::Get().CreateSecureLink(*peer_.server, peer_.port);
    if (!link) return nullptr;
    stack(std::move(link));
  }
  auto connection = MakeComm<HttpProtocol>(*this, tunnel);
  connection->AttachLower(std::move(transport));
  connection->Load();
  // Joins connections_ only after Load has returned, so ChooseConnection cannot find it earlier.
  return connections_.emplace_back(std::move(connection)).get();
}

void HttpServerRecord::RemoveConnection(const HttpProtocol& connection) {
  std::erase_if(connections_, [&](const auto& entry) { return entry.get() == &connection; });
}

HttpRequest* HttpServerRecord::Rebalance() {
  // Among equals the connection opened first is taken; without connections max_element gives the
  // end.
  const auto busiest =
      std::ranges::max_element(connections_, {}, [](const auto& c) { return c->CountUnwrittenRequests(); });
  return busiest == connections_.end() ? nullptr : (*busiest)->TakeUnsentRequest();
}

void HttpServerRecord::ResetConnections(const HttpProtocol* kept) {
  // Gathered first, so that connections_ is not being walked if MarkClose leads to
  // RemoveConnection.
  std::vector<HttpProtocol*> others;
  for (const auto& connection : connections_)
    if (connection.get() != kept) others.push_back(connection.get());
  for (HttpProtocol* connection : others) connection->MarkClose();
}

void HttpServerRecord::LearnFrom(const HttpResponseInfo& response) {
  if (response.is_irregular) return;
  knowledge_.version_known = true;
  knowledge_.http11 =
      response.is_http11 && (!is_proxy_ || NetworkPrefs::Get().Boolean(NetworkPref::EnableHttp11ForProxy));
  // Only ever set here: a later response that closes its connection does not take it back.
  if (!response.closes_connection) knowledge_.persistent = true;
  if (!knowledge_.software_known) CheckServerHeader(response);
}

void HttpServerRecord::CheckServerHeader(const HttpResponseInfo& response) {
  constexpr std::string_view kIis = "IIS/";
  const std::string_view software = response.headers.GetValue("Server");
  // An origin server that sends no name stays unknown, so its next response is checked again. A
  // proxy counts as known at once.
  knowledge_.software_known = is_proxy_ || !software.empty();
  knowledge_.pipelining = knowledge_.software_known;
  if (is_proxy_) return;
  if (StartsWithIgnoreCase(software, "Netscape") || (software.empty() && !response.is_http11)) {
    knowledge_.never_persistent = true;
  } else if (const size_t position = FindIgnoreCase(software, kIis); position != software.npos) {
    const int version = Atoi(software.substr(position + kIis.size()));
    // "IIS/5.0" gives 5, which turns pipelining off but passes true to MarkServerSoftware;
    // "IIS/6.0" leaves pipelining on.
    knowledge_.pipelining = version < 1 || version > 5;
    const auto state = peer_.server->SecureStates().find(peer_.port);
    if (secure_ && state != peer_.server->SecureStates().end()) state->second->MarkServerSoftware(version >= 5);
  } else if (FindIgnoreCase(software, "xitami") != software.npos) {
    knowledge_.pipelining = false;
  }
}

void HttpServerRecord::CountFailure() {
  // Keeps LearnFrom from calling CheckServerHeader again, which could turn pipelining back on.
  knowledge_.software_known = true;
  knowledge_.pipelining = false;
  // The eleventh failure is the first to set this.
  if (++failures_ > kMaxFailures) knowledge_.never_persistent = true;
}

void HttpServerRecord::SetNonCompliant100Continue() {
  knowledge_.needs_expect = true;
  // A server without a name has no key to store this under, so only this record remembers it.
  if (!peer_.server->UniName().empty())
    IgnoreStatus(NetworkPrefs::Get().WriteIntegerOverride(PreferenceKey(), NetworkPref::NonCompliantServer100Continue,
                                                          1, OverrideSource::User));
}

HttpServerRecord& HttpServerRecordList::FindOrCreate(const HttpTargetRecord& target) {
  for (const auto& record : records_)
    if (record->Serves(target)) return *record;
  // The list holds pointers, so the reference stays good while records_ grows, until DropUnneeded
  // removes the record.
  return *records_.emplace_back(std::make_unique<HttpServerRecord>(target));
}

void HttpServerRecordList::ResetConnections() {
  for (const auto& record : records_) record->ResetConnections();
}

void HttpServerRecordList::ResetSecureConnections(const ServerName& server, uint16_t port) {
  // Goes on after a match, as direct and tunnelled connections to one server have separate
  // records.
  for (const auto& record : records_)
    if (record->IsSecureTo(server, port)) record->ResetConnections();
}

void HttpServerRecordList::DropUnneeded() {
  std::erase_if(records_, [](const auto& record) { return !record->IsStillNeeded(); });
}

}  // namespace torvi
