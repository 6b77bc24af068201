#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/bytes.h"
#include "support/engine/loopback_server.h"

struct evp_pkey_st;
struct x509_st;

namespace torvi {

class Url;

/// A generated page, from its UTF-16 data.
std::string PageText(const Url& url);

/// What a test certificate says about itself.
struct CertificateRequest {
  std::string common_name = "localhost";
  /// subjectAltName entries as the configuration syntax gives them: "DNS:localhost", "IP:127.0.0.1".
  std::vector<std::string> alternative_names = {"DNS:localhost", "IP:127.0.0.1"};
  /// Raw dNSName values, which may hold bytes that the configuration syntax cannot.
  std::vector<std::string> raw_dns_names;
  int64_t valid_from_days = -1;
  int64_t valid_until_days = 30;
  /// Issued by a second authority that nobody trusts.
  bool unknown_issuer = false;
  /// The signature is damaged after signing.
  bool forged = false;
  /// The certificate's key: "RSA", "DSA", or "DH" (X9.42 Diffie-Hellman, in the ffdhe2048 group).
  std::string key_type = "RSA";
  /// The OCSP responder that the certificate names, as an address.
  std::string ocsp_responder;
  /// Issued by the authority's intermediate, whose certificate is at this address when it is given.
  bool from_intermediate = false;
  std::string issuer_address;
};

/// A certificate authority made for one test, with the server certificates it issues, as PEM files in `folder`.
class TestAuthority {
 public:
  explicit TestAuthority(std::string folder);
  ~TestAuthority();

  std::string CertificatePath() const { return folder_ + "/ca.pem"; }
  std::string KeyPath() const { return folder_ + "/ca.key"; }
  /// The intermediate authority between this one and the certificates issued from_intermediate, as DER.
  std::string IntermediateDer() const;
  /// Writes PATH: the intermediate authority with its subject and key, as it was before it expired a month ago.
  void WriteExpiredIntermediate(const std::string& path) const;
  /// Writes NAME.pem and NAME.key.
  void Issue(const std::string& name, const CertificateRequest& request);
  /// Writes NAME.ocsp: this authority's OCSP answer on certificate NAME, good or revoked; a forged one is signed
  /// by an authority that nobody trusts.
  void Answer(const std::string& name, bool revoked, bool forged = false);

 private:
  std::string folder_;
  evp_pkey_st* key_;
  x509_st* certificate_;
  evp_pkey_st* stranger_key_;
  x509_st* stranger_;
  evp_pkey_st* intermediate_key_;
  x509_st* intermediate_;
};

/// openssl s_server on 127.0.0.1, serving the files of `folder` over TLS 1.0 or 1.1 with `NAME.pem` and
/// `NAME.key`. It logs the messages it sees to folder/NAME.msg and stops when killed or after two minutes.
class OpensslServer {
 public:
  OpensslServer(const std::string& folder, const std::string& name, const std::string& version,
                const std::vector<std::string>& extra = {});

  uint16_t Port() const { return port_; }
  std::string Address(const std::string& host, const std::string& path) const;
  /// The message log so far.
  std::string Messages() const;
  /// What it printed: "FILE:path" for each file served.
  std::string Output() const;

 private:
  std::string folder_;
  std::string name_;
  uint16_t port_ = 0;
  ServerProcess process_;
};

/// gnutls-serv on 127.0.0.1 as an HTTP server that describes the session, with `NAME.pem` and `NAME.key` of
/// `folder`, under a priority string. Its output goes to folder/NAME.gnutls.
class GnutlsServer {
 public:
  GnutlsServer(const std::string& folder, const std::string& name, const std::string& priority,
               const std::vector<std::string>& extra = {});

  uint16_t Port() const { return port_; }
  std::string Address(const std::string& host) const;
  std::string Output() const;

 private:
  std::string folder_;
  std::string name_;
  uint16_t port_ = 0;
  ServerProcess process_;
};

/// An OCSP responder on 127.0.0.1: each request that is posted to it is answered by openssl ocsp, signed by
/// `authority`, from an index of its certificates in `folder`.
class OcspResponder {
 public:
  OcspResponder(const std::string& folder, const TestAuthority& authority);

  std::string Address() const { return server_.Address("/"); }
  /// Lists certificate NAME.pem of the folder as good or revoked.
  void List(const std::string& name, bool revoked);
  /// The requests it has answered so far.
  int Requests() const { return static_cast<int>(server_.Requests().size()); }

 private:
  void Answer(const LoopbackServer::Exchange& exchange) const;

  std::string folder_;
  LoopbackServer server_;
};

/// Stands between the client and a server on 127.0.0.1 and lets a test change the server's records on the way.
/// Each connection is relayed by its own thread.
class RecordProxy {
 public:
  /// Gets each whole record from the server and appends what the client is to receive instead.
  using Tamper = std::function<void(ByteView record, ByteVector& out)>;
  /// Says of a record from the server that the proxy is to end both connections there, without passing it on.
  using HangUp = std::function<bool(ByteView record)>;

  RecordProxy(uint16_t server_port, Tamper tamper, HangUp hang_up = {});
  ~RecordProxy();

  uint16_t Port() const { return port_; }
  /// Everything the client sent, over all connections, once every connection has ended.
  ByteVector FromClient() const;

 private:
  void Accept();
  void Relay(int client);

  uint16_t server_port_;
  Tamper tamper_;
  HangUp hang_up_;
  uint16_t port_ = 0;
  int listener_ = -1;
  std::atomic<bool> stopping_ = false;
  mutable std::mutex mutex_;
  mutable std::condition_variable relay_ended_;
  /// Connections being relayed; guarded by `mutex_`.
  int relaying_ = 0;
  ByteVector from_client_;
  std::vector<std::thread> relays_;
  std::thread acceptor_;
};

/// Accepts every connection on 127.0.0.1 and keeps what the client sends, but never answers.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();

  uint16_t Port() const { return port_; }
  /// What each connection has sent so far, in the order they came.
  std::vector<ByteVector> Received();

 private:
  void Serve();

  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::mutex mutex_;
  std::vector<ByteVector> received_;
  std::thread thread_;
};

/// The whole records of `bytes`, as (type, fragment) pairs; a partial record at the end is left out.
std::vector<std::pair<uint8_t, ByteVector>> SplitRecords(ByteView bytes);
/// A record of `type` and version 3.`minor`.
ByteVector MakeRecord(uint8_t type, uint8_t minor, ByteView fragment);

}  // namespace torvi

namespace torvi {

/// A server made of this client's own record layer and key derivation, for what no real server does on purpose:
/// a wrong Finished, a version it should not pick, a message out of place. One connection, on its own thread.
class ScriptedServer {
 public:
  struct Script {
    uint8_t minor = 1;  // the version it answers with: 3.minor
    bool wrong_finished = false;
    /// Sends a ServerKeyExchange, which a plain RSA exchange does not allow.
    bool server_key_exchange = false;
    std::string response = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello";
    /// Ephemeral Diffie-Hellman over this group (by its library name) in place of RSA key exchange.
    std::string dh_group;
    /// Makes a group of this many bits instead, as weak ones have no name.
    int dh_bits = 0;
    /// Hangs up on a ClientHello above 3.`highest_minor`, as servers that know no later version did.
    uint8_t highest_minor = 2;
    /// The suite it picks; by default AES-128 with RSA, or with ephemeral Diffie-Hellman when a group is set.
    uint16_t suite = 0;
    /// Sends a 512-bit RSA key in a ServerKeyExchange, as export suites do.
    bool export_key = false;
    /// Sends records until the client leaves, or for a minute at most: empty ones after its ServerHello or after its
    /// first flight, or, after its ServerHello, the header of a Certificate of the largest length and then records
    /// of zeros.
    enum class Flood { None, AfterHello, LongCertificate, AfterFlight };
    Flood flood = Flood::None;
  };

  /// Serves `name`.pem with `name`.key of `folder`.
  ScriptedServer(const std::string& folder, const std::string& name, Script script);
  ~ScriptedServer();

  uint16_t Port() const { return port_; }
  // What the last connection saw. Each waits until the client has stopped connecting.
  /// The alert the client sent, as (level, description); (0, 0) when none came.
  std::pair<uint8_t, uint8_t> ClientAlert();
  /// The client's hello version, as 3.minor.
  uint8_t OfferedMinor();
  /// The suites of the client's hello, in its order.
  std::vector<uint16_t> OfferedSuites();
  /// The client's application data.
  std::string Request();
  /// The connections made so far.
  int Connections();
  /// The most that one connection's flood has sent so far.
  uint64_t MostFlooded() const { return most_flooded_; }

 private:
  void Serve();
  void NoteOffer(ByteView hello);
  void ServeConnection(int client);
  /// Floods with records of version 3.`minor`.
  void Flood(int client, uint8_t minor);
  void WaitUntilIdle();

  Script script_;
  ByteVector certificate_;
  evp_pkey_st* key_ = nullptr;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::mutex mutex_;
  std::condition_variable idle_;
  bool serving_ = false;
  int connections_ = 0;
  uint8_t offered_minor_ = 0;
  std::vector<uint16_t> offered_suites_;
  std::pair<uint8_t, uint8_t> alert_ = {0, 0};
  std::string request_;
  std::atomic<uint64_t> most_flooded_ = 0;
  std::thread thread_;
};

/// A server of SSL 2.0 alone, made of this client's own SSL 2.0 records and key material. One connection, on its
/// own thread.
class Ssl2Server {
 public:
  struct Script {
    /// The cipher kind it has, as the SSL 2.0 form writes it.
    uint32_t kind = 0x010080;
    /// Sends back something other than the challenge.
    bool wrong_verify = false;
    /// Asks for a client certificate.
    bool request_certificate = false;
    std::string response = "HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nhello2";
    /// Connections served one after the other; a later one may resume the session of an earlier one.
    int connections = 1;
  };

  Ssl2Server(const std::string& folder, const std::string& name, Script script);
  ~Ssl2Server();

  uint16_t Port() const { return port_; }
  /// The client's request, and the SSL 2.0 ERROR code it sent (0 for none). Wait for the connection's end.
  std::string Request();
  uint16_t ClientError();
  /// The version the CLIENT-HELLO offered, as it is written there.
  uint16_t OfferedVersion();
  /// The padding that the encrypted master key came in, as the server's key opened it.
  ByteVector MasterKeyPadding();
  /// The client answered the request for a certificate with one whose key signed the response.
  bool ClientCertificateVerified();
  /// The connections that resumed the session.
  int Resumed();

 private:
  void Serve();
  void ServeConnection(int client, int connection);

  static constexpr std::array<uint8_t, 16> kSessionId = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

  Script script_;
  ByteVector certificate_;
  evp_pkey_st* key_ = nullptr;
  int listener_ = -1;
  uint16_t port_ = 0;
  ByteVector session_master_;
  ByteVector session_argument_;
  int resumed_ = 0;
  std::string request_;
  uint16_t client_error_ = 0;
  uint16_t offered_version_ = 0;
  ByteVector master_key_padding_;
  bool client_certificate_verified_ = false;
  std::thread thread_;
};

}  // namespace torvi
