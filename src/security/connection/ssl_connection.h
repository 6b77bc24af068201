#pragma once

#include <memory>
#include <optional>

#include "foundation/containers/ref.h"
#include "foundation/messages/timer.h"
#include "network/protocol_comm.h"
#include "security/certificates/certificate_handler.h"
#include "security/connection/server_record.h"
#include "security/connection/ssl_options.h"
#include "security/protocol/record.h"
#include "security/protocol/version_handler.h"

namespace torvi {

/// The secure link of an HTTPS connection: towards the HTTP layer a plain byte pipe, towards the socket SSL 3.0,
/// TLS 1.0 or TLS 1.1 records. It runs the handshake, checks the server's certificate and asks the user about
/// problems before a single request byte leaves.
class SslConnection final : public ProtocolComm {
 public:
  enum class State : uint8_t {
    Idle,
    HelloSent,       // waiting for the ServerHello
    Handshaking,     // the server's messages, then the client's reply
    WaitingForUser,  // a certificate question is open
    Connected,       // application data flows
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
  bool Resumed() const { return resumed_; }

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
  void SendClientHello();
  ByteVector BuildClientHello();

  // Records.
  void ReadRecords();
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
  void HandleCertificate(ByteView body);
  void HandleServerKeyExchange(ByteView body);
  bool IsEphemeralDiffieHellman() const;
  bool IsWeakDiffieHellmanGroup(int bits) const;
  void HandleCertificateRequest(ByteView body);
  void HandleCertificateStatus(ByteView body);
  void HandleServerHelloDone(ByteView body);
  void HandleFinished(ByteView body);
  bool SetUpPendingStates();
  void RunPendingActions();
  void SendClientKeyExchange();
  void Complete();

  // Certificates.
  void EvaluateServerCertificate();
  void AskAboutCertificate(const std::vector<WideString>& comments, SslAlert refusal);
  void ContinueAfterCertificate();
  void DescribeSuite();

  // Failure and close.
  void Fail(AlertLevel level, AlertDescription description, bool from_peer = false);
  void Fail(const SslAlert& alert, bool from_peer = false);
  WideString AlertMessage(const SslAlert& alert, bool from_peer) const;
  void CloseOrderly();
  /// A server that refused the hello is tried again with the next lower enabled version. False when there is none
  /// or the hello had been answered.
  bool FallBack();
  void DeliverReceivedData();

  Ref<ServerName> server_;
  uint16_t port_;
  SslOptions options_;
  SslServerRecord& record_;
  State state_ = State::Idle;

  ProtocolVersion hello_version_;
  ProtocolVersion record_version_;
  ByteVector client_random_;
  ByteVector server_random_;
  std::unique_ptr<SslVersionHandler> handler_;
  /// Handshake messages sent before the version, and so the handler, is known.
  ByteVector transcript_;
  const SslCipherSuite* suite_ = nullptr;
  std::shared_ptr<SslSession> session_;
  bool resumed_ = false;

  std::unique_ptr<SslCipherState> read_state_;
  std::unique_ptr<SslCipherState> write_state_;
  std::unique_ptr<SslCipherState> pending_read_;
  std::unique_ptr<SslCipherState> pending_write_;
  ByteVector expected_server_finished_;

  std::unique_ptr<CertificateHandler> certificates_;
  std::unique_ptr<SslPublicKey> server_key_;
  bool server_key_exchange_allowed_ = false;
  /// The server's ephemeral Diffie-Hellman group and public value.
  ByteVector dh_prime_;
  ByteVector dh_generator_;
  ByteVector dh_server_public_;
  bool certificate_requested_ = false;
  /// The OCSP response the server stapled, when it did.
  ByteVector ocsp_response_;

  SslRecordReader reader_;
  ByteVector input_;
  ByteVector handshake_input_;
  ByteVector received_;
  size_t received_read_ = 0;
  ByteVector unsent_;
  bool peer_closed_ = false;
  bool in_read_ = false;
  /// Lets a reply that comes after this connection has gone find out.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  Timer deliver_timer_{[this] { DeliverReceivedData(); }};
};

}  // namespace torvi
