#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/bytes.h"
#include "network/server_name.h"
#include "network/url_types.h"
#include "security/certificates/client_certificates.h"
#include "security/connection/version_fallback.h"
#include "security/crypto/cipher_suites.h"
#include "security/protocol/protocol_version.h"
#include "url/url.h"

namespace torvi {

/// The certificate warnings that the user accepted for a session.
struct AcceptedWarnings {
  /// Nothing proves who the server is: the key exchange is anonymous.
  bool anonymous = false;
  bool unknown_issuer = false;
  bool invalid_ca = false;
  bool expired = false;
  bool not_yet_valid = false;
  /// The user asked to be warned about the authority at the top of the chain.
  bool configured_warning = false;
  bool no_encryption = false;
  /// The protection is weak (level 1 or less).
  bool weak_protection = false;
  bool name_mismatch = false;
};

/// A certificate the user accepted for a server during the run, with what it said when accepted, so that a later
/// connection that is not asked again still describes it.
struct AcceptedCertificate {
  ByteVector certificate;
  WideString certificate_name;
  std::vector<WideString> certificate_names;
  std::vector<ByteVector> validated_chain;
  AcceptedWarnings warnings;
};

/// One negotiated session, which a later connection to the same server and port may resume.
class SslSession {
 public:
  ~SslSession() { Wipe(master_secret); }

  ByteVector id;
  ByteVector master_secret;
  /// SSL 2.0: the IV that came with the master key, which a resumed session takes again.
  ByteVector ssl2_key_argument;
  const SslCipherSuite* suite = nullptr;
  ProtocolVersion version;
  /// The server's chain as it was sent, leaf first.
  std::vector<ByteVector> server_chain;
  /// The chain that verification built, up to the authority, leaf first.
  std::vector<ByteVector> validated_chain;
  /// The chain this client sent for itself, leaf first; empty when it sent none.
  std::vector<ByteVector> client_chain;
  /// The certificate name that matched the host, and the names of the chain, leaf first.
  WideString certificate_name;
  std::vector<WideString> certificate_names;
  AcceptedWarnings accepted_warnings;
  /// The security-information page, once written.
  UrlInUse security_page;
  bool resumable = true;
  /// The handshake that makes it has finished.
  bool complete = false;
  /// Connections that use it.
  int use_count = 0;
  /// The user accepted a warning about its certificate.
  bool user_confirmed = false;
  SecurityLevel level = SecurityLevel::Unknown;
  /// Set by the key-size rules: the key is too short for the level the suite promises.
  bool weak_key = false;
  /// No OCSP response confirmed the certificate: none came, or what came said nothing.
  bool ocsp_unconfirmed = false;
  /// An OCSP response was refused, for the reason given: it said nothing current of this certificate.
  bool ocsp_refused = false;
  WideString ocsp_failure;
  int key_bits = 0;
  WideString description;
};

/// What the secure layer remembers about one port of a server: its sessions, the certificates the user accepted
/// for it during this run, and what the server is known to do.
class SslServerRecord final : public SecureServerState {
 public:
  /// The record of `port`, made when there is none.
  static SslServerRecord& Of(ServerName& server, uint16_t port);

  /// The first resumable session; sessions that are neither resumable nor used are dropped on the way.
  std::shared_ptr<SslSession> PickSession();
  /// Makes `session` the resumable one: at most one is. A session is added when its handshake starts, and again
  /// when it is done.
  void AddSession(std::shared_ptr<SslSession> session);
  /// No session is resumed again. Sessions in use stay alive: a handshaking connection holds them.
  void InvalidateSessions();
  /// As InvalidateSessions, for the sessions whose server chain starts with `certificate`. True when any did.
  bool DropSessionsForCertificate(ByteView certificate);

  /// The client certificate the user chose for this server a moment ago, which stands for five minutes from when it
  /// was made or last used.
  const ClientCertificateCandidate* ClientCertificateChoice(int64_t now) const;
  /// As ClientCertificateChoice, for a handshake that sends it: its five minutes start again.
  const ClientCertificateCandidate* UseClientCertificateChoice(int64_t now);
  void SetClientCertificateChoice(ClientCertificateCandidate certificate, int64_t now);
  /// The personal certificate has gone from the store: a choice of it is forgotten, and no session that may have
  /// used it is resumed. True when it had been chosen.
  bool ForgetClientCertificate(ByteView certificate);

  void AddAcceptedCertificate(AcceptedCertificate entry) { accepted_.push_back(std::move(entry)); }
  /// The entry whose certificate is `certificate`, or null.
  const AcceptedCertificate* FindAcceptedCertificate(ByteView certificate) const;

  /// What is known of the server's protocol versions; Unknown once it has expired. `now` is in seconds since 1970.
  FallbackState Fallback(int64_t now) const { return now < fallback_expiry_ ? fallback_ : FallbackState::Unknown; }
  /// What is learnt about a server holds for four weeks.
  void SetFallback(FallbackState state, int64_t now);
  /// As the options file keeps it.
  void RestoreFallback(FallbackState state, int64_t expiry) {
    fallback_ = state;
    fallback_expiry_ = expiry;
  }
  int64_t FallbackExpiry() const { return fallback_expiry_; }

  /// A certificate was deleted or replaced: the sessions of every port of `server` that it began are not resumed,
  /// and the HTTP connections to those ports take no further requests, so that the next request checks the server
  /// again.
  static void CertificateChanged(ServerName& server, ByteView certificate);

  ServerVersionFacts facts;
  /// An SSL 2.0 hello was answered with TLS.
  bool speaks_tls = false;
  /// The server sent a Diffie-Hellman group too small for the suite it chose: it is offered only strong suites, and
  /// a weak group that it still sends is taken at a lowered security level.
  bool strong_suites_only = false;
  bool known_iis = false;
  bool iis_5_or_later = false;

  // SecureServerState
  void ForgetCertificateDecisions() override {
    accepted_.clear();
    client_choice_.reset();
  }
  void InvalidateAllSessions() override { InvalidateSessions(); }
  void ExpireClientCertificateChoices(int64_t now) override;
  void MarkServerSoftware(bool version_5_or_later) override {
    known_iis = true;
    iis_5_or_later = version_5_or_later;
  }

 private:
  std::list<std::shared_ptr<SslSession>> sessions_;
  std::vector<AcceptedCertificate> accepted_;
  std::optional<ClientCertificateCandidate> client_choice_;
  int64_t client_choice_time_ = 0;
  FallbackState fallback_ = FallbackState::Unknown;
  int64_t fallback_expiry_ = 0;
};

}  // namespace torvi
