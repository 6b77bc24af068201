/*
 * Decides which versions a hello names and how a server's fallback state moves on after each
 * outcome of a connection. A state picks a row of the hello table, which the switches and the
 * facts about the server then narrow. Each After function maps a state and one event to a step;
 * nothing is stored here, so the caller has to keep `next` and act on the flags. With TLS 1.0 and
 * 1.1 on and a DNS name, a server that speaks TLS 1.1 moves from Probe through ProbeExtensions and
 * ProbeExtensionsTls11 to Tls11Extensions.
 */
#include "security/connection/version_fallback.h"

#include <array>

namespace torvi {
namespace {

using enum FallbackState;

// What a state puts on the wire before the switches are applied. Two states may share the same
// versions, as Probe and Tls10 do, and differ only in how they react to an outcome. A state
// without a row yields no hello.
struct HelloRow {
  FallbackState state;
  ProtocolVersion record;
  ProtocolVersion hello;
  bool extensions;
};

// Servers of the time could refuse a record of a version they did not know, so TLS 1.1 goes in a TLS 1.0 record
// until the server has shown that it speaks TLS 1.1.
constexpr std::array kHelloTable = {
    HelloRow{Probe, kTls10, kTls10, false},
    HelloRow{ProbeTls11, kTls10, kTls11, false},
    HelloRow{ProbeExtensions, kTls10, kTls10, true},
    HelloRow{ProbeExtensionsTls11, kTls10, kTls11, true},
    HelloRow{Tls10InSsl30Record, kSsl30, kTls10, false},
    HelloRow{Ssl30Probe, kSsl30, kSsl30, false},
    HelloRow{Ssl2Hello, kSsl20, kTls10, false},
    HelloRow{Ssl30, kSsl30, kSsl30, false},
    HelloRow{Tls10, kTls10, kTls10, false},
    HelloRow{Tls11, kTls11, kTls11, false},
    HelloRow{Tls10Extensions, kTls10, kTls10, true},
    HelloRow{Tls11Extensions, kTls11, kTls11, true},
};

constexpr FallbackStep Stay(FallbackState state) { return {.next = state}; }
constexpr FallbackStep Retry(FallbackState state) { return {.next = state, .reconnect = true}; }
constexpr FallbackStep GiveUp(FallbackState state) { return {.next = state, .fail = true}; }
constexpr FallbackStep PinSsl30() { return {.next = Ssl30, .reconnect = true, .ssl3_only = true}; }

// False while no version is negotiated, so a failure before the ServerHello does not count as a
// sign of an SSL 3.0 server.
bool BelowTls(std::optional<ProtocolVersion> version) { return version && *version < kTls10; }

/// The highest enabled version not above `version`.
std::optional<ProtocolVersion> EnabledAtMost(ProtocolVersion version, const SslOptions& options) {
  for (ProtocolVersion each : {kTls11, kTls10, kSsl30, kSsl20})
    if (each <= version && options.IsEnabled(each)) return each;
  return std::nullopt;
}

}  // namespace

// Relies on the declaration order of FallbackState: every probing state has to lie between Probe
// and Ssl30Probe.
bool IsProbing(FallbackState state) { return state >= Probe && state <= Ssl30Probe; }

FallbackState NormalizeFallback(FallbackState state, const SslOptions& options) {
  if (!options.tls11) {
    if (state == ProbeTls11 || state == Tls11) state = Tls10;
    if (state == ProbeExtensionsTls11 || state == Tls11Extensions) state = Tls10Extensions;
  }
  // Values past the last state are treated like Unknown and start probing afresh. The first probe
  // is the TLS 1.1 one only when TLS 1.1 is on without TLS 1.0.
  if (state == Unknown || state == Unused || state > Tls11Extensions)
    state = !options.tls10 && options.tls11 ? ProbeTls11 : Probe;
  return state;
}

std::optional<HelloVersions> ChooseHelloVersions(FallbackState state, const SslOptions& options,
                                                 const ServerVersionFacts& facts,
                                                 std::optional<ProtocolVersion> resumed) {
  state = NormalizeFallback(state, options);
  const auto row = std::ranges::find(kHelloTable, state, &HelloRow::state);
  if (row == kHelloTable.end()) return std::nullopt;
  HelloVersions versions{.record = row->record, .hello = row->hello, .extensions = row->extensions};
  if (state == Ssl2Hello) {
    const bool any_ssl3 = options.ssl3 || options.tls10 || options.tls11;
    // The SSL 2.0 form is given up once the server has answered in SSL 3.0 or later, unless none
    // of those versions is enabled, and also when the session to resume is of SSL 3.0 or later.
    const bool ssl2_form =
        (!facts.answered_ssl3 || !any_ssl3) && !facts.no_ssl2_hello && !(resumed && *resumed >= kSsl30);
    if (!ssl2_form) versions.record = kTls10;
  }
  const bool any_tls = options.tls10 || options.tls11;
  // This test comes before the resumed version, so a server marked ssl3_only is not offered TLS
  // even for a TLS session.
  if (!any_tls || facts.ssl3_only)
    versions.hello = options.ssl3 ? kSsl30 : kSsl20;
  else if (resumed)
    versions.hello = *resumed;
  // Never a version that is switched off: the highest one below it that is on, or nothing.
  const std::optional<ProtocolVersion> enabled = EnabledAtMost(versions.hello, options);
  if (!enabled) return std::nullopt;
  versions.hello = *enabled;
  // Keeps the record version from exceeding the hello's: a TLS 1.0 row lowered to an SSL 3.0 hello
  // goes in an SSL 3.0 record. A lower record version stays, which preserves the SSL 2.0 form.
  versions.record = std::min(versions.record, versions.hello);
  if (!versions.hello.IsTls()) versions.extensions = false;
  return versions;
}

FallbackStep AfterServerHello(FallbackState state, ProtocolVersion server, bool dns_name, bool ssl2_form,
                              const SslOptions& options) {
  const bool restart_for_tls = ssl2_form && server >= kTls10 && dns_name;
  FallbackStep step = Stay(state);
  if (state == Probe || state == ProbeTls11 || state == Ssl2Hello) {
    if (server == kSsl30) return Retry(Tls10);
    // Without a DNS name the extension probes are skipped. With TLS 1.1 on, the state becomes
    // ProbeTls11, reconnecting only if the hello was not already that probe; otherwise it settles
    // on Tls10.
    if (!dns_name)
      step = options.tls11 ? FallbackStep{.next = ProbeTls11, .reconnect = state != ProbeTls11} : Stay(Tls10);
    else if (state != ProbeTls11)
      step = Retry(ProbeExtensions);
    else if (!options.tls10 && server == kTls11)
      step = Retry(ProbeExtensionsTls11);
  } else if (server == kSsl30 && (state == ProbeExtensions || state == ProbeExtensionsTls11)) {
    // An SSL 3.0 answer to a hello with extensions steps down one rung: the TLS 1.0 probe drops
    // the extensions, the TLS 1.1 probe keeps them and drops the version.
    return Retry(state == ProbeExtensions ? Tls10 : Tls10Extensions);
  }
  step.reconnect |= restart_for_tls;
  return step;
}

FallbackStep AfterCompletion(FallbackState state, ProtocolVersion negotiated, const SslOptions& options) {
  const bool tls11 = negotiated >= kTls11;
  switch (state) {
    case Probe: return Stay(Tls10);
    case ProbeTls11: return Stay(tls11 ? Tls11 : Tls10);
    // A completed handshake can still ask for a reconnect: the TLS 1.0 hello worked with
    // extensions, and TLS 1.1 is yet to be tried.
    case ProbeExtensions: return options.tls11 ? Retry(ProbeExtensionsTls11) : Stay(Tls10Extensions);
    case ProbeExtensionsTls11: return Stay(tls11 ? Tls11Extensions : Tls10Extensions);
    default: return Stay(state);
  }
}

FallbackStep AfterHangUp(FallbackState state, bool hello_sent, std::optional<ProtocolVersion> negotiated,
                         const SslOptions& options) {
  // Ssl2Hello is exempt, so a hang-up there falls through to the default and gives up.
  if (BelowTls(negotiated) && state != Ssl2Hello) return PinSsl30();
  switch (state) {
    // Begins the descent of a server that hangs up on each hello without a ServerHello: Probe,
    // Tls10InSsl30Record, Ssl30Probe, Ssl2Hello, then failure. If no hello was sent, the hang-up
    // says nothing about versions, so the descent is not started.
    case Probe: return hello_sent ? Retry(Tls10InSsl30Record) : GiveUp(Tls10);
    case ProbeTls11: return Retry(Tls10);
    case ProbeExtensions: return Retry(options.tls11 ? ProbeTls11 : Tls10);
    case ProbeExtensionsTls11: return Retry(options.tls10 ? Tls10Extensions : Tls11);
    case Tls10InSsl30Record: return hello_sent ? Retry(Ssl30Probe) : Retry(Ssl30);
    case Ssl30Probe: return hello_sent ? Retry(Ssl2Hello) : Retry(Ssl30);
    default: return GiveUp(state);
  }
}

FallbackStep AfterFatalAlert(FallbackState state, std::optional<ProtocolVersion> negotiated, bool version_refused,
                             const SslOptions& options) {
  // A server that speaks only TLS 1.1 refuses the TLS 1.0 hello of the first probes.
  if (version_refused && options.tls11 && (state == Probe || state == ProbeExtensions))
    return Retry(ProbeExtensionsTls11);
  switch (state) {
    case Probe: return BelowTls(negotiated) ? PinSsl30() : Stay(Tls10);
    case ProbeTls11: return options.tls10 ? Retry(Tls10) : Stay(Tls11);
    case ProbeExtensions: return Retry(Tls10);
    case ProbeExtensionsTls11: return Retry(options.tls10 ? Tls10Extensions : Tls11);
    case Tls10InSsl30Record: return PinSsl30();
    case Ssl30Probe: return Stay(Ssl30);
    // A settled state is kept, and a new connection is asked for only if the server had negotiated
    // SSL 3.0 or lower.
    default: return {.next = state, .reconnect = negotiated && *negotiated <= kSsl30};
  }
}

FallbackStep AfterLocalFailure(FallbackState state, std::optional<ProtocolVersion> negotiated,
                               const SslOptions& options) {
  if (BelowTls(negotiated) && state != Ssl2Hello) return PinSsl30();
  switch (state) {
    case ProbeTls11: return options.tls10 ? Retry(Tls10) : Stay(Tls11);
    case ProbeExtensions: return Retry(Tls10);
    case ProbeExtensionsTls11: return Retry(options.tls10 ? Tls10Extensions : Tls11);
    // Unlike a hang-up, a failure on this side does not move Probe down the ladder: the state
    // stays, with neither a reconnect nor the fail flag.
    default: return Stay(state);
  }
}

}  // namespace torvi
