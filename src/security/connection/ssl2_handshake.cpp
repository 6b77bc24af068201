// The SSL 2.0 side of the secure link: the server's answer in SSL 2.0, its records and its handshake.
#include <algorithm>

#include "foundation/services/random.h"
#include "foundation/time/clock.h"
#include "security/connection/ssl_connection.h"
#include "security/crypto/hash_holder.h"
#include "security/protocol/wire.h"

namespace torvi {
namespace {

constexpr size_t kConnectionIdMinimum = 16;
constexpr size_t kCertificateChallengeMinimum = 16;
constexpr size_t kCertificateChallengeMaximum = 32;
constexpr uint8_t kX509Certificate = 1;
constexpr uint8_t kMd5WithRsa = 1;
/// Data in one record: the longest three-byte header, less the MAC and the most padding a block cipher adds.
constexpr size_t kSsl2MaxData = kSsl2MaxLongRecord - kSsl2MacLength - 16;

/// The codes of the SSL 2.0 ERROR message.
enum class Ssl2ErrorCode : uint16_t { NoCipher = 1, NoCertificate = 2, BadCertificate = 4, UnsupportedCertificate = 6 };

// HandshakeType holds SSL 2.0 messages shifted up by kSsl2MessageBase; the wire has the bare code.
// HandleSsl2Message does the reverse.
uint8_t MessageCode(HandshakeType type) { return static_cast<uint8_t>(static_cast<uint16_t>(type) - kSsl2MessageBase); }

// Handlers get views into a message that is a local of ReadSsl2Records, so whatever must outlive
// the call is copied with this.
ByteVector ToVector(ByteView bytes) { return ByteVector(bytes.begin(), bytes.end()); }

}  // namespace

// Decides once, from the first bytes after a hello in SSL 2.0 form, which record reader takes the
// input; ReadRecords calls it before each round. False means that the connection has already
// failed. A bare ERROR gets its header back first: 00 00 nn becomes the flag byte, 3, 00 00 nn.
bool SslConnection::TakeSsl2Answer() {
  if (!ssl2_hello_ || link_.answer != AnswerForm::NotInspected || link_.input.empty()) return true;
  // Three bytes 00 00 nn are a bare ERROR message, without its record header.
  if (link_.input.size() == 3 && link_.input[0] == 0 && link_.input[1] == 0)
    link_.input.insert(link_.input.begin(), {kSsl2ShortHeaderFlag, static_cast<uint8_t>(link_.input.size())});
  // An SSL 3.0 or TLS record starts with its type, which is below 128 and not 0.
  link_.answer = link_.input[0] == 0 || link_.input[0] >= kSsl2ShortHeaderFlag ? AnswerForm::Ssl2 : AnswerForm::Records;
  // SendSsl2ClientHello uses this form for newer versions too, so having sent it does not mean
  // that an SSL 2.0 answer is allowed.
  if (IsSsl2() && !options_.ssl2) {
    Fail(AlertLevel::Fatal, AlertDescription::Ssl2RecordRefused);
    return false;
  }
  return true;
}

// Handles one record at a time, because a message may close the connection or make it wait for the
// user. Whatever is unread then stays in the input, and ResumeAfterWait comes back for it.
void SslConnection::ReadSsl2Records() {
  while (state_ != State::Closed && !IsWaiting()) {
    ByteView unread = UnreadInput();
    std::optional<Ssl2Record> record = link_.ssl2_records.Read(unread);
    if (!record) return;
    // Read shortens `unread` by the record it took: with 40 bytes of input and 22 left, 18 are
    // read. This is noted before the message is handled, since a failure there may reconnect and
    // replace `link_`.
    link_.input_read = link_.input.size() - unread.size();
    hello_timer_.Stop();
    // `ssl2_read` is null until SwitchSsl2Ciphers fills it, so earlier records are opened without
    // a cipher state.
    std::optional<ByteVector> message = link_.ssl2_records.Open(link_.ssl2_read.get(), *record);
    if (!message) return Fail(link_.ssl2_records.Alert());
    HandleSsl2Message(*message);
  }
}

void SslConnection::HandleSsl2Message(ByteView message) {
  // The records carry no type, so only the state tells data from handshake messages.
  if (state_ == State::Connected) {
    link_.received.insert(link_.received.end(), message.begin(), message.end());
    return;
  }
  if (message.empty()) return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
  // Made on the first message, before its meaning is known, because the server hello's handler
  // already moves the stages through it.
  if (!link_.handler) link_.handler = std::make_unique<SslVersionHandler>(kSsl20);
  const auto type = static_cast<HandshakeType>(kSsl2MessageBase + message[0]);
  const IncomingVerdict verdict = link_.handler->ExpectMessage(type);
  if (verdict == IncomingVerdict::Unexpected) return Fail(link_.handler->Alert());
  if (verdict != IncomingVerdict::Handle) return;
  const ByteView body = message.subspan(1);
  switch (type) {
    case HandshakeType::Ssl2ServerHello: return HandleSsl2ServerHello(body);
    case HandshakeType::Ssl2ServerVerify:
      // The server proves that it holds the keys by sending the challenge back.
      if (!std::ranges::equal(body, ByteView(client_random_).last(kSsl2ChallengeLength)))
        return Fail(AlertLevel::Fatal, AlertDescription::HandshakeFailure);
      // Nothing is sent in reply; the reading loop goes on to the server's next message.
      return;
    case HandshakeType::Ssl2RequestCertificate: {
      // One byte for the signature kind and a challenge of 16 to 32 bytes make a body of 17 to 33
      // bytes. The size tests come first, so that `body[0]` is read only when it exists.
      const bool valid = body.size() > kCertificateChallengeMinimum &&
                         body.size() <= kCertificateChallengeMaximum + 1 && body[0] == kMd5WithRsa;
      if (!valid) return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
      link_.ssl2_certificate_challenge = ToVector(body.subspan(1));
      link_.certificate_requested = true;
      // The request names neither key types nor authorities, so RSA is filled in to suit the MD5
      // with RSA signature, and the list of authorities stays empty.
      const uint8_t rsa_sign[] = {static_cast<uint8_t>(CertificateType::Rsa)};
      std::vector<ClientCertificateCandidate> candidates = FindClientCertificates(rsa_sign, {});
      if (candidates.empty()) {
        // Having no certificate is not fatal on this side: RunPendingActions reports it with an
        // ERROR message and goes on.
        link_.handler->EnterStage(HandshakeStage::NoClientCertificate);
        return RunPendingActions();
      }
      return OfferClientCertificate(std::move(candidates));
    }
    case HandshakeType::Ssl2ServerFinished:
      // A session the next connection may resume, unless this one was resumed.
      if (!Resumed()) session_->id = ToVector(body);
      // The id has to be stored before this stage runs Complete, which leaves a new session
      // resumable only if its id is not empty.
      link_.handler->EnterStage(HandshakeStage::Complete);
      return RunPendingActions();
    case HandshakeType::Ssl2Error: return HandleSsl2Error(body);
    default: return Fail(AlertLevel::Fatal, AlertDescription::UnexpectedMessage);
  }
}

// Takes the hello apart, checks it as a whole, then either resumes the offered session or picks a
// suite and starts on the certificate. The fixed part is 10 bytes; the certificate, the cipher
// kinds and the connection id follow, with the lengths given there. The single reads are not
// checked, as Failed covers them all afterwards.
void SslConnection::HandleSsl2ServerHello(ByteView body) {
  WireReader reader(body);
  const bool session_hit = reader.Integer(1) != 0;
  const uint8_t certificate_type = static_cast<uint8_t>(reader.Integer(1));
  const uint32_t version = reader.Integer(2);
  const size_t certificate_length = reader.Integer(2);
  const size_t specs_length = reader.Integer(2);
  const size_t id_length = reader.Integer(2);
  const ByteView certificate = reader.Bytes(certificate_length);
  const ByteView specs = reader.Bytes(specs_length);
  const ByteView connection_id = reader.Bytes(id_length);
  // A session can be hit only when one was offered; without a hit the certificate comes.
  const bool offered_session = session_ && session_->complete && session_->version == kSsl20;
  // The three parts must fill the body exactly: a 600-byte certificate, two kinds and a 16-byte id
  // make 10 + 600 + 6 + 16 = 632 bytes. Kinds take three bytes each, and a remainder would send
  // the search below past the end.
  if (reader.Failed() || !reader.AtEnd() || (session_hit && !offered_session) ||
      (!session_hit && (certificate.empty() || certificate_type != kX509Certificate)) ||
      connection_id.size() < kConnectionIdMinimum || specs.size() % 3 != 0)
    return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
  if (version != kSsl2WireVersion) return Fail(AlertLevel::Fatal, AlertDescription::HandshakeFailure);
  if (session_hit) return ResumeSsl2Session(connection_id);
  // The first of the client's kinds that the server has too.
  const SslCipherSuite* chosen = nullptr;
  // The client's order decides: if it lists A before B and the server sends B, A, the choice is A.
  for (const SslCipherSuite* suite : options_.ssl2_suites) {
    for (size_t at = 0; at < specs.size() && !chosen; at += 3)
      if (DecodeInteger(specs.subspan(at, 3)) == suite->ssl2_kind) chosen = suite;
    if (chosen) break;
  }
  if (!chosen) return Fail(AlertLevel::Fatal, AlertDescription::HandshakeFailure);

  link_.negotiated = kSsl20;
  record_version_ = kSsl20;
  // The server record keeps this state for four weeks, and ChooseVersions starts from it for the
  // next hello.
  FallBack({.next = FallbackState::Ssl2Hello});
  link_.suite = chosen;
  link_.ssl2_connection_id = ToVector(connection_id);
  // Replaces an offered session that the server did not take. Writing the fields below without
  // this would overwrite a session that other connections may share.
  StartNewSession();
  session_->suite = chosen;
  session_->version = kSsl20;

  const std::vector<ByteVector> chain = {ToVector(certificate)};
  link_.certificates = std::make_unique<CertificateHandler>();
  if (!link_.certificates->SetChain(chain)) return Fail(link_.certificates->Alert());
  link_.server_key = link_.certificates->PublicKey();
  // The master key is encrypted with this key, so no other kind will do.
  if (!link_.server_key || link_.server_key->Kind() != KeyKind::Rsa)
    return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
  session_->server_chain = chain;
  session_->key_bits = link_.server_key->KeyBits();
  state_ = State::Handshaking;
  link_.handler->EnterStage(HandshakeStage::ServerCertificate);
  // This may pause for the user, a missing issuer or an OCSP answer. The master key is sent by
  // RunPendingActions, which is reached only when the certificate has been accepted.
  EvaluateServerCertificate();
}

void SslConnection::ResumeSsl2Session(ByteView connection_id) {
  link_.negotiated = kSsl20;
  record_version_ = kSsl20;
  FallBack({.next = FallbackState::Ssl2Hello});
  link_.session_use = SessionUse::Resumed;
  // MakeSsl2Keys reads the suite and the connection id from `link_`, so both are set before it is
  // called.
  link_.suite = session_->suite;
  link_.ssl2_connection_id = ToVector(connection_id);
  state_ = State::Handshaking;
  // The session's master key with this connection's challenge and id: no master key is sent.
  if (!MakeSsl2Keys(session_->master_secret, session_->ssl2_key_argument)) return;
  link_.handler->EnterStage(HandshakeStage::Abbreviated);
  RunPendingActions();
}

// Derives the keys of both directions and leaves them pending until SwitchSsl2Ciphers. The suite,
// the connection id and the challenge at the end of the client random must be in place. A 16-byte
// key takes 32 bytes of material, split in the middle. On false, Fail has already been called.
bool SslConnection::MakeSsl2Keys(ByteView master, ByteView key_argument) {
  const size_t key_length = CreateSslCipher(link_.suite->cipher)->KeyLength();
  ByteVector material = Ssl2KeyMaterial(master, ByteView(client_random_).last(kSsl2ChallengeLength),
                                        link_.ssl2_connection_id, 2 * key_length);
  if (material.empty()) {
    Fail(AlertLevel::Internal, AlertDescription::InternalError);
    return false;
  }
  // The client reads with the first half and writes with the second.
  link_.ssl2_pending_read =
      std::make_unique<Ssl2CipherState>(*link_.suite, false, ByteView(material).first(key_length), key_argument);
  link_.ssl2_pending_write =
      std::make_unique<Ssl2CipherState>(*link_.suite, true, ByteView(material).last(key_length), key_argument);
  // A client certificate's response signs it later.
  Wipe(link_.ssl2_key_material);
  // Swapping moves the material without leaving a second copy in the local buffer.
  link_.ssl2_key_material.swap(material);
  if (link_.ssl2_pending_read->HasError() || link_.ssl2_pending_write->HasError()) {
    Fail(link_.ssl2_pending_read->HasError() ? link_.ssl2_pending_read->Alert() : link_.ssl2_pending_write->Alert());
    return false;
  }
  return true;
}

// Passing true for the peer makes Fail send no alert back and try no other version. Codes not
// listed, NoCipher among them, count as a handshake failure.
void SslConnection::HandleSsl2Error(ByteView body) {
  WireReader reader(body);
  const auto code = static_cast<Ssl2ErrorCode>(reader.Integer(2));
  if (reader.Failed()) return Fail(AlertLevel::Fatal, AlertDescription::IllegalParameter);
  switch (code) {
    case Ssl2ErrorCode::NoCertificate: return Fail(AlertLevel::Fatal, AlertDescription::NoCertificate, true);
    case Ssl2ErrorCode::BadCertificate: return Fail(AlertLevel::Fatal, AlertDescription::BadCertificate, true);
    case Ssl2ErrorCode::UnsupportedCertificate:
      return Fail(AlertLevel::Fatal, AlertDescription::UnsupportedCertificate, true);
    default: return Fail(AlertLevel::Fatal, AlertDescription::HandshakeFailure, true);
  }
}

// Makes a random master key, sends its secret part under the server's RSA key, and derives the
// connection's keys from the whole of it.
void SslConnection::SendSsl2ClientMasterKey() {
  const size_t key_bytes = link_.suite->key_bytes;
  // An export kind sends all but its few secret bytes in the clear.
  const size_t secret_bytes = link_.suite->EffectiveKeyBytes();
  ByteVector master(key_bytes);
  RandomBytes(master);
  // With a 16-byte key of which 5 bytes are secret, the first 11 go in the clear and the last 5
  // are encrypted. When all bytes are secret this part is empty.
  const ByteView clear = ByteView(master).first(key_bytes - secret_bytes);
  // A server that also speaks SSL 3.0 sees from the padding that the client does too, and refuses a rollback.
  const bool newer_enabled = options_.ssl3 || options_.tls10 || options_.tls11;
  const ByteVector encrypted = link_.server_key->EncryptSsl2(ByteView(master).last(secret_bytes), newer_enabled);
  if (encrypted.empty()) {
    Wipe(master);
    return Fail(AlertLevel::Internal, AlertDescription::InternalError);
  }
  const std::unique_ptr<SslCipher> cipher = CreateSslCipher(link_.suite->cipher);
  // A cipher without an IV leaves this empty, and the message then gives its length as 0.
  ByteVector key_argument(cipher->IvLength());
  RandomBytes(key_argument);
  // Keys come before the message, so a failure here sends no master key. Fail has been called
  // inside, and only the local copy is left to wipe.
  if (!MakeSsl2Keys(master, key_argument)) return Wipe(master);
  // A resumed session uses the same master key and IV.
  session_->master_secret = master;
  session_->ssl2_key_argument = key_argument;
  WireWriter message;
  message.Integer(MessageCode(HandshakeType::Ssl2ClientMasterKey), 1);
  message.Integer(link_.suite->ssl2_kind, 3);
  // The three lengths stand in the same order as the three parts that follow; the server can only
  // split them by these.
  message.Integer(static_cast<uint32_t>(clear.size()), 2);
  message.Integer(static_cast<uint32_t>(encrypted.size()), 2);
  message.Integer(static_cast<uint32_t>(key_argument.size()), 2);
  message.Bytes(clear);
  message.Bytes(encrypted);
  message.Bytes(key_argument);
  Wipe(master);
  // The ciphers are still pending at this point, so the message goes out in the clear.
  WriteSsl2Message(message.Result());
}

void SslConnection::SendSsl2ClientCertificate() {
  if (!link_.client_certificate || !link_.client_key || !link_.certificates)
    return Fail(AlertLevel::Internal, AlertDescription::InternalError);
  // The key signs the key material, the server's challenge and its certificate.
  HashHolder md5(HashAlgorithm::Md5);
  md5.Update(link_.ssl2_key_material);
  md5.Update(link_.ssl2_certificate_challenge);
  md5.Update(link_.certificates->Der().front());
  const ByteVector response = link_.client_key->Sign(md5.DigestInfo());
  // The hash and the signature are checked together here, before any of the message is built.
  if (!md5.IsValid() || response.empty()) return Fail(AlertLevel::Internal, AlertDescription::InternalError);
  const ByteVector& certificate = link_.client_certificate->chain.front();
  WireWriter message;
  message.Integer(MessageCode(HandshakeType::Ssl2ClientCertificate), 1);
  message.Integer(kX509Certificate, 1);
  message.Integer(static_cast<uint32_t>(certificate.size()), 2);
  message.Integer(static_cast<uint32_t>(response.size()), 2);
  message.Bytes(certificate);
  message.Bytes(response);
  WriteSsl2Message(message.Result());
  // Only the leaf was sent, so only the leaf is recorded, even when the chosen chain is longer.
  session_->client_chain = {certificate};
}

// Both directions change at once, as SSL 2.0 has no ChangeCipherSpec message. Moving the states
// empties the pending pair, so a second call without new keys fails.
void SslConnection::SwitchSsl2Ciphers() {
  if (!link_.ssl2_pending_read || !link_.ssl2_pending_write)
    return Fail(AlertLevel::Internal, AlertDescription::InternalError);
  link_.ssl2_read = std::move(link_.ssl2_pending_read);
  link_.ssl2_write = std::move(link_.ssl2_pending_write);
  link_.handler->EnterStage(HandshakeStage::ServerFinished);
}

// Sends the server's connection id back, as the server does with the client's challenge in
// Ssl2ServerVerify.
void SslConnection::SendSsl2ClientFinished() {
  WireWriter message;
  message.Integer(MessageCode(HandshakeType::Ssl2ClientFinished), 1);
  message.Bytes(link_.ssl2_connection_id);
  WriteSsl2Message(message.Result());
}

// SSL 2.0 has few error codes, so alerts are folded together: a revoked or expired certificate is
// reported as UnsupportedCertificate, and a failure that is not about certificates as NoCipher.
// NoCertificate also comes here from RunPendingActions, in a handshake that goes on.
void SslConnection::SendSsl2Error(const SslAlert& alert) {
  using enum AlertDescription;
  const Ssl2ErrorCode code = alert.description == NoCertificate    ? Ssl2ErrorCode::NoCertificate
                             : alert.description == BadCertificate ? Ssl2ErrorCode::BadCertificate
                             : alert.description == UnsupportedCertificate || alert.description == CertificateRevoked ||
                                     alert.description == CertificateExpired ||
                                     alert.description == CertificateUnknown ||
                                     alert.description == CertificateNotYetValid
                                 ? Ssl2ErrorCode::UnsupportedCertificate
                                 : Ssl2ErrorCode::NoCipher;
  WireWriter message;
  message.Integer(MessageCode(HandshakeType::Ssl2Error), 1);
  message.Integer(static_cast<uint16_t>(code), 2);
  WriteSsl2Message(message.Result());
}

// Carries handshake messages and application data alike. Two and a half times kSsl2MaxData goes
// out as three records, and an empty message still makes one, since the test comes after the first
// pass. Without a lower link nothing is sent.
void SslConnection::WriteSsl2Message(ByteView message) {
  if (!lower_) return;
  do {
    const ByteView piece = message.first(std::min(message.size(), kSsl2MaxData));
    message = message.subspan(piece.size());
    const ByteVector record = link_.ssl2_records.Seal(link_.ssl2_write.get(), piece);
    // An empty result means that sealing failed. Pieces sent before it are already out, so the
    // connection fails rather than skip one.
    if (record.empty()) return Fail(link_.ssl2_records.Alert());
    lower_->SendData(record);
  } while (!message.empty());
}

}  // namespace torvi
