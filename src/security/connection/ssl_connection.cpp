#include "security/connection/ssl_connection.h"

#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>

#include "foundation/services/random.h"
#include "foundation/strings/format.h"
#include "foundation/time/clock.h"
#include "network/network_manager.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/language/language_manager.h"
#include "security/certificates/authority_store.h"
#include "security/certificates/certificate_listener.h"
#include "security/certificates/client_certificates.h"
#include "security/certificates/ocsp_check.h"
#include "security/connection/protection_warnings.h"
#include "security/crypto/crypto_library.h"
#include "security/pages/security_info_page.h"
#include "security/protocol/wire.h"
#include "security/security_string_ids.h"
#include "security/stores/security_options.h"

namespace torvi {
namespace {

/// The port of a secure link made without one.
constexpr uint16_t kDefaultSecurePort = 443;
constexpr size_t kRandomLength = 32;
constexpr size_t kMinRecordLimit = 16;
constexpr size_t kMaxSessionIdLength = 32;
constexpr size_t kPreMasterSecretLength = 48;
constexpr size_t kHandshakeHeaderLength = 4;
constexpr size_t kVerifyHashLength = 36;
constexpr size_t kSha1Length = 20;
/// Far above any certificate chain a server sends; a longer message is taken for an attack on memory.
constexpr size_t kMaxHandshakeMessage = 0x40000;
constexpr uint8_t kNullCompression = 0;
constexpr uint8_t kChangeCipherSpecValue = 1;
constexpr uint16_t kServerNameExtension = 0;
constexpr uint16_t kStatusRequestExtension = 5;
constexpr uint8_t kHostNameType = 0;
constexpr uint8_t kOcspStatusType = 1;
/// Export suites may replace a certificate key longer than this by a short one of their own (RFC 2246 §7.4.3).
constexpr int kExportKeyBits = 512;
constexpr uint16_t kLeastTls11KeyBytes = 12;
/// How long a probing hello waits for an answer before the next version is tried.
constexpr uint32_t kHelloTimeoutMs = 7000;
/// How long a server has for its part of the handshake, from the hello on. Records that keep coming do not extend it;
/// the time that the user or a certificate check takes is not counted.
constexpr uint32_t kHandshakeTimeoutMs = 30'000;
/// While the handshake waits, the rest of the server's flight is kept; more than a whole message and a record of it
/// is no flight.
constexpr size_t kMaxUnreadInput =
    kHandshakeHeaderLength + kMaxHandshakeMessage + kRecordHeaderLength + kMaxProtectedFragment;
constexpr uint8_t kSsl2ClientHelloType = 1;
/// How long, and how often, a connection waits for the session that another connection is negotiating.
constexpr uint32_t kSessionWaitMs = 500;
constexpr int kMaxSessionWaits = 21;
/// Bounds the new connections that probing may take for one request.
constexpr int kMaxReconnects = 8;

/// A name that may go in server_name: a DNS name, not an address literal.
bool IsDnsName(std::string_view host) {
  return !host.empty() && host.front() != '[' && host.find_first_not_of("0123456789.") != host.npos;
}

/// The description, for the user, of what an alert means.
StringId AlertTextId(AlertDescription description) {
  using enum AlertDescription;
  switch (description) {
    case CloseNotify:
    case NoCertificate:
    case UserCanceled:
    case NoRenegotiation: return StringId{0};
    case UnexpectedMessage:
    case BadRecordMac:
    case DecryptionFailed:
    case RecordOverflow:
    case DecompressionFailure:
    case IllegalParameter:
    case DecodeError:
    case DecryptError:
    case UnsupportedExtension:
    case CertificateUnobtainable:
    case UnrecognizedName:
    case BadCertificateStatusResponse:
    case BadCertificateHashValue: return kStringProtocolError;
    case HandshakeFailure: return kStringHandshakeFailure;
    case HandshakeFailed: return kStringHandshakeFailed;
    case BadCertificate: return kStringBadCertificate;
    case BadCertificateData: return kStringCertificateDataDamaged;
    case HandshakeRefused: return kStringReconnectDeclined;
    case CertificateUnusable: return kStringCertificateUnusable;
    case SuitesNotLoaded: return kStringSuitesNotLoaded;
    case NoUsableOptions: return kStringNoUsableOptions;
    case UnsupportedCertificate: return kStringUnsupportedCertificate;
    case CertificateRevoked: return kStringCertificateRevoked;
    case CertificateExpired:
    case CertificateNotYetValid: return kStringCertificateExpiredAlert;
    case CertificateUnknown: return kStringCertificateUnknown;
    case UnknownCa: return kStringUnknownCa;
    case AccessDenied: return kStringAccessDenied;
    case ExportRestriction: return kStringExportRestriction;
    case ProtocolVersion: return kStringProtocolVersion;
    case InsufficientSecurity:
    case WeakServerKey: return kStringInsufficientSecurity;
    case InternalError:
    case OutOfMemory: return kStringInternalError;
    case CertificateSignatureFailed: return kStringCertificateSignatureFailed;
    case OcspSignatureFailed:
    case OcspStatusRefused: return kStringOcspFailed;
    case NoVersionEnabled: return kStringNoVersionEnabled;
    case Ssl2RecordRefused: return kStringSsl2Refused;
    case NoEncryption: return kStringNoEncryption;
    default: return kStringSecureConnectionFailed;
  }
}

ByteVector ToVector(ByteView bytes) { return ByteVector(bytes.begin(), bytes.end()); }

/// The key a suite needs in the server's certificate.
KeyKind CertificateKeyKind(const SslCipherSuite& suite) {
  if (suite.key_exchange == KeyExchangeKind::DiffieHellman) return KeyKind::DiffieHellman;
  return suite.signature == SignatureKind::Dss ? KeyKind::Dsa : KeyKind::Rsa;
}

/// A failure that another version or the hello's extensions may avoid; a certificate's is not one of them.
bool IsProtocolFault(const SslAlert& alert) {
  using enum AlertDescription;
  if (alert.level != AlertLevel::Fatal) return false;
  switch (alert.description) {
    case UnexpectedMessage:
    case BadRecordMac:
    case DecryptionFailed:
    case RecordOverflow:
    case DecompressionFailure:
    case HandshakeFailure:
    case IllegalParameter:
    case DecodeError:
    case DecryptError:
    case ProtocolVersion:
    case InsufficientSecurity: return true;
    default: return false;
  }
}

/// The extensions that a ServerHello answered with.
struct HelloAnswers {
  bool server_name = false;
  bool status_request = false;
};

/// The ServerHello's extensions, when it has any: only answers to what was asked, each once and empty; none for
/// anything else.
std::optional<HelloAnswers> ReadServerHelloExtensions(WireReader& reader) {
  HelloAnswers answers;
  if (reader.Failed() || reader.AtEnd()) return answers;
  WireReader extensions(reader.Vector(2));
  while (!extensions.Failed() && !extensions.AtEnd()) {
    const uint16_t type = static_cast<uint16_t>(extensions.Integer(2));
    const ByteView data = extensions.Vector(2);
    bool& seen = type == kServerNameExtension ? answers.server_name : answers.status_request;
    if ((type != kServerNameExtension && type != kStatusRequestExtension) || !data.empty() || seen) return std::nullopt;
    seen = true;
  }
  if (extensions.Failed()) return std::nullopt;
  return answers;
}

/// Whether `test` holds for the flags of any certificate of the chain.
template <class Test>
bool AnyCertificate(const CertificateHandler& chain, Test test) {
  return std::ranges::any_of(chain.Entries(),
                             [&test](const CertificateEntry& entry) { return std::invoke(test, entry.flags); });
}

/// The weaknesses of the negotiated suite, the one that names a protection warning first.
std::vector<StringId> ProtectionWarningIds(const ProtectionWarnings& warnings) {
  struct Line {
    bool ProtectionWarnings::*flag;
    StringId text;
  };
  static constexpr Line kLines[] = {{&ProtectionWarnings::anonymous, kStringAnonymousKeyExchange},
                                    {&ProtectionWarnings::no_encryption, kStringNoEncryption},
                                    {&ProtectionWarnings::weak_by_choice, kStringWeakByChoice},
                                    {&ProtectionWarnings::weak, kStringWeakProtection}};
  std::vector<StringId> ids;
  for (const Line& line : kLines)
    if (warnings.*line.flag) ids.push_back(line.text);
  return ids;
}

/// Null for no page, so that a response without one says so.
std::shared_ptr<const Url> PageOf(const Url& page) {
  return page.IsEmpty() ? nullptr : std::make_shared<const Url>(page);
}

}  // namespace

SslConnection::SslConnection(ServerName& server, uint16_t port, SslOptions options)
    : server_(&server),
      port_(port ? port : kDefaultSecurePort),
      options_(std::move(options)),
      record_(SslServerRecord::Of(server, port_)) {}

SslConnection::~SslConnection() {
  *alive_ = false;
  Wipe(link_.ssl2_key_material);
  if (session_ && !session_->complete) session_->resumable = false;
  if (session_) --session_->use_count;
}

std::optional<ProtocolVersion> SslConnection::Version() const {
  return link_.handler ? std::optional(link_.handler->Version()) : std::nullopt;
}

void SslConnection::Reset() {
  state_ = State::Idle;
  if (session_) --session_->use_count;
  session_.reset();
  session_wait_timer_.Stop();
  hello_timer_.Stop();
  handshake_timer_.Stop();
  Wipe(link_.ssl2_key_material);
  link_ = {};
}

SslSession& SslConnection::StartNewSession() {
  if (IsResuming()) {
    // The server did not take the session offered.
    session_->resumable = false;
    --session_->use_count;
    session_ = std::make_shared<SslSession>();
    session_->use_count = 1;
    record_.AddSession(session_);
    link_.session_use = SessionUse::New;
  }
  return *session_;
}

void SslConnection::Load() {
  session_waits_ = 0;
  Reset();
  ProtocolComm::Load();
}

// Writing.

void SslConnection::WriteRecord(RecordType type, ByteView payload) {
  if (!lower_) return;
  if (IsSsl2()) {
    // SSL 2.0 records carry no type: after the handshake everything is data.
    if (type == RecordType::ApplicationData) WriteSsl2Message(payload);
    return;
  }
  // No record is larger than the connection's buffer, nor than the protocol allows.
  const size_t limit = std::max<size_t>(kMinRecordLimit, std::min(options_.buffer_size, kMaxPlainFragment));
  // An empty handshake or alert record is never needed; application data may be empty.
  do {
    const ByteView piece = payload.first(std::min(payload.size(), limit));
    payload = payload.subspan(piece.size());
    SslRecord record(type, record_version_, ToVector(piece));
    if (link_.write_state) {
      std::optional<SslRecord> sealed = record.Protect(*link_.write_state);
      if (!sealed) return Fail(record.Alert());
      lower_->SendData(sealed->Serialize());
    } else {
      lower_->SendData(record.Serialize());
    }
  } while (!payload.empty());
}

void SslConnection::SendHandshakeMessage(HandshakeType type, ByteView body) {
  WireWriter writer;
  writer.Integer(static_cast<uint8_t>(type), 1);
  writer.Vector(body, 3);
  const ByteVector& message = writer.Result();
  if (link_.handler)
    link_.handler->UpdateHandshakeHash(message);
  else
    link_.transcript.insert(link_.transcript.end(), message.begin(), message.end());
  WriteRecord(RecordType::Handshake, message);
}

void SslConnection::SendAlert(const SslAlert& alert) {
  if (IsSsl2()) {
    // SSL 2.0 ends a connection by closing it, and has an ERROR message for the rest.
    if (alert.description != AlertDescription::CloseNotify) SendSsl2Error(alert);
    return;
  }
  const uint8_t bytes[] = {static_cast<uint8_t>(alert.level), alert.WireDescription()};
  WriteRecord(RecordType::Alert, bytes);
}

void SslConnection::SendData(ByteView data) {
  unsent_.insert(unsent_.end(), data.begin(), data.end());
  if (state_ == State::Connected) FlushApplicationData();
}

void SslConnection::FlushApplicationData() {
  if (unsent_.empty()) return;
  ByteVector data;
  data.swap(unsent_);
  WriteRecord(RecordType::ApplicationData, data);
  Wipe(data);
}

void SslConnection::RequestMoreData() {
  if (state_ == State::Connected) ProtocolComm::RequestMoreData();
}

// The ClientHello.

void SslConnection::ConnectionEstablished() {
  ProtocolComm::SetProgressInformation(ProgressKind::HandshakeStarted, 0, server_->DisplayName());
  StartHandshake();
}

void SslConnection::StartHandshake() {
  const Status status = TrapFrame::Run([this] { SendClientHello(); });
  if (IsError(status))
    Fail(AlertLevel::Internal,
         status == STATUS_NO_MEMORY ? AlertDescription::OutOfMemory : AlertDescription::InternalError);
}

void SslConnection::SendClientHello() {
  Reset();
  if (!options_.Highest()) return Fail(AlertLevel::Internal, AlertDescription::NoVersionEnabled);
  offered_suites_ = OfferedSuites();
  session_ = record_.PickSession();
  if (session_ && !session_->complete) {
    // Another connection is still negotiating it: this one waits a little, so that it can resume the session
    // instead of making one of its own.
    if (session_waits_ < kMaxSessionWaits) {
      ++session_waits_;
      session_.reset();
      state_ = State::WaitingForSession;
      session_wait_timer_.Start(kSessionWaitMs);
      return;
    }
    session_->resumable = false;
    session_ = record_.PickSession();
  }
  const auto& offered =
      session_ && session_->suite && session_->suite->IsSsl2() ? options_.ssl2_suites : offered_suites_;
  const bool session_usable = session_ && session_->complete && session_->suite &&
                              options_.IsEnabled(session_->version) &&
                              std::ranges::find(offered, session_->suite) != offered.end();
  if (!session_usable) session_.reset();
  std::optional<HelloVersions> versions = ChooseVersions(session_ ? std::optional(session_->version) : std::nullopt);
  // A session of another version than the one to offer is not resumed.
  if (versions && session_ && versions->hello != session_->version) {
    session_.reset();
    versions = ChooseVersions(std::nullopt);
  }
  if (!versions) return Fail(AlertLevel::Fatal, AlertDescription::HandshakeFailure);
  link_.session_use = session_ ? SessionUse::Offered : SessionUse::New;
  // The session this handshake makes is known to the server record at once, so that connections that start
  // meanwhile wait for it.
  if (!session_) {
    session_ = std::make_shared<SslSession>();
    record_.AddSession(session_);
  }
  ++session_->use_count;
  hello_version_ = versions->hello;
  record_version_ = versions->record;
  extensions_ = versions->extensions;
  ssl2_hello_ = versions->Ssl2Form();
  client_random_.resize(kRandomLength);
  RandomFillHelloRandom(client_random_, true);
  if (ssl2_hello_)
    SendSsl2ClientHello();
  else
    SendHandshakeMessage(HandshakeType::ClientHello, BuildClientHello());
  state_ = State::HelloSent;
  handshake_timer_.Start(kHandshakeTimeoutMs);
  // A server that does not know what to make of the hello may say nothing at all.
  if (IsProbing(fallback_)) hello_timer_.Start(kHelloTimeoutMs);
}

std::vector<const SslCipherSuite*> SslConnection::OfferedSuites() const {
  if (!record_.strong_suites_only) return options_.suites;
  std::vector<const SslCipherSuite*> strong = StrongSuitesOnly(options_.suites);
  // A selection without strong suites is still offered as it is, so that the server stays reachable.
  return strong.empty() ? options_.suites : strong;
}

std::optional<HelloVersions> SslConnection::ChooseVersions(std::optional<ProtocolVersion> resumed) {
  const int64_t now = CurrentTimeSeconds();
  fallback_ = NormalizeFallback(record_.Fallback(now), options_);
  std::optional<HelloVersions> versions = ChooseHelloVersions(fallback_, options_, record_.facts, resumed);
  // What was settled no longer fits the switches: the server is probed afresh.
  if (!versions && !IsProbing(fallback_) && fallback_ != FallbackState::Ssl2Hello) {
    record_.facts.ssl3_only = false;
    fallback_ = NormalizeFallback(FallbackState::Unknown, options_);
    versions = ChooseHelloVersions(fallback_, options_, record_.facts, resumed);
  }
  // A probe that would offer only what is switched off goes on to the next one.
  while (!versions && IsProbing(fallback_)) {
    const FallbackStep step = AfterHangUp(fallback_, true, std::nullopt, options_);
    if (!step.reconnect) break;
    fallback_ = step.next;
    versions = ChooseHelloVersions(fallback_, options_, record_.facts, resumed);
  }
  record_.SetFallback(fallback_, now);
  return versions;
}

void SslConnection::SendSsl2ClientHello() {
  // The SSL 2.0 form carries a 16-byte challenge, which stands for the last 16 bytes of the client random.
  const ByteVector challenge(client_random_.begin(), client_random_.begin() + kSsl2ChallengeLength);
  std::fill(client_random_.begin(), client_random_.end() - kSsl2ChallengeLength, 0);
  std::copy(challenge.begin(), challenge.end(), client_random_.end() - kSsl2ChallengeLength);
  WireWriter specs;
  for (const SslCipherSuite* suite : offered_suites_) specs.Integer(suite->ssl2_kind, 3);
  if (options_.ssl2)
    for (const SslCipherSuite* suite : options_.ssl2_suites) specs.Integer(suite->ssl2_kind, 3);
  WireWriter message;
  message.Integer(kSsl2ClientHelloType, 1);
  if (hello_version_ == kSsl20) {
    message.Integer(kSsl2WireVersion, 2);
  } else {
    message.Integer(hello_version_.major, 1);
    message.Integer(hello_version_.minor, 1);
  }
  // Only an SSL 2.0 session can be resumed from this form.
  const ByteView session_id = IsResuming() && session_->version == kSsl20 ? ByteView(session_->id) : ByteView();
  message.Integer(static_cast<uint32_t>(specs.Result().size()), 2);
  message.Integer(static_cast<uint32_t>(session_id.size()), 2);
  message.Integer(kSsl2ChallengeLength, 2);
  message.Bytes(specs.Result());
  message.Bytes(session_id);
  message.Bytes(challenge);
  const ByteVector& body = message.Result();
  // A server that answers in SSL 3.0 or TLS hashes this message as its first handshake message.
  link_.transcript.insert(link_.transcript.end(), body.begin(), body.end());
  if (lower_) lower_->SendData(link_.ssl2_records.Seal(nullptr, body));
}

ByteVector SslConnection::BuildClientHello() {
  WireWriter writer;
  writer.Integer(hello_version_.major, 1);
  writer.Integer(hello_version_.minor, 1);
  writer.Bytes(client_random_);
  writer.Vector(IsResuming() ? ByteView(session_->id) : ByteView(), 1);
  const size_t suites = writer.BeginVector(2);
  if (IsResuming()) writer.Integer(session_->suite->id, 2);
  for (const SslCipherSuite* suite : offered_suites_)
    if (!IsResuming() || suite != session_->suite) writer.Integer(suite->id, 2);
  writer.EndVector(suites, 2);
  writer.Vector(std::array{kNullCompression}, 1);
  const std::string_view host = server_->Name();
  if (!extensions_) return std::move(writer.Result());
  WireWriter extensions;
  if (IsDnsName(host)) {
    extensions.Integer(kServerNameExtension, 2);
    const size_t extension = extensions.BeginVector(2);
    const size_t list = extensions.BeginVector(2);
    extensions.Integer(kHostNameType, 1);
    extensions.Vector(AsBytes(host), 2);
    extensions.EndVector(list, 2);
    extensions.EndVector(extension, 2);
  }
  // status_request for OCSP, with no responder ids and no request extensions (RFC 6066 §8): a stapled answer costs
  // no connection of its own, so it is asked for whether or not responders are asked.
  extensions.Integer(kStatusRequestExtension, 2);
  extensions.Vector(std::array<uint8_t, 5>{kOcspStatusType, 0, 0, 0, 0}, 2);
  writer.Vector(extensions.Result(), 2);
  return std::move(writer.Result());
}

// Reading.

void SslConnection::ProcessReceivedData() {
  if (in_read_) return;
  in_read_ = true;
  // One buffer at a time, its records handled before the next is read; the socket calls again while more wait. So a
  // server that never stops sending holds neither the memory nor the thread.
  const Status status = TrapFrame::Run([this] {
    const std::span<uint8_t> buffer = NetworkManager::Get().ReadBuffer();
    const size_t size = state_ == State::Closed ? 0 : ProtocolComm::ReadData(buffer);
    link_.input.insert(link_.input.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(size));
    ReadRecords();
  });
  in_read_ = false;
  if (IsError(status))
    Fail(AlertLevel::Internal,
         status == STATUS_NO_MEMORY ? AlertDescription::OutOfMemory : AlertDescription::InternalError);
  else if (UnreadInput().size() > kMaxUnreadInput)
    RefuseExcessInput();
  DeliverReceivedData();
}

void SslConnection::RefuseExcessInput() {
  // It came while the handshake waited, for the user perhaps: a new hello would only ask again.
  fallback_allowed_ = false;
  Fail(AlertLevel::Fatal, AlertDescription::UnexpectedMessage);
}

void SslConnection::ReadRecords() {
  if (!TakeSsl2Answer()) return;
  if (IsSsl2())
    ReadSsl2Records();
  else
    ReadTlsRecords();
  // Only the start of a record is left, which moves once.
  link_.input.erase(link_.input.begin(), link_.input.begin() + static_cast<ptrdiff_t>(link_.input_read));
  link_.input_read = 0;
}

void SslConnection::ReadTlsRecords() {
  while (state_ != State::Closed && !IsWaiting()) {
    ByteView unread = UnreadInput();
    std::optional<SslRecord> record = link_.reader.Next(unread, link_.read_state != nullptr);
    if (link_.reader.HasError()) return Fail(link_.reader.Alert());
    if (!record) return;
    link_.input_read = link_.input.size() - unread.size();
    HandleRecord(*record);
  }
}

void SslConnection::HandleRecord(SslRecord& record) {
  hello_timer_.Stop();
  record_.facts.answered_ssl3 = true;
  if (link_.handler && record.Version() != link_.handler->Version())
    return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
  std::optional<SslRecord> opened;
  if (link_.read_state) {
    opened = record.Unprotect(*link_.read_state);
    if (!opened) return Fail(record.Alert());
    if (opened->HasError()) return Fail(opened->Alert());
  }
  const SslRecord& plain = opened ? *opened : record;
  switch (plain.Type()) {
    case RecordType::Handshake: return HandleHandshakeData(plain.Fragment());
    case RecordType::ChangeCipherSpec: return HandleChangeCipherSpec(plain.Fragment());
    case RecordType::Alert: return HandleAlerts(plain.Fragment());
    case RecordType::ApplicationData:
      if (state_ != State::Connected) return Fail(AlertLevel::Fatal, AlertDescription::UnexpectedMessage);
      link_.received.insert(link_.received.end(), plain.Fragment().begin(), plain.Fragment().end());
      return;
  }
}

void SslConnection::HandleAlerts(ByteView fragment) {
  if (fragment.size() % 2 != 0) return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
  for (size_t at = 0; at < fragment.size() && state_ != State::Closed; at += 2) {
    SslError alert;
    alert.SetError(static_cast<AlertLevel>(fragment[at]), static_cast<AlertDescription>(fragment[at + 1]));
    const AlertDescription description = alert.Alert().description;
    if (alert.Alert().level != AlertLevel::Warning) {
      if (WithheldCertificateRefused()) return;
      const bool version_refused = description == AlertDescription::ProtocolVersion;
      if (MayFallBack() && MayOfferOlderVersions(false) &&
          FallBack(AfterFatalAlert(fallback_, link_.negotiated, version_refused, options_)))
        return;
      return Fail(alert.Alert(), true);
    }
    if (description == AlertDescription::CloseNotify) {
      link_.peer_closed = true;
      if (state_ != State::Connected) return HungUp();
      return CloseOrderly();
    }
    // These need nothing; any other warning ends the connection.
    const bool ignorable = description == AlertDescription::NoCertificate ||
                           description == AlertDescription::UserCanceled ||
                           description == AlertDescription::NoRenegotiation;
    if (!ignorable) return Fail(alert.Alert(), true);
  }
}

void SslConnection::HandleChangeCipherSpec(ByteView fragment) {
  if (fragment.size() > 1) return Fail(AlertLevel::Fatal, AlertDescription::UnexpectedMessage);
  if (fragment.size() != 1 || fragment[0] != kChangeCipherSpecValue)
    return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
  // Only between whole handshake messages, and only where the handshake expects it.
  if (!UnreadHandshakeInput().empty() || !link_.handler || !link_.handler->AcceptChangeCipherSpec() ||
      !link_.pending_read)
    return Fail(AlertLevel::Fatal, AlertDescription::UnexpectedMessage);
  link_.read_state = std::move(link_.pending_read);
  link_.handler->EnterStage(HandshakeStage::ServerFinished);
  expected_server_finished_ = link_.handler->FinishedHash(false);
}

void SslConnection::HandleHandshakeData(ByteView fragment) {
  if (state_ == State::Connected) {
    // A HelloRequest asks for a new handshake, which this client declines; anything else is out of place.
    if (fragment.size() == kHandshakeHeaderLength && fragment[0] == static_cast<uint8_t>(HandshakeType::HelloRequest)) {
      if (hello_version_.IsTls()) SendAlert({AlertLevel::Warning, AlertDescription::NoRenegotiation});
      return;
    }
    return Fail(AlertLevel::Fatal, AlertDescription::UnexpectedMessage);
  }
  // The messages handled so far go before the fragment joins the rest, so that each byte moves once at most.
  ByteVector& input = link_.handshake_input;
  input.erase(input.begin(), input.begin() + static_cast<ptrdiff_t>(std::exchange(link_.handshake_read, 0)));
  input.insert(input.end(), fragment.begin(), fragment.end());
  for (ByteView unread = UnreadHandshakeInput();
       unread.size() >= kHandshakeHeaderLength && state_ != State::Closed && !IsWaiting();
       unread = UnreadHandshakeInput()) {
    const size_t length = DecodeInteger(unread.subspan(1, 3));
    if (length > kMaxHandshakeMessage) return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
    if (unread.size() < kHandshakeHeaderLength + length) return;
    // A copy: the message may start a new connection, which has input of its own.
    const ByteVector message(unread.begin(), unread.begin() + static_cast<ptrdiff_t>(kHandshakeHeaderLength + length));
    link_.handshake_read += message.size();
    HandleHandshakeMessage(static_cast<HandshakeType>(message[0]), ByteView(message).subspan(kHandshakeHeaderLength),
                           message);
  }
}

void SslConnection::HandleHandshakeMessage(HandshakeType type, ByteView body, ByteView whole) {
  if (!link_.handler) {
    if (type == HandshakeType::HelloRequest) return;
    if (type != HandshakeType::ServerHello) return Fail(AlertLevel::Fatal, AlertDescription::UnexpectedMessage);
    link_.transcript.insert(link_.transcript.end(), whole.begin(), whole.end());
    return HandleServerHello(body);
  }
  if (type != HandshakeType::HelloRequest) link_.handler->UpdateHandshakeHash(whole);
  const IncomingVerdict verdict = link_.handler->ExpectMessage(type);
  if (verdict == IncomingVerdict::Unexpected) return Fail(link_.handler->Alert());
  if (verdict != IncomingVerdict::Handle) return;
  switch (type) {
    case HandshakeType::Certificate: return HandleCertificate(body);
    case HandshakeType::ServerKeyExchange: return HandleServerKeyExchange(body);
    case HandshakeType::CertificateRequest: return HandleCertificateRequest(body);
    case HandshakeType::CertificateStatus: return HandleCertificateStatus(body);
    case HandshakeType::ServerHelloDone: return HandleServerHelloDone(body);
    case HandshakeType::Finished: return HandleFinished(body);
    default: return Fail(AlertLevel::Fatal, AlertDescription::UnexpectedMessage);
  }
}

void SslConnection::HandleServerHello(ByteView body) {
  WireReader reader(body);
  const ProtocolVersion version{static_cast<uint8_t>(reader.Integer(1)), static_cast<uint8_t>(reader.Integer(1))};
  const ByteView random = reader.Bytes(kRandomLength);
  const ByteView session_id = reader.Vector(1);
  const uint16_t suite_id = static_cast<uint16_t>(reader.Integer(2));
  const uint8_t compression = static_cast<uint8_t>(reader.Integer(1));
  const std::optional<HelloAnswers> answers = ReadServerHelloExtensions(reader);
  if (!answers || reader.Failed() || !reader.AtEnd() || session_id.size() > kMaxSessionIdLength ||
      (answers->status_request && !version.IsTls()))
    return Fail(AlertLevel::Fatal, AlertDescription::DecodeError);

  // Never a version above the one offered, nor one switched off.
  if (version.major != 3 || version > hello_version_ || !options_.IsEnabled(version))
    return Fail(AlertLevel::Fatal, AlertDescription::HandshakeFailure);
  const SslCipherSuite* suite = FindSuiteById(suite_id);
  if (!suite || std::ranges::find(offered_suites_, suite) == offered_suites_.end() || compression != kNullCompression)
    return Fail(AlertLevel::Fatal, AlertDescription::HandshakeFailure);

  link_.negotiated = version;
  const FallbackStep step = AfterServerHello(fallback_, version, IsDnsName(server_->Name()), ssl2_hello_, options_);
  if (ssl2_hello_ && version >= kTls10) record_.speaks_tls = true;
  if (FallBack(step)) return;

  link_.handler = std::make_unique<SslVersionHandler>(version);
  link_.handler->UpdateHandshakeHash(link_.transcript);
  link_.transcript.clear();
  if (link_.handler->ExpectMessage(HandshakeType::ServerHello) != IncomingVerdict::Handle)
    return Fail(link_.handler->Alert());
  record_version_ = version;
  server_random_ = ToVector(random);
  link_.handler->SetRandoms(client_random_, server_random_);
  link_.suite = suite;
  state_ = State::Handshaking;

  if (IsResuming() && !session_id.empty() && std::ranges::equal(session_->id, session_id))
    return ResumeSession(*suite, version);
  SslSession& session = StartNewSession();
  session.id = ToVector(session_id);
  session.suite = suite;
  session.version = version;
  // TLS 1.1 forbids the export suites (RFC 4346 §A.5), and keys as short as theirs.
  if (version >= kTls11 && (suite->IsExport() || suite->key_bytes < kLeastTls11KeyBytes))
    return Fail(AlertLevel::Fatal, AlertDescription::InsufficientSecurity);
  link_.handler->EnterStage(HandshakeStage::ServerCertificate);
  // The server promised a CertificateStatus right after its certificate.
  if (answers->status_request) link_.handler->EnterStage(HandshakeStage::StatusExpected);
}

/// The server took the session offered, which must keep its suite and version.
void SslConnection::ResumeSession(const SslCipherSuite& suite, ProtocolVersion version) {
  if (&suite != session_->suite || version != session_->version)
    return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
  link_.session_use = SessionUse::Resumed;
  link_.handler->SetMasterSecret(session_->master_secret);
  if (!SetUpPendingStates()) return;
  link_.handler->EnterStage(HandshakeStage::Abbreviated);
}

void SslConnection::HandleCertificate(ByteView body) {
  WireReader reader(body);
  WireReader list(reader.Vector(3));
  std::vector<ByteVector> chain;
  while (!list.Failed() && !list.AtEnd()) chain.push_back(ToVector(list.Vector(3)));
  if (reader.Failed() || list.Failed() || !reader.AtEnd())
    return Fail(AlertLevel::Fatal, AlertDescription::DecodeError);
  if (chain.empty() || std::ranges::any_of(chain, &ByteVector::empty))
    return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
  link_.certificates = std::make_unique<CertificateHandler>();
  if (!link_.certificates->SetChain(chain)) return Fail(link_.certificates->Alert());
  link_.server_key = link_.certificates->PublicKey();
  // The certificate's key must be the one the suite works with: RSA or DSA to sign, or Diffie-Hellman itself.
  if (!link_.server_key || link_.server_key->Kind() != CertificateKeyKind(*link_.suite))
    return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
  session_->server_chain = std::move(chain);
  session_->key_bits = link_.server_key->KeyBits();
  if (link_.suite->key_exchange == KeyExchangeKind::DiffieHellman) {
    // A fixed group: the certificate holds the server's half, and no ServerKeyExchange may replace it.
    DhNumbers numbers = DiffieHellmanNumbers(*link_.server_key);
    if (numbers.prime.empty()) return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
    dh_prime_ = std::move(numbers.prime);
    dh_generator_ = std::move(numbers.generator);
    dh_server_public_ = std::move(numbers.public_value);
    link_.server_key_exchange_allowed = false;
    return;
  }
  // A plain RSA exchange uses the certificate's key: a replacement is only for export suites with long keys.
  // An ephemeral Diffie-Hellman exchange signs its group with it.
  link_.server_key_exchange_allowed =
      IsEphemeralDiffieHellman() ||
      (link_.suite->key_exchange == KeyExchangeKind::RsaExport && session_->key_bits > kExportKeyBits);
}

bool SslConnection::IsDiffieHellman() const {
  return link_.suite && (link_.suite->key_exchange == KeyExchangeKind::EphemeralDiffieHellman ||
                         link_.suite->key_exchange == KeyExchangeKind::DiffieHellman);
}

bool SslConnection::IsEphemeralDiffieHellman() const {
  return link_.suite && link_.suite->key_exchange == KeyExchangeKind::EphemeralDiffieHellman;
}

/// A group too small for the protection the suite promises (the "Minimum Security Level" preference).
bool SslConnection::IsWeakDiffieHellmanGroup(int bits) const {
  const int minimum = NetworkPrefs::Get().Integer(NetworkPref::MinimumSecurityLevel);
  return minimum > 1 ? bits < minimum * 100 + 900 : bits <= 1023;
}

void SslConnection::HandleServerKeyExchange(ByteView body) {
  if (!link_.server_key_exchange_allowed) return Fail(AlertLevel::Fatal, AlertDescription::UnexpectedMessage);
  link_.server_key_exchange_allowed = false;
  const bool ephemeral = IsEphemeralDiffieHellman();
  WireReader reader(body);
  // RSA export: modulus and exponent; ephemeral Diffie-Hellman: p, g and the server's public value.
  const ByteView first = reader.Vector(2);
  const ByteView second = reader.Vector(2);
  const ByteView third = ephemeral ? reader.Vector(2) : ByteView();
  const ByteView parameters = body.first(body.size() - reader.Remaining());
  const ByteView signature = reader.Vector(2);
  if (reader.Failed() || !reader.AtEnd() || first.empty() || second.empty() || (ephemeral && third.empty()))
    return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
  // RSA signs the MD5 and SHA-1 digests of both randoms and the parameters, DSA the SHA-1 one (RFC 2246 §7.4.3).
  const bool dss = link_.server_key->Kind() == KeyKind::Dsa;
  ByteVector signed_hashes;
  for (HashAlgorithm algorithm : {HashAlgorithm::Md5, HashAlgorithm::Sha1}) {
    if (dss && algorithm == HashAlgorithm::Md5) continue;
    HashHolder hash(algorithm);
    hash.Update(client_random_);
    hash.Update(server_random_);
    hash.Update(parameters);
    const ByteVector digest = hash.Final();
    signed_hashes.insert(signed_hashes.end(), digest.begin(), digest.end());
  }
  const bool verified = dss ? link_.server_key->VerifyDigest(signed_hashes, signature)
                            : link_.server_key->Verify(signed_hashes, signature);
  if (!verified) return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
  if (ephemeral) {
    const int bits = NumberBits(first);
    // The server is asked once more, for strong suites only; a weak group it still sends is taken, and the
    // connection shows the lowered level.
    if (link_.suite->level == SuiteLevel::High && !record_.strong_suites_only && IsWeakDiffieHellmanGroup(bits)) {
      record_.strong_suites_only = true;
      return Fail(AlertLevel::Fatal, AlertDescription::WeakServerKey);
    }
    dh_prime_ = ToVector(first);
    dh_generator_ = ToVector(second);
    dh_server_public_ = ToVector(third);
    session_->key_bits = bits;
    return;
  }
  link_.server_key = SslPublicKey::FromRsaNumbers(first, second);
  if (!link_.server_key) return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
  // The short key is what protects the secret, and what the user is shown.
  session_->key_bits = std::min(session_->key_bits, link_.server_key->KeyBits());
}

void SslConnection::HandleCertificateRequest(ByteView body) {
  WireReader reader(body);
  const ByteView type_bytes = reader.Vector(1);
  WireReader names(reader.Vector(2));
  std::vector<ByteVector> authorities;
  while (!names.Failed() && !names.AtEnd()) authorities.push_back(ToVector(names.Vector(2)));
  if (reader.Failed() || names.Failed() || !reader.AtEnd() || type_bytes.empty())
    return Fail(AlertLevel::Fatal, AlertDescription::DecodeError);
  link_.certificate_requested = true;
  // While the versions are still being probed the handshake goes on without a certificate, and is made again
  // once it is done, so that the user is asked only on the connection that is kept.
  if (fallback_ >= FallbackState::Probe && fallback_ <= FallbackState::ProbeExtensionsTls11) {
    link_.restart_after_completion = true;
    return link_.handler->EnterStage(HandshakeStage::NoClientCertificate);
  }
  std::vector<ClientCertificateCandidate> candidates = FindClientCertificates(type_bytes, authorities);
  if (candidates.empty()) return link_.handler->EnterStage(HandshakeStage::NoClientCertificate);
  OfferClientCertificate(std::move(candidates));
}

void SslConnection::OfferClientCertificate(std::vector<ClientCertificateCandidate> candidates) {
  // A choice the user made a moment ago for this server stands, while it still fits the request.
  if (const ClientCertificateCandidate* chosen = record_.ClientCertificateChoice(CurrentTimeSeconds())) {
    const auto fits = std::ranges::find(candidates, chosen->chain, &ClientCertificateCandidate::chain);
    if (fits != candidates.end()) {
      record_.UseClientCertificateChoice(CurrentTimeSeconds());
      return UseClientCertificate(*fits);
    }
  }
  AskForClientCertificate(std::move(candidates));
}

void SslConnection::AskForClientCertificate(std::vector<ClientCertificateCandidate> candidates) {
  BeginWait(State::WaitingForUser);
  ClientCertificateQuestion question{.address = ShownAddress()};
  for (const ClientCertificateCandidate& candidate : candidates) {
    CertificateHandler handler;
    if (handler.SetChain(std::span(candidate.chain).first(1))) question.candidates.push_back(handler.Summaries()[0]);
  }
  if (question.candidates.size() != candidates.size())
    return Fail(AlertLevel::Internal, AlertDescription::InternalError);
  DescribeForQuestion(question.candidates, {});
  const std::weak_ptr<bool> alive = alive_;
  GetCertificateListener().OnClientCertificateChoice(
      WindowOf(RequestingHandler()), question,
      [this, alive, candidates = std::move(candidates)](std::optional<size_t> choice) {
        if (alive.expired() || state_ != State::WaitingForUser) return;
        EndWait();
        if (!choice || *choice >= candidates.size()) {
          link_.handler->EnterStage(HandshakeStage::NoClientCertificate);
          return ResumeAfterWait();
        }
        record_.SetClientCertificateChoice(candidates[*choice], CurrentTimeSeconds());
        UseClientCertificate(candidates[*choice]);
      });
}

void SslConnection::UseClientCertificate(const ClientCertificateCandidate& certificate) {
  // The key may be locked by the master password, which the user is asked for.
  BeginWait(State::WaitingForUser);
  const std::weak_ptr<bool> alive = alive_;
  UnlockClientKey(nullptr, certificate, [this, alive, certificate](std::unique_ptr<SslPublicKey> key) {
    if (alive.expired() || state_ != State::WaitingForUser) return;
    EndWait();
    // Without the key the user gave no password, or the certificate has gone from the store.
    if (!key) return Fail(AlertLevel::Fatal, AlertDescription::UserCanceled);
    link_.client_certificate = certificate;
    link_.client_key = std::move(key);
    // This server software mishandles further requests on a connection that carried a client certificate: the
    // connection ends with its own request, and the others go on connections of their own.
    if (record_.iis_5_or_later) ProtocolComm::SetProgressInformation(ProgressKind::FinishConnection);
    link_.handler->EnterStage(HandshakeStage::ClientCertificate);
    ResumeAfterWait();
  });
}

void SslConnection::ResumeAfterWait() {
  const Status status = TrapFrame::Run([this] {
    // SSL 2.0 has nothing more to come from the server before the client answers.
    if (IsSsl2() && state_ == State::Handshaking) RunPendingActions();
    if (state_ == State::Handshaking && !UnreadHandshakeInput().empty()) HandleHandshakeData({});
    ReadRecords();
  });
  if (IsError(status)) Fail(AlertLevel::Internal, AlertDescription::InternalError);
  DeliverReceivedData();
}

void SslConnection::SendClientCertificate() {
  WireWriter writer;
  const size_t list = writer.BeginVector(3);
  if (link_.client_certificate) {
    for (const ByteVector& certificate : link_.client_certificate->chain) writer.Vector(certificate, 3);
    session_->client_chain = link_.client_certificate->chain;
  }
  writer.EndVector(list, 3);
  SendHandshakeMessage(HandshakeType::Certificate, writer.Result());
}

void SslConnection::SendCertificateVerify() {
  if (!link_.client_key) return Fail(AlertLevel::Internal, AlertDescription::InternalError);
  ByteVector hashes = link_.handler->CertificateVerifyHash();
  if (hashes.size() != kVerifyHashLength) return Fail(AlertLevel::Internal, AlertDescription::InternalError);
  // RSA signs both hashes; DSA the SHA-1 one alone.
  const ByteView signed_part =
      link_.client_key->Kind() == KeyKind::Dsa ? ByteView(hashes).last(kSha1Length) : ByteView(hashes);
  const ByteVector signature = link_.client_key->Sign(signed_part);
  Wipe(hashes);
  if (signature.empty()) return Fail(AlertLevel::Internal, AlertDescription::InternalError);
  WireWriter writer;
  writer.Vector(signature, 2);
  SendHandshakeMessage(HandshakeType::CertificateVerify, writer.Result());
}

void SslConnection::HandleCertificateStatus(ByteView body) {
  WireReader reader(body);
  const uint8_t type = static_cast<uint8_t>(reader.Integer(1));
  // Only an OCSP response can be checked; any other kind of status, whatever it holds, ends the handshake.
  if (!reader.Failed() && type != kOcspStatusType) return Fail(AlertLevel::Fatal, AlertDescription::InternalError);
  const ByteView response = reader.Vector(3);
  if (reader.Failed() || !reader.AtEnd()) return Fail(AlertLevel::Fatal, AlertDescription::DecodeError);
  link_.ocsp_response = ToVector(response);
}

void SslConnection::HandleServerHelloDone(ByteView body) {
  if (!body.empty()) return Fail(AlertLevel::Fatal, AlertDescription::DecodeError);
  if (!link_.certificates || !link_.server_key || (IsDiffieHellman() && dh_prime_.empty()))
    return Fail(AlertLevel::Fatal, AlertDescription::HandshakeFailure);
  link_.handler->EnterStage(HandshakeStage::ClientReply);
  EvaluateServerCertificate();
}

bool SslConnection::SetUpPendingStates() {
  link_.pending_read = std::make_unique<SslCipherState>(*link_.suite, link_.handler->Version(), false);
  link_.pending_write = std::make_unique<SslCipherState>(*link_.suite, link_.handler->Version(), true);
  ConnectionKeys keys = link_.handler->DeriveKeys(*link_.suite, link_.pending_write->Cipher().KeyLength(),
                                                  link_.pending_write->Cipher().IvLength());
  if (keys.ok) {
    link_.pending_write->SetKeys(keys.client);
    link_.pending_read->SetKeys(keys.server);
  }
  keys.client.Wipe();
  keys.server.Wipe();
  if (!keys.ok) {
    Fail(AlertLevel::Internal, AlertDescription::InternalError);
    return false;
  }
  if (link_.pending_read->HasError() || link_.pending_write->HasError()) {
    Fail(link_.pending_read->HasError() ? link_.pending_read->Alert() : link_.pending_write->Alert());
    return false;
  }
  return true;
}

void SslConnection::SendClientKeyExchange() {
  ByteVector pre_master;
  WireWriter writer;
  if (IsDiffieHellman()) {
    DhAgreement agreement = AgreeDiffieHellman(dh_prime_, dh_generator_, dh_server_public_);
    if (!agreement.ok) return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
    pre_master.swap(agreement.shared_secret);
    // The public value has its length in SSL 3.0 too; only an RSA secret goes without.
    writer.Vector(agreement.public_value, 2);
  } else {
    pre_master.resize(kPreMasterSecretLength);
    RandomBytes(pre_master);
    // The version offered, not the one agreed, so that a rollback shows (RFC 2246 §7.4.7.1).
    pre_master[0] = hello_version_.major;
    pre_master[1] = hello_version_.minor;
    const ByteVector wrapped = link_.server_key->Encrypt(pre_master);
    if (wrapped.empty()) {
      Wipe(pre_master);
      return Fail(AlertLevel::Internal, AlertDescription::InternalError);
    }
    if (link_.handler->Version().IsTls())
      writer.Vector(wrapped, 2);
    else
      writer.Bytes(wrapped);
  }
  const bool computed = link_.handler->ComputeMasterSecret(pre_master);
  Wipe(pre_master);
  if (!computed) return Fail(AlertLevel::Internal, AlertDescription::InternalError);
  if (!SetUpPendingStates()) return;
  SendHandshakeMessage(HandshakeType::ClientKeyExchange, writer.Result());
}

void SslConnection::RunPendingActions() {
  while (state_ != State::Closed) {
    HandshakeType type = HandshakeType::NotAMessage;
    switch (link_.handler->NextAction(type)) {
      case ClientAction::None: return;
      case ClientAction::SendMessage:
        if (type == HandshakeType::ClientKeyExchange)
          SendClientKeyExchange();
        else if (type == HandshakeType::Certificate)
          SendClientCertificate();
        else if (type == HandshakeType::Ssl2ClientMasterKey)
          SendSsl2ClientMasterKey();
        else if (type == HandshakeType::Ssl2ClientFinished)
          SendSsl2ClientFinished();
        else if (type == HandshakeType::Ssl2ClientCertificate)
          SendSsl2ClientCertificate();
        else if (type == HandshakeType::CertificateVerify)
          SendCertificateVerify();
        else if (type == HandshakeType::Finished)
          SendHandshakeMessage(type, link_.handler->FinishedHash(true));
        else
          return Fail(AlertLevel::Internal, AlertDescription::InternalError);
        break;
      case ClientAction::SendChangeCipherSpec:
        WriteRecord(RecordType::ChangeCipherSpec, std::array{kChangeCipherSpecValue});
        if (!link_.pending_write) return Fail(AlertLevel::Internal, AlertDescription::InternalError);
        link_.write_state = std::move(link_.pending_write);
        break;
      case ClientAction::SwitchCiphers: SwitchSsl2Ciphers(); break;
      case ClientAction::NoClientCertificate:
        if (IsSsl2()) {
          SendSsl2Error({AlertLevel::Fatal, AlertDescription::NoCertificate});
          break;
        }
        // SSL 3.0 says so with an alert, TLS with an empty list (RFC 2246 §7.4.6); some servers of TLS 1.0 want
        // the alert too.
        if (link_.handler->Version().IsTls() && !(link_.handler->Version() == kTls10 && record_.known_iis))
          SendHandshakeMessage(HandshakeType::Certificate, std::array<uint8_t, 3>{});
        else
          SendAlert({AlertLevel::Warning, AlertDescription::NoCertificate});
        break;
      case ClientAction::Complete: return Complete();
    }
  }
}

void SslConnection::HandleFinished(ByteView body) {
  if (expected_server_finished_.empty() || !std::ranges::equal(body, expected_server_finished_))
    return Fail(AlertLevel::Fatal, AlertDescription::HandshakeFailure);
  link_.handler->EnterStage(HandshakeStage::Complete);
  RunPendingActions();
}

void SslConnection::Complete() {
  // SSL 2.0 keeps the master key it sent instead.
  if (!IsSsl2()) session_->master_secret = link_.handler->MasterSecret();
  session_->complete = true;
  // Probing goes on to what the server has not been asked yet, on a new connection before any request.
  const FallbackStep step = AfterCompletion(fallback_, link_.handler->Version(), options_);
  if (FallBack(step)) return;
  if (link_.restart_after_completion && FallBack({.next = step.next, .reconnect = true})) return;
  if (!Resumed()) {
    DescribeSuite();
    session_->resumable = !session_->id.empty();
    record_.AddSession(session_);
  }
  if (session_->security_page.Get().IsEmpty()) GenerateSecurityInfoPage(*session_, *server_, port_);
  handshake_timer_.Stop();
  state_ = State::Connected;
  ProtocolComm::ConnectionEstablished();
  if (state_ == State::Connected) FlushApplicationData();
}

// Certificates.

void SslConnection::EvaluateServerCertificate() {
  const ByteVector& leaf = link_.certificates->Der().front();
  if (const AcceptedCertificate* accepted = record_.FindAcceptedCertificate(leaf)) {
    session_->certificate_name = accepted->certificate_name;
    session_->certificate_names = accepted->certificate_names;
    session_->validated_chain = accepted->validated_chain;
    session_->accepted_warnings = accepted->warnings;
    session_->user_confirmed = true;
    return ContinueAfterCertificate();
  }
  // A certificate the user refused for good is refused before anything else.
  if (SecurityOptions::Get().IsRefused(leaf)) return Fail(AlertLevel::Fatal, AlertDescription::AccessDenied);
  if (!link_.certificates->Verify(AuthorityStore::Get().Store(), CurrentTimeSeconds()))
    return Fail(link_.certificates->Alert());
  if (FetchMissingIssuer()) return;
  if (CheckRevocation()) WarnAboutCertificate();
}

bool SslConnection::FetchMissingIssuer() {
  const std::vector<ByteVector>& verified = link_.certificates->VerifiedChain();
  const bool issuer_missing = std::ranges::any_of(
      link_.certificates->Entries(), [](const CertificateEntry& entry) { return entry.flags.unknown_issuer; });
  if (link_.issuer_fetch_tried || verified.empty() || !issuer_missing) return false;
  link_.issuer_fetch_tried = true;
  const std::weak_ptr<bool> alive = alive_;
  link_.issuer_fetch = CertificateFetch::Start(
      IssuerAddressOf(verified.back()), [this, alive](std::optional<CertificateFetch::Answer> answer) {
        if (alive.expired() || state_ != State::CheckingCertificate) return;
        EndWait();
        std::optional<ByteVector> issuer = answer ? ReadFetchedIssuer(answer->body) : std::nullopt;
        Resume([this, &issuer] { OnIssuerFetched(std::move(issuer)); });
      });
  if (!link_.issuer_fetch) return false;
  BeginWait(State::CheckingCertificate);
  return true;
}

void SslConnection::OnIssuerFetched(std::optional<ByteVector> issuer) {
  link_.issuer_fetch.reset();
  if (issuer) {
    // The chain is built again with the issuer, and what the first try found no longer counts.
    auto handler = std::make_unique<CertificateHandler>();
    if (!handler->SetChain(session_->server_chain) || !handler->AddUntrusted(*issuer)) return Fail(handler->Alert());
    if (!handler->Verify(AuthorityStore::Get().Store(), CurrentTimeSeconds())) return Fail(handler->Alert());
    link_.certificates = std::move(handler);
  }
  if (CheckRevocation()) WarnAboutCertificate();
}

bool SslConnection::CheckRevocation() {
  if (!link_.ocsp_response.empty()) {
    const OcspOutcome outcome = CheckOcspResponse(link_.ocsp_response, link_.certificates->VerifiedChain(),
                                                  AuthorityStore::Get().Store(), CurrentTimeSeconds());
    // The server chose what to staple: an answer in which the responder declined to say proves nothing, and a
    // server that staples one is not taken at its word.
    if (outcome.verdict == OcspVerdict::Refused) {
      Fail({AlertLevel::Fatal, AlertDescription::OcspSignatureFailed, WideString(GetLanguageString(outcome.reason))});
      return false;
    }
    OnRevocationChecked(outcome);
    return state_ != State::Closed;
  }
  if (!NetworkPrefs::Get().Boolean(NetworkPref::OcspValidateCertificates)) return true;
  // What the responder said a while ago still holds.
  if (const auto confirmed =
          SecurityOptions::Get().OcspConfirmed(link_.certificates->Der().front(), CurrentTimeSeconds())) {
    session_->ocsp_unconfirmed = !*confirmed;
    return true;
  }
  const std::weak_ptr<bool> alive = alive_;
  link_.ocsp_fetch =
      OcspFetch::Start(link_.certificates->VerifiedChain(), *server_, port_, [this, alive](OcspOutcome outcome) {
        if (alive.expired() || state_ != State::CheckingCertificate) return;
        EndWait();
        Resume([this, outcome] {
          OnRevocationChecked(outcome);
          if (state_ != State::Closed) WarnAboutCertificate();
        });
      });
  if (!link_.ocsp_fetch) return true;
  BeginWait(State::CheckingCertificate);
  return false;
}

void SslConnection::OnRevocationChecked(const OcspOutcome& outcome) {
  // What a responder said holds for a day; that it said nothing, for an hour.
  constexpr int64_t kGoodAnswerLifetime = 24 * 60 * 60;
  constexpr int64_t kNoAnswerLifetime = 60 * 60;
  const bool fetched = link_.ocsp_fetch != nullptr;
  link_.ocsp_fetch.reset();
  const ByteVector& leaf = link_.certificates->Der().front();
  const int64_t now = CurrentTimeSeconds();
  switch (outcome.verdict) {
    case OcspVerdict::Good:
      if (fetched) SecurityOptions::Get().RememberOcspOutcome(leaf, true, now + kGoodAnswerLifetime);
      return;
    case OcspVerdict::Revoked: {
      // The responder's reason, where it gives one, follows what the alert says.
      const WideString reason = outcome.reason != StringId{0} ? WideString(GetLanguageString(outcome.reason)) : u"";
      return Fail({AlertLevel::Fatal, AlertDescription::CertificateRevoked, reason});
    }
    case OcspVerdict::BadSignature: return Fail(AlertLevel::Fatal, AlertDescription::OcspStatusRefused);
    case OcspVerdict::Unconfirmed:
      session_->ocsp_unconfirmed = true;
      if (fetched) SecurityOptions::Get().RememberOcspOutcome(leaf, false, now + kNoAnswerLifetime);
      return;
    case OcspVerdict::Refused:
      // Nothing was learnt about the certificate, so the next connection asks again.
      session_->ocsp_refused = true;
      session_->ocsp_failure = GetLanguageString(outcome.reason);
      return;
  }
}

void SslConnection::WarnAboutCertificate() {
  std::vector<WideString> comments = link_.certificates->WarningLines();
  // The user's choices about the authorities of the chain, from the top down: the root, and any intermediate
  // authority that the user keeps among the authorities too.
  bool configured_warning = false;
  const std::vector<ByteVector>& verified = link_.certificates->VerifiedChain();
  for (size_t index = verified.size(); index-- > 0;) {
    const X509Certificate certificate = DecodeLeadingCertificate(verified[index]);
    if (!certificate) continue;
    const bool top = index + 1 == verified.size();
    const SslCertificateEntry* authority = AuthorityStore::Get().EntryOf(certificate.get());
    if (!authority && top) authority = AuthorityStore::Get().EntryFor(certificate.get());
    if (authority && authority->deny) return Fail(AlertLevel::Fatal, AlertDescription::AccessDenied);
    if (authority && authority->warn && !configured_warning) {
      configured_warning = true;
      comments.push_back(UniFormatPlaceholders(GetLanguageString(kStringConfiguredWarning),
                                               NameDisplayText(certificate.get(), false)));
    }
  }
  const bool issuer_problem = AnyCertificate(*link_.certificates, &CertificateFlags::HasIssuerProblem);
  const bool validity_problem = AnyCertificate(*link_.certificates, &CertificateFlags::HasValidityProblem);

  CertificateNames names = link_.certificates->Names();
  const std::string& host = server_->Name();
  const std::string display = ToUtf8(server_->DisplayName());
  const bool matched = SslCheckServerNames(names, host) || (display != host && SslCheckServerNames(names, display));
  RememberCertificate(names, matched);
  const ProtectionWarnings protection =
      WarningsOf(*link_.suite, NegotiatedProtection().level, SecurityOptions::Get().IsReducedSecurity());
  AcceptedWarnings& accepted = session_->accepted_warnings;
  accepted.anonymous = protection.anonymous;
  accepted.no_encryption = protection.no_encryption;
  accepted.weak_protection = protection.weak;
  accepted.configured_warning = configured_warning;
  // The suite's weakness is what the user is asked about unless the certificate itself is in doubt.
  const bool about_protection =
      protection.anonymous || (protection.Any() && !issuer_problem && !validity_problem && !configured_warning);
  // A warning about the protection says its first weakness as its message and lists the others.
  std::vector<StringId> protection_ids = ProtectionWarningIds(protection);
  StringId protection_message{};
  if (about_protection && !protection_ids.empty()) {
    protection_message = protection_ids.front();
    protection_ids.erase(protection_ids.begin());
  }
  std::vector<WideString> protection_lines;
  for (const StringId id : protection_ids) protection_lines.push_back(GetLanguageString(id));
  // A key too short for its suite is what made the protection weak, and the user is told so.
  if ((protection.weak || protection.weak_by_choice) && NegotiatedProtection().weak_key)
    protection_lines.push_back(GetLanguageString(kStringServerKeyTooShort));
  if (!about_protection) comments.insert(comments.begin(), protection_lines.begin(), protection_lines.end());
  if (!matched) {
    WideString hosts = FromUtf8(host);
    if (display != host) hosts += u"/" + FromUtf8(display);
    comments.insert(comments.begin(),
                    UniFormatPlaceholders(GetLanguageString(kStringNameMismatch), hosts, names.Text()));
  }
  if (about_protection) comments.insert(comments.begin(), protection_lines.begin(), protection_lines.end());
  if (comments.empty() && protection_message == StringId{}) return ContinueAfterCertificate();
  // Accepted for good before: not asked again, unless a certificate accepted as valid has stopped being so.
  const ByteVector& leaf = link_.certificates->Der().front();
  if (SecurityOptions::Get().IsAccepted(leaf, host, port_, validity_problem, CurrentTimeSeconds())) {
    AcceptCertificate(leaf);
    return ContinueAfterCertificate();
  }
  const AlertDescription refusal = protection.anonymous       ? AlertDescription::InsufficientSecurity
                                   : issuer_problem           ? AlertDescription::UnknownCa
                                   : validity_problem         ? AlertDescription::CertificateExpired
                                   : configured_warning       ? AlertDescription::AccessDenied
                                   : protection.no_encryption ? AlertDescription::NoEncryption
                                   : protection.Any()         ? AlertDescription::InsufficientSecurity
                                                              : AlertDescription::AccessDenied;
  // The first of the certificate's own problems names the dialog and says what is in doubt; a weak connection's
  // lines say it themselves.
  struct Dialog {
    StringId title;
    StringId message{};
  };
  const Dialog dialog = about_protection ? Dialog{kStringProtectionWarningTitle, protection_message}
                        : issuer_problem
                            ? Dialog{kStringUnknownIssuerTitle,
                                     InstallableRoot() ? kStringInstallableRootMessage : kStringUnknownIssuerMessage}
                        : validity_problem   ? Dialog{kStringValidityTitle, kStringValidityMessage}
                        : configured_warning ? Dialog{kStringConfiguredWarningTitle, kStringConfiguredWarningMessage}
                                             : Dialog{kStringNameMismatchTitle, kStringNameMismatchMessage};
  // A refused warning about the protection says its weakness first, then what the dialog listed.
  SslAlert refused{AlertLevel::Fatal, refusal};
  if (protection_message != StringId{}) refused.text = GetLanguageString(protection_message);
  AskAboutCertificate(GetLanguageString(dialog.title), GetLanguageString(dialog.message), comments, refused);
}

/// The session keeps what the certificate says and what the user would accept by going on.
void SslConnection::RememberCertificate(const CertificateNames& names, bool name_matched) {
  const auto any_entry = [this](auto test) { return AnyCertificate(*link_.certificates, test); };
  session_->validated_chain = link_.certificates->VerifiedChain();
  session_->certificate_name = FromUtf8(names.matched);
  session_->certificate_names.clear();
  for (const CertificateEntry& entry : link_.certificates->Entries())
    session_->certificate_names.push_back(entry.subject_name);
  session_->accepted_warnings = {.unknown_issuer = any_entry([](const CertificateFlags& flags) {
                                   return flags.unknown_issuer || flags.untrusted_root;
                                 }),
                                 .invalid_ca = any_entry(&CertificateFlags::invalid_ca),
                                 .expired = any_entry(&CertificateFlags::expired),
                                 .not_yet_valid = any_entry(&CertificateFlags::not_yet_valid),
                                 .name_mismatch = !name_matched};
}

void SslConnection::AcceptCertificate(const ByteVector& leaf) {
  record_.AddAcceptedCertificate({.certificate = leaf,
                                  .certificate_name = session_->certificate_name,
                                  .certificate_names = session_->certificate_names,
                                  .validated_chain = session_->validated_chain,
                                  .warnings = session_->accepted_warnings});
  session_->user_confirmed = true;
}

void SslConnection::AskAboutCertificate(const WideString& title, const WideString& message,
                                        const std::vector<WideString>& comments, SslAlert refusal) {
  BeginWait(State::WaitingForUser);
  CertificateQuestion question{.title = title,
                               .address = ShownAddress(),
                               .certificates = link_.certificates->Summaries(),
                               .comments = comments,
                               .may_remember = true,
                               .may_install = InstallableRoot().has_value()};
  for (const WideString& comment : comments) refusal.text += (refusal.text.empty() ? u"" : u"\n") + comment;
  question.message = message.empty() ? refusal.text : message;
  DescribeForQuestion(question.certificates, comments);
  const std::weak_ptr<bool> alive = alive_;
  // The question goes to the window whose page wants the connection, so that it is asked there.
  GetCertificateListener().OnCertificateQuestion(
      WindowOf(RequestingHandler()), question, [this, alive, refusal](CertificateAnswer answer) {
        if (alive.expired() || state_ != State::WaitingForUser) return;
        const ByteVector& leaf = link_.certificates->Der().front();
        SecurityOptions& options = SecurityOptions::Get();
        if (answer == CertificateAnswer::RejectAndRemember) IgnoreStatus(options.RememberRefusal(leaf));
        if (answer == CertificateAnswer::Reject || answer == CertificateAnswer::RejectAndRemember) {
          fallback_allowed_ = false;
          return Fail(refusal);
        }
        if (answer == CertificateAnswer::Install) {
          if (std::optional<SslCertificateEntry> root =
                  MakeCertificateEntry(InstallableRoot().value_or(ByteVector()))) {
            std::vector<SslCertificateEntry> authorities = AuthorityStore::Get().Entries();
            authorities.push_back(std::move(*root));
            IgnoreStatus(AuthorityStore::Get().Replace(std::move(authorities)));
          }
        }
        if (answer == CertificateAnswer::AcceptAndRemember) {
          const AcceptedWarnings& warnings = session_->accepted_warnings;
          IgnoreStatus(options.RememberAcceptance(leaf, server_->Name(), port_,
                                                  warnings.expired || warnings.not_yet_valid, CurrentTimeSeconds()));
        }
        AcceptCertificate(leaf);
        EndWait();
        Resume([this] { ContinueAfterCertificate(); });
      });
}

void SslConnection::DescribeForQuestion(std::vector<CertificateSummary>& certificates,
                                        const std::vector<WideString>& comments) {
  if (!link_.handler || !link_.suite) return;
  DescribeSuite();
  const ProtocolVersion version = link_.handler->Version();
  const bool tls = version.IsTls();
  const NarrowString page = ProtocolComm::PageAddress();
  WideString text = page.empty() ? WideString() : FromUtf8(page) + u"\r\n";
  text += FromUtf8(Format("%s : %s v%d.%d   ", ToUtf8(GetLanguageString(kStringConnectionProtection)).c_str(),
                          tls ? "TLS" : "SSL", tls ? version.major - 2 : version.major,
                          tls ? version.minor - 1 : version.minor));
  text += session_->description + u"\r\n\r\n";
  for (const WideString& comment : comments) text += comment + u"\r\n\r\n";
  for (CertificateSummary& certificate : certificates) certificate.details = text + certificate.details;
}

std::optional<ByteVector> SslConnection::InstallableRoot() const {
  const std::vector<ByteVector>& verified = link_.certificates->VerifiedChain();
  const bool untrusted_root = std::ranges::any_of(
      link_.certificates->Entries(), [](const CertificateEntry& entry) { return entry.flags.untrusted_root; });
  if (verified.empty() || !untrusted_root) return std::nullopt;
  const ByteVector& top = verified.back();
  const X509Certificate root = DecodeLeadingCertificate(top);
  const bool self_signed = root && X509_check_issued(root.get(), root.get()) == X509_V_OK;
  ClearCryptoErrors();
  const bool known = std::ranges::any_of(AuthorityStore::Get().Entries(),
                                         [&](const SslCertificateEntry& entry) { return entry.certificate == top; });
  if (!self_signed || known) return std::nullopt;
  return top;
}

void SslConnection::BeginWait(State waiting) {
  if (!IsWaiting()) handshake_time_left_ = handshake_timer_.Stop();
  state_ = waiting;
}

void SslConnection::EndWait() {
  state_ = State::Handshaking;
  handshake_timer_.Start(handshake_time_left_);
}

void SslConnection::Resume(const std::function<void()>& step) {
  if (IsError(TrapFrame::Run(step))) return Fail(AlertLevel::Internal, AlertDescription::InternalError);
  ResumeAfterWait();
}

void SslConnection::ContinueAfterCertificate() {
  if (state_ == State::Closed) return;
  RunPendingActions();
}

void SslConnection::DescribeSuite() {
  const ProtocolVersion version = link_.handler->Version();
  const int bits = session_->key_bits;
  const SuiteProtection protection = NegotiatedProtection();
  session_->weak_key = protection.weak_key;
  session_->level = session_->user_confirmed || session_->ocsp_unconfirmed || session_->ocsp_refused
                        ? SecurityLevel::Low
                        : protection.level;
  const bool des = link_.suite->cipher == CipherId::DesCbc || link_.suite->cipher == CipherId::DesEde3Cbc;
  const int cipher_bits = link_.suite->EffectiveKeyBytes() * (des && !link_.suite->IsExport() ? 7 : 8);
  const bool tls = version.IsTls();
  // SSL 2.0 is weak whatever its cipher, and says so.
  const char* protocol = tls ? "TLS" : version.major < 3 ? "!!Not Recommended!! SSL" : "SSL";
  session_->description = FromUtf8(Format("%s v%d.%d %d bit %s (%d bit %s/%s)%s", protocol,
                                          tls ? version.major - 2 : version.major, tls ? version.minor - 1 : 0,
                                          cipher_bits, link_.suite->cipher_name, bits, link_.suite->key_exchange_name,
                                          link_.suite->mac_name, link_.suite->IsExport() ? "Exportable" : ""));
}

SuiteProtection SslConnection::NegotiatedProtection() const {
  return ProtectionOf(*link_.suite, link_.handler->Version(), session_->key_bits,
                      NetworkPrefs::Get().Integer(NetworkPref::MinimumSecurityLevel));
}

SecurityInfo SslConnection::GetSecurityInfo() const {
  if (!session_ || !session_->complete) return {.level = SecurityLevel::Unknown};
  return {.level = session_->level,
          .description = session_->description,
          .information_page = PageOf(session_->security_page.Get())};
}

// Failure and closing.

void SslConnection::Fail(AlertLevel level, AlertDescription description, bool from_peer) {
  SslError error;
  error.SetError(level, description);
  Fail(error.Alert(), from_peer);
}

void SslConnection::Fail(const SslAlert& alert, bool from_peer) {
  if (state_ == State::Closed) return;
  if (!from_peer && alert.description == AlertDescription::WeakServerKey && MayFallBack() && RetryStrongOnly(alert))
    return;
  if (!from_peer && IsProtocolFault(alert) && MayFallBack() && MayOfferOlderVersions(true) &&
      FallBack(AfterLocalFailure(fallback_, link_.negotiated, options_)))
    return;
  // An SSL 2.0 hello that nobody answered in SSL 3.0 has no alert to send.
  if (!from_peer && (record_version_.major >= 3 || IsSsl2())) {
    SslAlert sent = alert;
    const SslVersionHandler mapper(IsSsl2() ? kSsl20 : link_.handler ? link_.handler->Version() : record_version_);
    if (mapper.MapAlert(sent, false) && (sent.level == AlertLevel::Fatal || sent.level == AlertLevel::Warning))
      SendAlert(sent);
  }
  state_ = State::Closed;
  handshake_timer_.Stop();
  if (session_) session_->resumable = false;
  Wipe(unsent_);
  ProtocolComm::Stop();
  // A failure that has a text to explain it is shown as the page in place of the one asked for; one without (a
  // closing alert) ends the load with nothing to show.
  const WideString message = AlertMessage(alert, from_peer);
  if (!message.empty()) ProtocolComm::SetProgressInformation(ProgressKind::ErrorText, 0, message);
  ProtocolComm::ConnectionClosed(message.empty() ? UrlError::Silent : UrlError::SecureFailureExplained);
}

WideString SslConnection::ShownAddress() const {
  const NarrowString page = ProtocolComm::PageAddress();
  return FromUtf8(page.empty() ? Format("https://%s:%d/", server_->Name(), port_) : page);
}

WideString SslConnection::AlertMessage(const SslAlert& alert, bool from_peer) const {
  // Closing alerts and those that need nothing have no text: there is nothing to explain.
  const StringId id = AlertTextId(alert.description);
  if (alert.level == AlertLevel::None || id == StringId{0}) return {};
  const StringId heading = from_peer ? kStringServerAlertHeading : kStringLocalFailureHeading;
  WideString message = UniFormatPlaceholders(GetLanguageString(heading),
                                             FromUtf8(std::to_string(static_cast<uint16_t>(alert.description))));
  message += u"\r\n\r\n" + ShownAddress() + u"\r\n\r\n" + GetLanguageString(id);
  if (!alert.text.empty()) message += u"\r\n\r\n" + alert.text;
  return message;
}

void SslConnection::DeliverReceivedData() {
  // The link above reads what it can; what is left waits for the next round of messages.
  for (size_t rounds = 0; link_.received_read < link_.received.size() && rounds < 4 && state_ != State::Idle;
       ++rounds) {
    const size_t before = link_.received_read;
    ProtocolComm::ProcessReceivedData();
    if (link_.received_read == before) break;
  }
  if (link_.received_read < link_.received.size() && state_ == State::Connected) deliver_timer_.Start(0);
}

size_t SslConnection::ReadData(std::span<uint8_t> buffer) {
  const size_t size = std::min(buffer.size(), link_.received.size() - link_.received_read);
  std::copy_n(link_.received.begin() + static_cast<ptrdiff_t>(link_.received_read), size, buffer.begin());
  link_.received_read += size;
  if (link_.received_read == link_.received.size()) {
    link_.received.clear();
    link_.received_read = 0;
  }
  return size;
}

void SslConnection::CloseOrderly() {
  state_ = State::Closed;
  SendAlert({AlertLevel::Warning, AlertDescription::CloseNotify});
  ProtocolComm::Stop();
  // Everything that came before the close is the peer's to give.
  for (size_t before = SIZE_MAX; link_.received_read < link_.received.size() && link_.received_read != before;) {
    before = link_.received_read;
    ProtocolComm::ProcessReceivedData();
  }
  ProtocolComm::ConnectionClosed(UrlError::None);
}

bool SslConnection::MayFallBack(bool hung_up) const {
  const bool handshaking = state_ == State::HelloSent || state_ == State::Handshaking;
  // A refused SSL 3.0 hello has nothing older in its own form to go to; silence may still be the form's fault.
  return handshaking && fallback_allowed_ && (hung_up || hello_version_ > kSsl30) && !record_.facts.ssl3_only && lower_;
}

bool SslConnection::MayOfferOlderVersions(bool local_failure) const {
  // With SSL 3.0 and SSL 2.0 both off the user has asked for no going back to an older protocol: a failed hello
  // is not taken for the version's fault, and nothing lower is tried. Only a failure on this side with a server
  // known to be IIS still is, as those servers answer some hellos in a way that a lower version mends.
  return options_.ssl3 || options_.ssl2 || (local_failure && record_.known_iis);
}

bool SslConnection::RetryStrongOnly(const SslAlert& alert) {
  if (reconnects_ >= kMaxReconnects) return false;
  SslAlert sent = alert;
  if (link_.handler && link_.handler->MapAlert(sent, false)) SendAlert(sent);
  // The alert ends this connection; no close_notify follows it.
  link_.handler.reset();
  // What the server speaks has not changed.
  return FallBack({.next = fallback_, .reconnect = true});
}

bool SslConnection::FallBack(const FallbackStep& step) {
  fallback_ = step.next;
  record_.SetFallback(step.next, CurrentTimeSeconds());
  if (step.ssl3_only) record_.facts.ssl3_only = true;
  if (!step.reconnect || step.fail || reconnects_ >= kMaxReconnects) return false;
  Reconnect();
  return true;
}

void SslConnection::Reconnect() {
  ++reconnects_;
  hello_timer_.Stop();
  // The new connection makes a session of its own.
  if (session_) session_->resumable = false;
  if (link_.handler) SendAlert({AlertLevel::Warning, AlertDescription::CloseNotify});
  Reset();
  lower_->Stop();
  lower_->Load();
}

bool SslConnection::WithheldCertificateRefused() {
  // The version worked; it was the client certificate, withheld while probing, that the server wanted. The next
  // connection settles on the version and sends one.
  if (!link_.restart_after_completion || !link_.negotiated || !lower_) return false;
  FallbackStep step = AfterCompletion(fallback_, *link_.negotiated, options_);
  step.reconnect = true;
  return FallBack(step);
}

void SslConnection::HandshakeTimedOut() {
  if (state_ != State::HelloSent && state_ != State::Handshaking) return;
  // A server that is slow is no reason to try another version.
  Fail({.level = AlertLevel::Internal,
        .description = AlertDescription::HandshakeFailed,
        .text = ErrorText(UrlError::ConnectionTimedOut)});
}

void SslConnection::HungUp() {
  // A server that has agreed on the version it offered did not hang up on the version.
  if (WithheldCertificateRefused()) return;
  const bool on_the_version = state_ == State::HelloSent || link_.negotiated != hello_version_;
  if (on_the_version && MayFallBack(true) && MayOfferOlderVersions(false) &&
      FallBack(AfterHangUp(fallback_, true, link_.negotiated, options_)))
    return;
  Fail(AlertLevel::Fatal, AlertDescription::HandshakeFailure, true);
}

void SslConnection::ConnectionClosed(UrlError error) {
  if (state_ == State::Closed) return;
  // The socket never connected: its reason is the one to give.
  if (state_ == State::Idle) return ProtocolComm::ConnectionClosed(error);
  if (state_ != State::Connected) return HungUp();
  state_ = State::Closed;
  // A connection that ends without the server's close_notify may have been cut short, so its session is not
  // resumed. Some servers are known to close that way always; theirs are. SSL 2.0 has no close_notify.
  if (!link_.peer_closed && !record_.known_iis && !IsSsl2() && session_) session_->resumable = false;
  // A close without close_notify in the middle of a record has cut data off.
  if (!UnreadInput().empty() && error == UrlError::None) error = UrlError::ConnectionLost;
  for (size_t before = SIZE_MAX; link_.received_read < link_.received.size() && link_.received_read != before;) {
    before = link_.received_read;
    ProtocolComm::ProcessReceivedData();
  }
  ProtocolComm::ConnectionClosed(error);
}

void SslConnection::Stop() {
  if (state_ == State::Connected && lower_) SendAlert({AlertLevel::Warning, AlertDescription::CloseNotify});
  if (state_ != State::Idle) state_ = State::Closed;
  if (session_ && !session_->complete) session_->resumable = false;
  deliver_timer_.Stop();
  session_wait_timer_.Stop();
  handshake_timer_.Stop();
  ProtocolComm::Stop();
}

}  // namespace torvi
