#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "security/crypto/hash_holder.h"
#include "security/protocol/key_derivation.h"
#include "security/protocol/record_mac.h"

namespace torvi {

/// SSL 3.0 and TLS handshake messages by their type byte; SSL 2.0 messages by 256 and their code.
enum class HandshakeType : uint16_t {
  HelloRequest = 0,
  ClientHello = 1,
  ServerHello = 2,
  Certificate = 11,
  ServerKeyExchange = 12,
  CertificateRequest = 13,
  ServerHelloDone = 14,
  CertificateVerify = 15,
  ClientKeyExchange = 16,
  Finished = 20,
  CertificateStatus = 22,
  /// A step that is no handshake message, such as change_cipher_spec.
  NotAMessage = 255,
  Ssl2Error = 256,
  Ssl2ClientHello = 257,
  Ssl2ClientMasterKey = 258,
  Ssl2ClientFinished = 259,
  Ssl2ServerHello = 260,
  Ssl2ServerVerify = 261,
  Ssl2ServerFinished = 262,
  Ssl2RequestCertificate = 263,
  Ssl2ClientCertificate = 264,
};
constexpr uint16_t kSsl2MessageBase = 256;

/// What the driver does with a received handshake message.
enum class IncomingVerdict : uint8_t { Ignore = 0, Handle = 1, Renegotiate = 8, Unexpected = 9 };

/// The client's next step.
enum class ClientAction : uint8_t {
  None = 0,
  SendMessage = 2,
  SendChangeCipherSpec = 3,
  /// SSL 2.0: both directions go over to the new keys.
  SwitchCiphers = 4,
  NoClientCertificate = 5,
  Complete = 7,
};

/// The points of a handshake at which the lists of expected messages and of client steps change. SSL 2.0 uses
/// Abbreviated (the session was found), ServerCertificate (a master key is sent), the two client-certificate
/// stages, ServerFinished (the server's verify and finished come next) and Complete.
enum class HandshakeStage : uint8_t {
  Abbreviated = 1,          // a session is resumed: the server's change_cipher_spec comes next
  ServerCertificate = 2,    // a full handshake: the server's certificate is required
  AnonymousServer = 3,      // a full handshake without a server certificate
  StatusExpected = 4,       // the server acknowledged status_request: a CertificateStatus follows the certificate
  ClientReply = 5,          // ServerHelloDone arrived: the client's key exchange, change_cipher_spec, Finished
  ClientCertificate = 6,    // a certificate was asked for and one is sent
  NoClientCertificate = 7,  // a certificate was asked for and none is sent
  ServerFinished = 8,       // the server's change_cipher_spec arrived: its Finished is next
  Complete = 9,             // the server's Finished checked out
};

/// What differs between SSL 3.0 and TLS above the record layer: MACs, key derivation, Finished, alerts, and the
/// lists of which handshake message may come next and which step the client takes next.
class SslVersionHandler : public SslError {
 public:
  /// SSL 2.0, SSL 3.0, TLS 1.0 and TLS 1.1; others are refused by the caller.
  explicit SslVersionHandler(ProtocolVersion version);

  bool IsSsl2() const { return version_.major < 3; }

  ProtocolVersion Version() const { return version_; }
  std::unique_ptr<SslMac> MakeMac(HashAlgorithm algorithm) const { return SslMac::Create(version_, algorithm); }

  void UpdateHandshakeHash(ByteView message);
  ByteVector FinishedHash(bool from_client) const;
  /// The 36 bytes that a client certificate's CertificateVerify signs.
  ByteVector CertificateVerifyHash() const { return torvi::CertificateVerifyHash(version_, master_, md5_, sha1_); }

  void SetRandoms(ByteView client_random, ByteView server_random);
  void SetMasterSecret(ByteView master) { master_.assign(master.begin(), master.end()); }
  const ByteVector& MasterSecret() const { return master_; }
  /// From the pre-master secret; false when the PRF fails.
  bool ComputeMasterSecret(ByteView pre_master);
  ConnectionKeys DeriveKeys(const SslCipherSuite& suite, size_t key_length, size_t iv_length) const;

  /// Rewrites `alert` as this version can send it; false when it cannot be sent at all.
  bool MapAlert(SslAlert& alert, bool user_cancel_allowed) const;
  /// SSL 2.0 has no alerts: a close is the connection's end.
  bool SupportsAlerts() const { return !IsSsl2(); }

  IncomingVerdict ExpectMessage(HandshakeType type);
  /// The next step, marked done; ClientAction::None when none is pending.
  ClientAction NextAction(HandshakeType& type);
  void EnterStage(HandshakeStage stage);
  /// True once, when the server's change_cipher_spec is due.
  bool AcceptChangeCipherSpec();

  ~SslVersionHandler();

 private:
  enum class FlowStatus : uint8_t {
    AnyTime = 1,
    Expected = 4,
    Required = 5,  // expected, and nothing later may come before it
    Received = 6,
    Pending = 7,
    Done = 8,
    Wait = 9,  // the client may not go past this point yet
  };
  struct FlowEntry {
    int id;
    HandshakeType type;
    FlowStatus status;
    uint8_t result;
  };
  using FlowList = std::list<FlowEntry>;

  void EnterSsl2Stage(HandshakeStage stage);
  static void AddAtEnd(FlowList& list, FlowEntry entry) { list.push_back(entry); }
  static void AddBefore(FlowList& list, int id, FlowEntry entry);
  static void AddAfter(FlowList& list, int id, FlowEntry entry);
  static void Remove(FlowList& list, int id, bool and_after);
  static FlowStatus StatusOf(const FlowList& list, int id);

  ProtocolVersion version_;
  HashHolder md5_{HashAlgorithm::Md5};
  HashHolder sha1_{HashAlgorithm::Sha1};
  ByteVector client_random_;
  ByteVector server_random_;
  ByteVector master_;
  FlowList incoming_;
  FlowList outgoing_;
};

}  // namespace torvi
