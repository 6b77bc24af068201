#pragma once

#include <memory>
#include <vector>

#include "foundation/containers/ref.h"
#include "foundation/singleton.h"
#include "network/ftp/ftp_request.h"
#include "network/protocol_comm.h"

namespace torvi {

class FtpProtocol;

/// The server's ways that decide which commands a connection sends. A connection takes them as they are known when it
/// opens, and keeps to them while it walks its requests.
struct FtpServerQuirks {
  bool size_unsupported = false;
  bool mode_b_unsupported = false;
  bool mdtm_unsupported = false;
  /// Paths must be walked folder by folder.
  bool walk_learned = false;
  /// The server is the one that wants MDTM in place of CWD at a file's name.
  bool warftpd = false;
};

/// What the connections to one FTP server have learned about it, for the connections that follow.
struct FtpServerKnowledge {
  FtpServerQuirks quirks;
  bool rest_tested = false;
  bool rest_supported = true;
  /// A CWD without argument is refused; "~" is the home folder.
  bool home_by_tilde = false;
  /// Extended passive mode was refused or its data connection failed.
  bool use_pasv = false;
  /// Whether extended passive mode works is known.
  bool passive_settled = false;
};

/// A control connection of a server record, and the login that it carries.
struct FtpConnectionEntry {
  CommPtr<FtpProtocol> protocol;
  FtpLogin login;
};

/// The control connections to one port of an FTP server, each logged in as one user, and the requests that wait for
/// one of them.
class FtpServerRecord {
 public:
  FtpServerRecord(ServerName& server, uint16_t port);
  ~FtpServerRecord();

  bool Serves(const ServerName& server, uint16_t port) const { return server_ == &server && port_ == port; }
  bool IsStillNeeded() const;
  ServerName& Server() const { return *server_; }
  uint16_t Port() const { return port_; }
  FtpServerKnowledge& Knowledge() { return knowledge_; }

  /// Hands the request to an idle connection of the same login, a new connection, or the queue. False on failure.
  [[nodiscard]] bool StartRequest(FtpRequest& request);
  /// A request that a connection carries takes the connection down with it.
  void RemoveRequest(FtpRequest& request);
  /// The next waiting request that `connection` may carry: one in its current folder first.
  FtpRequest* FindRequestForConnection(const FtpProtocol& connection) const;
  /// Some request waits for a connection of its own login.
  bool HasWaitingRequest() const;
  /// The connection has closed, or is closing, and takes no further request.
  void ConnectionEnded(const FtpProtocol& connection);
  void ResetConnections();

 private:
  FtpProtocol* ChooseConnection(const FtpRequest& request) const;
  size_t ConnectionLimit() const;
  bool CloseIdleConnectionOfOtherLogin(const FtpRequest& request);
  CommPtr<FtpProtocol> OpenConnection();
  void StartWaitingRequest();

  Ref<ServerName> server_;
  const uint16_t port_;
  FtpServerKnowledge knowledge_;
  /// Borrowed; each request leaves the list when it stops.
  std::vector<FtpRequest*> requests_;
  std::vector<FtpConnectionEntry> connections_;
};

/// The records of all FTP servers in use.
class FtpServerRecordList : public Singleton<FtpServerRecordList> {
 public:
  FtpServerRecord& FindOrCreate(ServerName& server, uint16_t port);
  /// Closes the idle connections and lets the others take no further request: their logins are forgotten.
  void ResetConnections();
  /// From the message loop only.
  void DropUnneeded();

 private:
  std::vector<std::unique_ptr<FtpServerRecord>> records_;
};

}  // namespace torvi
