#pragma once

#include <memory>
#include <vector>

#include "foundation/singleton.h"
#include "network/protocol_comm.h"
#include "network/server_name.h"

namespace torvi {

class HttpProtocol;
class HttpRequest;
struct HttpResponseInfo;
struct HttpTargetRecord;

/// What its responses have shown about a server.
struct HttpServerKnowledge {
  bool IsKnownHttp11() const { return version_known && http11; }

  bool version_known = false;
  bool http11 = true;
  /// It has kept a connection open after a response.
  bool persistent = false;
  /// Its software is known to break on persistent connections, or they have failed too often.
  bool never_persistent = false;
  bool software_known = false;
  bool pipelining = false;
  /// False once a wait for "100 Continue" has timed out.
  bool answers_expect = true;
  /// It sends "100 Continue" unasked and then waits for the body again.
  bool needs_expect = false;
  /// False once repeating a request has not helped.
  bool reliable = true;
};

/// The connections to one port of a server or proxy, and the choice among them for each request.
class HttpServerRecord {
 public:
  explicit HttpServerRecord(const HttpTargetRecord& target);
  ~HttpServerRecord();

  bool Serves(const HttpTargetRecord& target) const;
  /// A secure connection to `port` of `server`, direct or through a proxy.
  bool IsSecureTo(const ServerName& server, uint16_t port) const {
    return secure_ && peer_.server.get() == &server && peer_.port == port;
  }
  bool IsStillNeeded() const;
  const HttpServerKnowledge& Knowledge() const { return knowledge_; }

  /// Queues the request on a connection, old or new, or makes it fail.
  void StartRequest(HttpRequest& request);
  /// Closes the idle connections and lets the others, but for `kept`, take no further requests.
  void ResetConnections(const HttpProtocol* kept = nullptr);

 private:
  friend class HttpProtocol;

  HttpProtocol* ChooseConnection() const;
  HttpProtocol* OpenConnection(const HttpRequest& request);
  void RemoveConnection(const HttpProtocol& connection);
  /// An unwritten request from the busiest connection, for one that has run out of work.
  HttpRequest* Rebalance();
  void LearnFrom(const HttpResponseInfo& response);
  void CheckServerHeader(const HttpResponseInfo& response);
  void CountFailure();
  void SetNonCompliant100Continue();
  /// Whether the host's own preferences are read for it: a server without a name has none.
  bool HasPreferences() const;
  WideString PreferenceKey() const;

  /// The origin server, or the proxy that is spoken to.
  const Endpoint peer_;
  /// For a secure connection: the proxy that tunnels it.
  const std::optional<Endpoint> tunnel_proxy_;
  const bool secure_;
  const bool is_proxy_;
  HttpServerKnowledge knowledge_;
  int failures_ = 0;
  std::vector<CommPtr<HttpProtocol>> connections_;
};

/// The records of all HTTP servers in use.
class HttpServerRecordList : public Singleton<HttpServerRecordList> {
 public:
  HttpServerRecord& FindOrCreate(const HttpTargetRecord& target);
  void ResetConnections();
  /// As ResetConnections, for the secure connections to `port` of `server` alone.
  void ResetSecureConnections(const ServerName& server, uint16_t port);
  /// From the message loop only.
  void DropUnneeded();

 private:
  std::vector<std::unique_ptr<HttpServerRecord>> records_;
};

}  // namespace torvi
