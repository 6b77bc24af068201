/*
 * Steers the client side of an SSL 2.0, SSL 3.0 or TLS handshake with two ordered lists: the
 * messages the server may send next and the steps the client takes next. The driver reports
 * progress through EnterStage, which only edits these lists; ExpectMessage checks a received
 * message against the first, and NextAction hands out the second one step at a time. Beside the
 * lists run the handshake hashes and the secrets: the randoms must be set before a master secret
 * or keys are derived from them. MapAlert stands apart and fits an alert to the version.
 */
#include "security/protocol/version_handler.h"

#include <algorithm>

namespace torvi {
namespace {

using enum HandshakeType;
using Description = AlertDescription;

// Flow entry ids: the stage tables insert next to them and find them again.
enum FlowId : int {
  // The place in the list sets the order, not the size of the id: kClientKeyExchangeEntry (7) is
  // inserted behind kClientCertificateEntry (8).
  kHelloRequestEntry = 0,
  kServerHelloEntry = 1,
  kServerCertificateEntry = 2,
  kCertificateStatusEntry = 3,
  kServerKeyExchangeEntry = 4,
  kCertificateRequestEntry = 5,
  kServerHelloDoneEntry = 6,
  kClientKeyExchangeEntry = 7,
  kClientCertificateEntry = 8,
  kClientCertificateMark = 9,
  kCertificateVerifyEntry = 10,
  kNoCertificateEntry = 11,
  kCertificateVerifyMark = 12,
  kChangeCipherSpecEntry = 13,
  kServerChangeCipherSpecEntry = 14,
  kServerFinishedEntry = 15,
  kClientFinishedEntry = 16,
  kCompleteEntry = 17,
  kWaitForServerEntry = 18,
};

// The SSL 2.0 handler numbers its entries apart.
enum Ssl2FlowId : int {
  // The values overlap with FlowId: kMasterKeyEntry and kHelloRequestEntry are both 0. They do not
  // meet, because a handler's version is set at construction and its lists are filled from one of
  // the two enums.
  kMasterKeyEntry = 0,
  kSwitchEntry = 1,
  kSsl2ClientFinishedEntry = 2,
  kServerVerifyEntry = 3,
  kRequestCertificateEntry = 4,
  kSsl2ServerFinishedEntry = 5,
  kSsl2NoCertificateEntry = 6,
  kSsl2ClientCertificateEntry = 7,
  kSsl2CompleteEntry = 8,
  kSsl2ServerHelloEntry = 9,
  kSsl2ErrorEntry = 10,
};

// FlowEntry::result keeps either enum as a bare byte. ExpectMessage casts it to IncomingVerdict
// and NextAction to ClientAction, so an entry put into the wrong list would compile and be
// misread.
constexpr uint8_t kHandle = static_cast<uint8_t>(IncomingVerdict::Handle);
constexpr uint8_t kIgnore = static_cast<uint8_t>(IncomingVerdict::Ignore);
constexpr uint8_t kRenegotiate = static_cast<uint8_t>(IncomingVerdict::Renegotiate);
constexpr uint8_t kSend = static_cast<uint8_t>(ClientAction::SendMessage);
constexpr uint8_t kSendChangeCipherSpec = static_cast<uint8_t>(ClientAction::SendChangeCipherSpec);
constexpr uint8_t kSwitchCiphers = static_cast<uint8_t>(ClientAction::SwitchCiphers);
constexpr uint8_t kNoCertificate = static_cast<uint8_t>(ClientAction::NoClientCertificate);
constexpr uint8_t kComplete = static_cast<uint8_t>(ClientAction::Complete);
constexpr uint8_t kNothing = 0;

}  // namespace

SslVersionHandler::SslVersionHandler(ProtocolVersion version) : version_(version) {
  // HelloRequest stands first, so ExpectMessage finds it before a Required entry further on can
  // end the search.
  if (IsSsl2())
    incoming_ = {{kSsl2ServerHelloEntry, Ssl2ServerHello, FlowStatus::Expected, kHandle},
                 {kSsl2ErrorEntry, Ssl2Error, FlowStatus::Expected, kHandle}};
  else
    incoming_ = {{kHelloRequestEntry, HelloRequest, FlowStatus::AnyTime, kIgnore},
                 {kServerHelloEntry, ServerHello, FlowStatus::Expected, kHandle}};
  CopyErrorFrom(md5_);
  CopyErrorFrom(sha1_);
}

// The randoms need no wiping, since the hello messages carry them in the clear.
SslVersionHandler::~SslVersionHandler() { Wipe(master_); }

void SslVersionHandler::UpdateHandshakeHash(ByteView message) {
  md5_.Update(message);
  sha1_.Update(message);
}

// Covers the messages hashed so far, so the moment of the call matters: a Finished must be
// computed or checked before that same message goes into UpdateHandshakeHash.
ByteVector SslVersionHandler::FinishedHash(bool from_client) const {
  return torvi::FinishedHash(version_, from_client, master_, md5_, sha1_);
}

void SslVersionHandler::SetRandoms(ByteView client_random, ByteView server_random) {
  client_random_.assign(client_random.begin(), client_random.end());
  server_random_.assign(server_random.begin(), server_random.end());
}

// An empty result is the sign of failure, and it has then already replaced the former master
// secret. The torvi:: prefix is needed because the member hides the free function of the same
// name.
bool SslVersionHandler::ComputeMasterSecret(ByteView pre_master) {
  master_ = torvi::ComputeMasterSecret(version_, pre_master, client_random_, server_random_);
  return !master_.empty();
}

// A resumed session reuses its master secret through SetMasterSecret, yet gets new keys, because
// the randoms of the present handshake go into the derivation.
ConnectionKeys SslVersionHandler::DeriveKeys(const SslCipherSuite& suite, size_t key_length, size_t iv_length) const {
  return DeriveConnectionKeys(version_, suite, key_length, iv_length, master_, client_random_, server_random_);
}

// The alert may be changed even when the answer is false, so a caller that needs the original
// reason must keep a copy.
bool SslVersionHandler::MapAlert(SslAlert& alert, bool user_cancel_allowed) const {
  const auto set = [&alert](AlertLevel level, Description description) {
    alert.level = level;
    alert.description = description;
  };
  // SSL 2.0 can say only what its ERROR message has codes for.
  if (IsSsl2()) {
    alert.level = AlertLevel::Fatal;
    return alert.description == Description::NoCertificate || alert.description == Description::BadCertificate ||
           alert.description == Description::UnsupportedCertificate ||
           alert.description == Description::HandshakeFailed;
  }
  // Only warning and fatal exist as alert levels on the wire.
  if (alert.level == AlertLevel::Internal) alert.level = AlertLevel::Fatal;
  if (!version_.IsTls()) {
    switch (alert.description) {
      case Description::CloseNotify:
      case Description::UnexpectedMessage:
      case Description::BadRecordMac:
      case Description::DecompressionFailure:
      case Description::HandshakeFailure: return true;
      case Description::UnknownCa:
      // Here and in the next case the level is kept, while the cases that pass AlertLevel::Fatal
      // raise a warning to fatal.
      case Description::AccessDenied: set(alert.level, Description::CertificateUnknown); return true;
      case Description::CertificateNotYetValid: set(alert.level, Description::CertificateExpired); return true;
      case Description::DecryptionFailed: set(AlertLevel::Fatal, Description::BadRecordMac); return true;
      case Description::DecryptError: set(AlertLevel::Fatal, Description::BadCertificate); return true;
      // A refused unencrypted connection; a plain user_canceled is not an SSL 3.0 alert and stays unsent.
      case Description::NoEncryption:
        if (!user_cancel_allowed) set(AlertLevel::Fatal, Description::HandshakeFailure);
        return true;
      case Description::ExportRestriction:
      case Description::ProtocolVersion:
      case Description::InsufficientSecurity:
      case Description::HandshakeFailed:
      case Description::WeakServerKey: set(AlertLevel::Fatal, Description::HandshakeFailure); return true;
      default:
        // SSL 3.0 knows the certificate alerts up to illegal_parameter (RFC 6101 §5.4.2).
        if (alert.description >= Description::NoCertificate && alert.description <= Description::IllegalParameter)
          return true;
        set(AlertLevel::Fatal, Description::IllegalParameter);
        // For example, InternalError lies outside the accepted range: it is rewritten as a fatal
        // IllegalParameter and still reported as not to be sent.
        return false;
    }
  }
  switch (alert.description) {
    case Description::HandshakeFailed: set(AlertLevel::Fatal, Description::HandshakeFailure); return true;
    case Description::OutOfMemory: set(AlertLevel::Fatal, Description::InternalError); return true;
    // A refused unencrypted connection goes out as user_canceled.
    case Description::UserCanceled:
    case Description::NoEncryption:
      if (!user_cancel_allowed) alert.level = AlertLevel::Fatal;
      return true;
    default: break;
  }
  // A description that IsLocalReason does not claim goes out unchanged; WeakServerKey passes in
  // either case.
  if (!IsLocalReason(alert.description) || alert.description == Description::WeakServerKey) return true;
  alert.level = AlertLevel::Fatal;
  return false;
}

// With an unknown id, find returns the end and the entry is appended. The ClientReply stage relies
// on this when no client certificate marks are in the list.
void SslVersionHandler::AddBefore(FlowList& list, int id, FlowEntry entry) {
  const auto at = std::ranges::find(list, id, &FlowEntry::id);
  list.insert(at, entry);
}

// An unknown id appends here too; the test keeps std::next from stepping past the end of the list.
void SslVersionHandler::AddAfter(FlowList& list, int id, FlowEntry entry) {
  auto at = std::ranges::find(list, id, &FlowEntry::id);
  list.insert(at == list.end() ? at : std::next(at), entry);
}

// With `and_after` the entry and everything behind it go. An unknown id must return early, because
// erasing at the end iterator is undefined.
void SslVersionHandler::Remove(FlowList& list, int id, bool and_after) {
  const auto at = std::ranges::find(list, id, &FlowEntry::id);
  if (at == list.end()) return;
  list.erase(at, and_after ? list.end() : std::next(at));
}

// For an absent id the result is the value 0, which no FlowStatus enumerator has, so it compares
// unequal to all of them.
SslVersionHandler::FlowStatus SslVersionHandler::StatusOf(const FlowList& list, int id) {
  const auto at = std::ranges::find(list, id, &FlowEntry::id);
  return at == list.end() ? FlowStatus{} : at->status;
}

// Walks the list from the front. Entries of other types that are Expected or Received are passed
// over, which makes Expected messages optional; a Required one ends the search. After the
// ServerCertificate stage, a ServerKeyExchange is refused while Certificate is still Required;
// once that has come, ServerHelloDone is accepted even if ServerKeyExchange and CertificateRequest
// were left out.
IncomingVerdict SslVersionHandler::ExpectMessage(HandshakeType type) {
  for (FlowEntry& entry : incoming_) {
    if (entry.type == type) {
      // The status stays as it is, so the message may come again and again.
      if (entry.status == FlowStatus::AnyTime) return static_cast<IncomingVerdict>(entry.result);
      // A second copy of a message is refused.
      if (entry.status == FlowStatus::Received) break;
      if (entry.status == FlowStatus::Expected || entry.status == FlowStatus::Required) {
        entry.status = FlowStatus::Received;
        return static_cast<IncomingVerdict>(entry.result);
      }
    } else if (entry.status == FlowStatus::Required) {
      break;  // a required message has not come yet
    }
  }
  SetError(AlertLevel::Fatal, Description::UnexpectedMessage);
  return IncomingVerdict::Unexpected;
}

// The step is marked Done when it is handed out, not when it has been carried out, so the caller
// gets it once and must see it through. `type` stays NotAMessage when there is nothing to do.
ClientAction SslVersionHandler::NextAction(HandshakeType& type) {
  type = NotAMessage;
  for (FlowEntry& entry : outgoing_) {
    if (entry.status == FlowStatus::Wait) break;
    if (entry.status != FlowStatus::Pending) continue;
    entry.status = FlowStatus::Done;
    type = entry.type;
    const auto action = static_cast<ClientAction>(entry.result);
    // Clearing outgoing_ destroys `entry` itself; this works because type and action were copied
    // out before and the loop is left at once.
    if (action == ClientAction::Complete) {
      incoming_.clear();
      outgoing_.clear();
      // After completion a HelloRequest asks for a new handshake.
      if (!IsSsl2()) incoming_.push_back({kHelloRequestEntry, HelloRequest, FlowStatus::Expected, kRenegotiate});
    }
    return action;
  }
  return ClientAction::None;
}

// Taking the entry out makes a second change_cipher_spec fail. A false answer sets no error here,
// unlike ExpectMessage. The result is also false for SSL 2.0, whose entry ids stop at 10.
bool SslVersionHandler::AcceptChangeCipherSpec() {
  if (StatusOf(incoming_, kServerChangeCipherSpecEntry) != FlowStatus::Expected) return false;
  Remove(incoming_, kServerChangeCipherSpecEntry, false);
  return true;
}

// Stages that SSL 2.0 does not use fall to the default and change nothing.
void SslVersionHandler::EnterSsl2Stage(HandshakeStage stage) {
  // The switch precedes the client's finished message, so that this one already goes out under the
  // new keys.
  const auto finish_keys = [this] {
    AddAtEnd(outgoing_, {kSwitchEntry, NotAMessage, FlowStatus::Pending, kSwitchCiphers});
    AddAtEnd(outgoing_, {kSsl2ClientFinishedEntry, Ssl2ClientFinished, FlowStatus::Pending, kSend});
  };
  switch (stage) {
    case HandshakeStage::Abbreviated: return finish_keys();
    case HandshakeStage::ServerCertificate:
      // The master key message comes before the switch, because the server cannot derive the keys
      // without it.
      AddAtEnd(outgoing_, {kMasterKeyEntry, Ssl2ClientMasterKey, FlowStatus::Pending, kSend});
      return finish_keys();
    case HandshakeStage::ClientCertificate:
      AddAtEnd(outgoing_, {kSsl2ClientCertificateEntry, Ssl2ClientCertificate, FlowStatus::Pending, kSend});
      return;
    case HandshakeStage::NoClientCertificate:
      AddAtEnd(outgoing_, {kSsl2NoCertificateEntry, NotAMessage, FlowStatus::Pending, kNoCertificate});
      return;
    case HandshakeStage::ServerFinished:
      AddAtEnd(incoming_, {kServerVerifyEntry, Ssl2ServerVerify, FlowStatus::Expected, kHandle});
      AddAtEnd(incoming_, {kRequestCertificateEntry, Ssl2RequestCertificate, FlowStatus::Expected, kHandle});
      AddAtEnd(incoming_, {kSsl2ServerFinishedEntry, Ssl2ServerFinished, FlowStatus::Expected, kHandle});
      return;
    case HandshakeStage::Complete:
      AddAtEnd(outgoing_, {kSsl2CompleteEntry, NotAMessage, FlowStatus::Pending, kComplete});
      return;
    default: return;
  }
}

void SslVersionHandler::EnterStage(HandshakeStage stage) {
  if (IsSsl2()) return EnterSsl2Stage(stage);
  // The Wait entry makes NextAction return None while the server is still sending. Client
  // certificate steps added meanwhile queue up behind it until ClientReply removes it.
  const auto expect_server_keys = [this] {
    AddAtEnd(incoming_, {kServerKeyExchangeEntry, ServerKeyExchange, FlowStatus::Expected, kHandle});
    AddAtEnd(incoming_, {kServerHelloDoneEntry, ServerHelloDone, FlowStatus::Expected, kHandle});
    AddAtEnd(outgoing_, {kWaitForServerEntry, NotAMessage, FlowStatus::Wait, kNothing});
  };
  const auto expect_change_cipher_spec = [this] {
    AddAtEnd(incoming_, {kServerChangeCipherSpecEntry, NotAMessage, FlowStatus::Expected, kNothing});
  };
  switch (stage) {
    case HandshakeStage::Abbreviated: return expect_change_cipher_spec();
    case HandshakeStage::ServerCertificate:
      AddAtEnd(incoming_, {kServerCertificateEntry, Certificate, FlowStatus::Required, kHandle});
      expect_server_keys();
      // The resulting order is Certificate, ServerKeyExchange, CertificateRequest,
      // ServerHelloDone.
      AddAfter(incoming_, kServerKeyExchangeEntry,
               {kCertificateRequestEntry, CertificateRequest, FlowStatus::Expected, kHandle});
      return;
    // CertificateRequest is not listed, so an anonymous server that asks for a client certificate
    // is refused.
    case HandshakeStage::AnonymousServer: return expect_server_keys();
    case HandshakeStage::StatusExpected:
      // Must be entered after ServerCertificate. Otherwise the entry would be appended ahead of
      // Certificate and, being Required, would block it.
      if (version_.IsTls())
        AddAfter(incoming_, kServerCertificateEntry,
                 {kCertificateStatusEntry, CertificateStatus, FlowStatus::Required, kHandle});
      return;
    case HandshakeStage::ClientReply:
      // Leaves only the HelloRequest entry, so further messages of the server's first flight are
      // refused.
      Remove(incoming_, kServerHelloEntry, true);
      Remove(outgoing_, kWaitForServerEntry, false);
      // With a client certificate the list becomes Certificate, ClientKeyExchange,
      // CertificateVerify, change_cipher_spec, Finished; without one, both lookups miss and the
      // entries are appended in the same order. The client certificate stage must therefore be
      // entered before this one.
      AddBefore(outgoing_, kClientCertificateMark,
                {kClientKeyExchangeEntry, ClientKeyExchange, FlowStatus::Pending, kSend});
      AddAfter(outgoing_, kCertificateVerifyMark,
               {kChangeCipherSpecEntry, NotAMessage, FlowStatus::Pending, kSendChangeCipherSpec});
      AddAtEnd(outgoing_, {kClientFinishedEntry, Finished, FlowStatus::Pending, kSend});
      return expect_change_cipher_spec();
    case HandshakeStage::ClientCertificate:
      AddAtEnd(outgoing_, {kClientCertificateEntry, Certificate, FlowStatus::Pending, kSend});
      // The two marks are AnyTime, which NextAction skips; they serve only as places to insert at.
      // The key exchange has to land before CertificateVerify, whose signature covers it.
      AddAtEnd(outgoing_, {kClientCertificateMark, NotAMessage, FlowStatus::AnyTime, kNothing});
      AddAtEnd(outgoing_, {kCertificateVerifyEntry, CertificateVerify, FlowStatus::Pending, kSend});
      AddAtEnd(outgoing_, {kCertificateVerifyMark, NotAMessage, FlowStatus::AnyTime, kNothing});
      return;
    case HandshakeStage::NoClientCertificate:
      AddAtEnd(outgoing_, {kNoCertificateEntry, NotAMessage, FlowStatus::Pending, kNoCertificate});
      return;
    case HandshakeStage::ServerFinished:
      // Finished is first listed here, so one that arrives before the server's change_cipher_spec
      // is refused.
      AddAtEnd(incoming_, {kServerFinishedEntry, Finished, FlowStatus::Expected, kHandle});
      return;
    case HandshakeStage::Complete:
      // In a full handshake the client's change_cipher_spec is Done by now and only completion is
      // left. In a resumed one the server finishes first, the entry is absent, and the client's
      // own two steps are still to be added.
      if (StatusOf(outgoing_, kChangeCipherSpecEntry) != FlowStatus::Done) {
        AddAtEnd(outgoing_, {kChangeCipherSpecEntry, NotAMessage, FlowStatus::Pending, kSendChangeCipherSpec});
        AddAtEnd(outgoing_, {kClientFinishedEntry, Finished, FlowStatus::Pending, kSend});
      }
      AddAtEnd(outgoing_, {kCompleteEntry, NotAMessage, FlowStatus::Pending, kComplete});
      return;
  }
}

}  // namespace torvi
