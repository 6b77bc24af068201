#pragma once

#include <cstdint>
#include <optional>

#include "security/connection/ssl_options.h"
#include "security/protocol/protocol_version.h"

namespace torvi {

/// What a client has learnt about the protocol versions of one server. The first states probe: each hello finds
/// out a little more and may lead to a new connection. States 9 to 13 are settled. The numbers are stored in the
/// options file.
enum class FallbackState : uint8_t {
  Unknown = 0,
  Probe = 1,                 // TLS 1.0, no extensions
  ProbeTls11 = 2,            // TLS 1.1 in a TLS 1.0 record, no extensions
  ProbeExtensions = 3,       // TLS 1.0 with server_name and status_request
  ProbeExtensionsTls11 = 4,  // TLS 1.1 in a TLS 1.0 record, with extensions
  Tls10InSsl30Record = 5,    // the server hung up on a TLS record
  Ssl30Probe = 6,            // the server hung up on a TLS hello
  Ssl2Hello = 7,             // the server hung up on every SSL 3.0 record: the SSL 2.0 form of the hello
  Unused = 8,                // never written; read as Probe
  Ssl30 = 9,                 // the server speaks SSL 3.0 only
  Tls10 = 10,                // TLS 1.0 without extensions
  Tls11 = 11,                // TLS 1.1 without extensions
  Tls10Extensions = 12,      // TLS 1.0 with extensions
  Tls11Extensions = 13,      // TLS 1.1 with extensions
};

/// What a hello offers: the version of its record (which decides the hello's form), the version in the hello,
/// and whether it carries the server_name and status_request extensions.
struct HelloVersions {
  ProtocolVersion record;
  ProtocolVersion hello;
  bool extensions = false;

  bool Ssl2Form() const { return record.major < 3; }
};

/// What the server record knows that changes the hello.
struct ServerVersionFacts {
  /// It has answered with an SSL 3.0 or TLS record.
  bool answered_ssl3 = false;
  /// It is taken to speak SSL 3.0 only.
  bool ssl3_only = false;
  /// The creator forbids the SSL 2.0 form of the hello.
  bool no_ssl2_hello = false;
};

/// A change of the fallback state. `reconnect` asks for a new connection with the new state; `fail` ends the
/// handshake with handshake_failure, as nothing is left to try.
struct FallbackStep {
  FallbackState next;
  bool reconnect = false;
  bool fail = false;
  /// The server is pinned to SSL 3.0.
  bool ssl3_only = false;
};

/// The state as the switches allow it: the TLS 1.1 states are dropped when TLS 1.1 is off, and an unknown state
/// starts probing.
FallbackState NormalizeFallback(FallbackState state, const SslOptions& options);

/// The versions of the hello in `state` (normalised), or none when the switches leave nothing to offer there. A
/// hello never offers a version that is switched off. `resumed` is the version of the session being resumed.
std::optional<HelloVersions> ChooseHelloVersions(FallbackState state, const SslOptions& options,
                                                 const ServerVersionFacts& facts,
                                                 std::optional<ProtocolVersion> resumed);

/// After the ServerHello: the server answered `server`. `dns_name` tells a host name from an address literal;
/// `ssl2_form` that the hello was in the SSL 2.0 form.
FallbackStep AfterServerHello(FallbackState state, ProtocolVersion server, bool dns_name, bool ssl2_form,
                              const SslOptions& options);
/// After a completed handshake of version `negotiated`.
FallbackStep AfterCompletion(FallbackState state, ProtocolVersion negotiated, const SslOptions& options);
/// The server closed the connection, or did not answer, before the handshake was done. `hello_sent` tells whether
/// the hello had left; `negotiated` is the ServerHello's version when one came.
FallbackStep AfterHangUp(FallbackState state, bool hello_sent, std::optional<ProtocolVersion> negotiated,
                         const SslOptions& options);
/// The server sent a fatal alert during the handshake; `version_refused` when it was protocol_version.
FallbackStep AfterFatalAlert(FallbackState state, std::optional<ProtocolVersion> negotiated, bool version_refused,
                             const SslOptions& options);
/// The handshake failed here.
FallbackStep AfterLocalFailure(FallbackState state, std::optional<ProtocolVersion> negotiated,
                               const SslOptions& options);

/// The probing states, in which an unanswered hello times out.
bool IsProbing(FallbackState state);

}  // namespace torvi
