#pragma once

#include <memory>
#include <optional>

#include "foundation/containers/ref.h"
#include "foundation/messages/timer.h"
#include "network/protocol_comm.h"
#include "security/certificates/certificate_handler.h"
#include "security/certificates/client_certificates.h"
#include "security/certificates/ocsp_fetch.h"
#include "security/connection/protection_warnings.h"
#include "security/connection/server_record.h"
#include "security/connection/ssl_options.h"
#include "security/connection/version_fallback.h"
#include "security/protocol/record.h"
#include "security/protocol/ssl2_record.h"
#include "security/protocol/version_handler.h"

namespace torvi {

/// The secure link of an HTTPS connection: towards the HTTP layer a plain byte pipe, towards the socket SSL 2.0,
/// SSL 3.0, TLS 1.0 or TLS 1.1 records. It runs the handshake, checks the server's certificate and asks the user about
/// problems before a single request byte leaves.
class SslConnection final : public ProtocolComm {
 public:
  enum class State : uint8_t {
    Idle,
    WaitingForSession,    // another connection is negotiating the session to resume
    HelloSent,            // waiting for the ServerHello
    Handshaking,          // the server's messages, then the client's reply
    WaitingForUser,       // a certificate question is open
    CheckingCertificate,  // the certificate's issuer or OCSP responder is being asked
    Connected,            // application data flows
    Closed,
  };

  SslConnection(ServerName& server, uint16_t port, SslOptions options);
  ~SslConnection() override;

  State GetState() const { return state_; }
  /// The negotiated version, once the ServerHello has been read.
  std::optional<ProtocolVersion> Version() const;
  /// The session in use; null before the ServerHello.
  const SslSession* Session() const { return session_.get(); }
  /// True when the handshake resumed a session.
  bool Resumed() const { return link_.session_use == SessionUse::Resumed; }

  // Towards the socket.
  void Load() override;
  void SendData(ByteView data) override;
  size_t ReadData(std::span<uint8_t> buffer) override;
  void Stop() override;
  SecurityInfo GetSecurityInfo() const override;

  // Towards the HTTP layer.
  void ConnectionEstablished() override;
  void RequestMoreData() override;
  void ProcessReceivedData() override;
  void ConnectionClosed(UrlError error) override;

 private:
  void Reset();
  void StartHandshake();
  void SendClientHello();
  /// The session this handshake makes, once the server has not resumed one.
  SslSession& StartNewSession();
  /// The versions to offer, from what the server record knows; none when the switches leave nothing.
  std::optional<HelloVersions> ChooseVersions(std::optional<ProtocolVersion> resumed);
  /// The SSL 3.0/TLS suites of the hello: the enabled ones, or their strong ones when the server is marked so.
  std::vector<const SslCipherSuite*> OfferedSuites() const;
  ByteVector BuildClientHello();
  void SendSsl2ClientHello();

  // Records.
  /// Handles the whole records that have arrived, then drops their bytes.
  void ReadRecords();
  void ReadTlsRecords();
  /// The server has sent more than a waiting handshake keeps.
  void RefuseExcessInput();
  void HandleRecord(SslRecord& record);
  void HandleAlerts(ByteView fragment);
  void HandleChangeCipherSpec(ByteView fragment);
  void HandleHandshakeData(ByteView fragment);
  void WriteRecord(RecordType type, ByteView payload);
  void SendHandshakeMessage(HandshakeType type, ByteView body);
  void SendAlert(const SslAlert& alert);
  void FlushApplicationData();

  // Handshake messages.
  void HandleHandshakeMessage(HandshakeType type, ByteView body, ByteView whole);
  void HandleServerHello(ByteView body);
  void ResumeSession(const SslCipherSuite& suite, ProtocolVersion version);
  void HandleCertificate(ByteView body);
  void HandleServerKeyExchange(ByteView body);
  bool IsEphemeralDiffieHellman() const;
  /// Ephemeral or in the certificate.
  bool IsDiffieHellman() const;
  bool IsWeakDiffieHellmanGroup(int bits) const;
  void HandleCertificateRequest(ByteView body);
  /// Sends the certificate the user chose a moment ago for this server, or asks which to send.
  void OfferClientCertificate(std::vector<ClientCertificateCandidate> candidates);
  void AskForClientCertificate(std::vector<ClientCertificateCandidate> candidates);
  /// Unlocks the key of `certificate`, then goes on to send it.
  void UseClientCertificate(const ClientCertificateCandidate& certificate);
  /// Goes on with what arrived while the user was asked.
  void ResumeAfterWait();
  void SendClientCertificate();
  void SendCertificateVerify();
  void HandleCertificateStatus(ByteView body);
  void HandleServerHelloDone(ByteView body);
  void HandleFinished(ByteView body);
  bool SetUpPendingStates();
  void RunPendingActions();
  void SendClientKeyExchange();
  void Complete();

  // SSL 2.0.
  /// Looks at the first bytes of the server's answer to an SSL 2.0 hello; false when it failed.
  bool TakeSsl2Answer();
  void ReadSsl2Records();
  void HandleSsl2Message(ByteView message);
  void HandleSsl2ServerHello(ByteView body);
  void HandleSsl2Error(ByteView body);
  void ResumeSsl2Session(ByteView connection_id);
  /// Both directions' next cipher states from the master key; false when that failed.
  bool MakeSsl2Keys(ByteView master, ByteView key_argument);
  void SendSsl2ClientMasterKey();
  void SwitchSsl2Ciphers();
  void SendSsl2ClientFinished();
  void SendSsl2ClientCertificate();
  void SendSsl2Error(const SslAlert& alert);
  void WriteSsl2Message(ByteView message);

  // Certificates.
  void EvaluateServerCertificate();
  /// Fetches the issuer of a chain that stops short of an authority from the address its top names, once. False
  /// when there is nothing to fetch.
  bool FetchMissingIssuer();
  void OnIssuerFetched(std::optional<ByteVector> issuer);
  /// Asks the certificate's OCSP responder, unless the server stapled its answer or one is remembered. False
  /// when the handshake has to wait for the answer or has failed.
  bool CheckRevocation();
  void OnRevocationChecked(const OcspOutcome& outcome);
  void WarnAboutCertificate();
  void RememberCertificate(const CertificateNames& names, bool name_matched);
  /// Accepted for the run: later connections to this server and port are not asked again.
  void AcceptCertificate(const ByteVector& leaf);
  /// Without a message of its own, the question's message is its comments, one a line.
  void AskAboutCertificate(const WideString& title, const WideString& message, const std::vector<WideString>& comments,
                           SslAlert refusal);
  /// What the user is told about each certificate of a question, before its details: the address of the page that
  /// wants the connection (when a page does), the protocol and the suite of the connection, and `comments`.
  void DescribeForQuestion(std::vector<CertificateSummary>& certificates, const std::vector<WideString>& comments);
  /// The self-signed root that the chain ends in, when the authorities lack it.
  std::optional<ByteVector> InstallableRoot() const;
  void ContinueAfterCertificate();
  /// Goes on with the handshake after a wait, with `step` first.
  void Resume(const std::function<void()>& step);
  bool IsWaiting() const { return state_ == State::WaitingForUser || state_ == State::CheckingCertificate; }
  /// The handshake waits for the user or for a certificate check, whose time is not the server's.
  void BeginWait(State waiting);
  void EndWait();
  /// The server has used up its time for the handshake.
  void HandshakeTimedOut();
  void DescribeSuite();
  /// The level that the suite and the server's keys give, whatever the user decided.
  SuiteProtection NegotiatedProtection() const;

  // Failure and close.
  void Fail(AlertLevel level, AlertDescription description, bool from_peer = false);
  void Fail(const SslAlert& alert, bool from_peer = false);
  /// The address the user is told of: the page that the connection loads, or else the server's own.
  WideString ShownAddress() const;
  WideString AlertMessage(const SslAlert& alert, bool from_peer) const;
  void CloseOrderly();
  /// Whether a failure of the handshake may be the version's, so that another hello may succeed. `hung_up` when the
  /// server closed the connection or said nothing.
  bool MayFallBack(bool hung_up = false) const;
  /// Whether a failed hello may be followed by one of a lower version. `local_failure` when this side failed it.
  bool MayOfferOlderVersions(bool local_failure) const;
  /// The server sent a weak Diffie-Hellman group: a new connection offers it strong suites only.
  /// False when no new connection may be made.
  bool RetryStrongOnly(const SslAlert& alert);
  /// Records what was learnt; true when a new connection tries again.
  bool FallBack(const FallbackStep& step);
  /// Drops the socket and connects again, before any request byte has left.
  void Reconnect();
  /// The server closed the connection, or did not answer, during the handshake.
  void HungUp();
  /// After a refusal: true when a new connection sends the client certificate that probing withheld.
  bool WithheldCertificateRefused();
  void DeliverReceivedData();

  /// How the session of a handshake came about.
  enum class SessionUse { New, Offered, Resumed };
  /// The form of the server's answer, once its first bytes have been looked at.
  enum class AnswerForm { NotInspected, Records, Ssl2 };

  /// What one connection to the server has made and received. Each new connection starts from none of it.
  struct Link {
    /// The version of the ServerHello.
    std::optional<ProtocolVersion> negotiated;
    std::unique_ptr<SslVersionHandler> handler;
    /// Handshake messages sent before the version, and so the handler, is known.
    ByteVector transcript;
    const SslCipherSuite* suite = nullptr;
    SessionUse session_use = SessionUse::New;

    std::unique_ptr<SslCipherState> read_state;
    std::unique_ptr<SslCipherState> write_state;
    std::unique_ptr<SslCipherState> pending_read;
    std::unique_ptr<SslCipherState> pending_write;

    std::unique_ptr<CertificateHandler> certificates;
    std::unique_ptr<SslPublicKey> server_key;
    bool server_key_exchange_allowed = false;
    bool certificate_requested = false;
    /// The handshake is made again once it is done: it went without the client certificate that was asked for.
    bool restart_after_completion = false;
    std::optional<ClientCertificateCandidate> client_certificate;
    std::unique_ptr<SslPublicKey> client_key;
    /// The OCSP response the server stapled, when it did.
    ByteVector ocsp_response;
    std::unique_ptr<OcspFetch> ocsp_fetch;
    std::unique_ptr<CertificateFetch> issuer_fetch;
    bool issuer_fetch_tried = false;

    AnswerForm answer = AnswerForm::NotInspected;
    Ssl2RecordLayer ssl2_records;
    std::unique_ptr<Ssl2CipherState> ssl2_read;
    std::unique_ptr<Ssl2CipherState> ssl2_write;
    std::unique_ptr<Ssl2CipherState> ssl2_pending_read;
    std::unique_ptr<Ssl2CipherState> ssl2_pending_write;
    ByteVector ssl2_connection_id;
    /// Both directions' keys, which a client certificate's response signs.
    ByteVector ssl2_key_material;
    ByteVector ssl2_certificate_challenge;

    SslRecordReader reader;
    /// Received bytes, of which the first `input_read` belong to records already handled.
    ByteVector input;
    size_t input_read = 0;
    /// Handshake messages from the records, of which the first `handshake_read` bytes have been handled.
    ByteVector handshake_input;
    size_t handshake_read = 0;
    ByteVector received;
    size_t received_read = 0;
    bool peer_closed = false;
  };

  /// The server answered in SSL 2.0.
  bool IsSsl2() const { return link_.answer == AnswerForm::Ssl2; }
  ByteView UnreadInput() const { return ByteView(link_.input).subspan(link_.input_read); }
  ByteView UnreadHandshakeInput() const { return ByteView(link_.handshake_input).subspan(link_.handshake_read); }
  bool IsResuming() const { return link_.session_use != SessionUse::New; }

  Ref<ServerName> server_;
  uint16_t port_;
  SslOptions options_;
  SslServerRecord& record_;
  State state_ = State::Idle;

  ProtocolVersion hello_version_;
  ProtocolVersion record_version_;
  bool extensions_ = false;
  /// The hello went in the SSL 2.0 form.
  bool ssl2_hello_ = false;
  FallbackState fallback_ = FallbackState::Unknown;
  /// False once the user refused the server's certificate: a new hello would ask again.
  bool fallback_allowed_ = true;
  int reconnects_ = 0;
  ByteVector client_random_;
  ByteVector server_random_;
  /// The SSL 3.0/TLS suites the hello offered.
  std::vector<const SslCipherSuite*> offered_suites_;
  std::shared_ptr<SslSession> session_;
  Link link_;
  int session_waits_ = 0;

  ByteVector expected_server_finished_;

  /// The server's Diffie-Hellman group and public value, from its ServerKeyExchange or its certificate.
  ByteVector dh_prime_;
  ByteVector dh_generator_;
  ByteVector dh_server_public_;
  ByteVector unsent_;
  bool in_read_ = false;
  /// Lets a reply that comes after this connection has gone find out.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Timer deliver_timer_{[this] { DeliverReceivedData(); }};
  Timer session_wait_timer_{[this] {
    if (state_ == State::WaitingForSession) StartHandshake();
  }};
  Timer hello_timer_{[this] {
    if (state_ == State::HelloSent) HungUp();
  }};
  Timer handshake_timer_{[this] { HandshakeTimedOut(); }};
  /// What was left of the server's time for the handshake when a wait began.
  uint32_t handshake_time_left_ = 0;
};

}  // namespace torvi
