#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "security/crypto/hash_holder.h"
#include "security/protocol/key_derivation.h"
#include "security/protocol/record_mac.h"

namespace torvi {

enum class HandshakeType : uint8_t {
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
};

/// What the driver does with a received handshake message.
enum class IncomingVerdict : uint8_t { Ignore = 0, Handle = 1, Renegotiate = 8, Unexpected = 9 };

/// The client's next step.
enum class ClientAction : uint8_t {
  None = 0,
  SendMessage = 2,
  SendChangeCipherSpec = 3,
  NoClientCertificate = 5,
  Complete = 7,
};

/// The points of a handshake at which the lists of expected messages and of client steps change.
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
  /// Only SSL 3.0, TLS 1.0 and TLS 1.1 are made here; others are refused by the caller.
  explicit SslVersionHandler(ProtocolVersion version);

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
  bool SupportsAlerts() const { return true; }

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
