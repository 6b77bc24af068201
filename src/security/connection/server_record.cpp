/*
 * Keeps, per server port, what earlier secure connections leave for later ones: sessions, accepted
 * certificates, the chosen client certificate and the fallback state. A connection gets its record
 * from Of, adds a session when its handshake starts, and asks PickSession for one to resume.
 * Sessions are shared with the connections that use them, so withdrawing one only clears its
 * `resumable` flag; it leaves the list once its `use_count` is zero as well. Callers pass the
 * current time in seconds.
 */
#include "security/connection/server_record.h"

#include <algorithm>

#include "network/http/http_server_record.h"

namespace torvi {
namespace {

/// How long the user's choice of a client certificate stands without asking again.
constexpr int64_t kClientChoiceLifetime = 300;

// A withdrawn session that is still in use stays listed, so DropSessionsForCertificate can find it
// and CertificateChanged can reset the connections of its port.
bool IsDead(const std::shared_ptr<SslSession>& session) { return !session->resumable && session->use_count == 0; }

}  // namespace

SslServerRecord& SslServerRecord::Of(ServerName& server, uint16_t port) {
  std::unique_ptr<SecureServerState>& state = server.SecureStates()[port];
  if (!state) state = std::make_unique<SslServerRecord>();
  // The cast is unchecked: it relies on the slot holding nothing but an SslServerRecord.
  return static_cast<SslServerRecord&>(*state);
}

std::shared_ptr<SslSession> SslServerRecord::PickSession() {
  std::erase_if(sessions_, IsDead);
  // The session found may still be negotiating, so the caller has to look at `complete` before
  // offering it.
  const auto session = std::ranges::find_if(sessions_, [](const auto& each) { return each->resumable; });
  return session == sessions_.end() ? nullptr : *session;
}

void SslServerRecord::AddSession(std::shared_ptr<SslSession> session) {
  if (!session) return;
  for (const auto& each : sessions_)
    if (each != session) each->resumable = false;
  std::erase_if(sessions_, IsDead);
  if (std::ranges::find(sessions_, session) == sessions_.end()) sessions_.push_back(std::move(session));
}

void SslServerRecord::InvalidateSessions() {
  for (const auto& session : sessions_) session->resumable = false;
  std::erase_if(sessions_, IsDead);
}

bool SslServerRecord::DropSessionsForCertificate(ByteView certificate) {
  bool dropped = false;
  for (const auto& session : sessions_) {
    if (session->server_chain.empty() || !std::ranges::equal(session->server_chain.front(), certificate)) continue;
    session->resumable = false;
    dropped = true;
  }
  std::erase_if(sessions_, IsDead);
  return dropped;
}

void SslServerRecord::CertificateChanged(ServerName& server, ByteView certificate) {
  for (const auto& [port, state] : server.SecureStates()) {
    auto* record = dynamic_cast<SslServerRecord*>(state.get());
    if (record && record->DropSessionsForCertificate(certificate))
      HttpServerRecordList::Get().ResetSecureConnections(server, port);
  }
}

void SslServerRecord::SetFallback(FallbackState state, int64_t now) {
  constexpr int64_t kFallbackLifetime = 28 * 24 * 60 * 60;
  fallback_ = state;
  fallback_expiry_ = now + kFallbackLifetime;
}

// A choice made at 1000 stands up to and including 1300. A clock set back before the choice ends
// it too. The pointer leads into `client_choice_` and is good only until that is replaced or
// reset.
const ClientCertificateCandidate* SslServerRecord::ClientCertificateChoice(int64_t now) const {
  const bool current =
      client_choice_ && now >= client_choice_time_ && now - client_choice_time_ <= kClientChoiceLifetime;
  return current ? &*client_choice_ : nullptr;
}

const ClientCertificateCandidate* SslServerRecord::UseClientCertificateChoice(int64_t now) {
  const ClientCertificateCandidate* choice = ClientCertificateChoice(now);
  if (choice) client_choice_time_ = now;
  return choice;
}

void SslServerRecord::SetClientCertificateChoice(ClientCertificateCandidate certificate, int64_t now) {
  client_choice_ = std::move(certificate);
  client_choice_time_ = now;
}

bool SslServerRecord::ForgetClientCertificate(ByteView certificate) {
  if (!client_choice_ || client_choice_->chain.empty() ||
      !std::ranges::equal(client_choice_->chain.front(), certificate))
    return false;
  client_choice_.reset();
  InvalidateSessions();
  return true;
}

void SslServerRecord::ExpireClientCertificateChoices(int64_t now) {
  if (!ClientCertificateChoice(now)) client_choice_.reset();
}

// The pointer leads into a vector, so a later AddAcceptedCertificate may invalidate it. Among
// duplicates the earliest entry wins.
const AcceptedCertificate* SslServerRecord::FindAcceptedCertificate(ByteView certificate) const {
  const auto found = std::ranges::find_if(
      accepted_, [&](const AcceptedCertificate& each) { return std::ranges::equal(each.certificate, certificate); });
  return found == accepted_.end() ? nullptr : &*found;
}

}  // namespace torvi
