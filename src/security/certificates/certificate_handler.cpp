/*
 * Verifies a certificate chain with OpenSSL and records, certificate by certificate, what was
 * wrong, so that the user can be asked about it. SetChain comes first, since it empties the
 * handler; AddUntrusted may then supply further issuers before Verify. During Verify, OpenSSL
 * reports its steps to VerifyCallback, and OnVerifyStep turns them into flags on the entries or
 * into an error that ends verification. WarningLines makes its text from those entries, while
 * Summaries describes the chain as it was given. The free functions at the top turn X.509 names
 * into display text.
 */
#include "security/certificates/certificate_handler.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "foundation/strings/format.h"
#include "prefs/language/language_manager.h"
#include "security/crypto/crypto_library.h"
#include "security/pages/certificate_display.h"
#include "security/security_string_ids.h"

namespace torvi {
namespace {

/// What one verification error means here. Anything not listed stops verification as an internal failure: an
/// unknown condition is never taken for success.
enum class StepVerdict {
  Continue,
  // From here to Expired, OnVerifyStep sets a flag on the entry and lets verification go on.
  UnknownIssuer,
  UntrustedRoot,
  InvalidCa,
  NotYetValid,
  Expired,
  // From here on, OnVerifyStep sets an error and ends verification.
  Invalid,
  BadSignature,
  OutOfMemory,
  Unhandled
};

// Several codes may share a verdict. For a lone leaf with an unknown issuer, OpenSSL can report
// both that the issuer is not found locally and that the leaf signature cannot be verified; both
// set the same flag.
StepVerdict VerdictFor(int error) {
  switch (error) {
    case X509_V_OK:
    case X509_V_ERR_CERT_UNTRUSTED: return StepVerdict::Continue;
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
    case X509_V_ERR_CERT_CHAIN_TOO_LONG:
    case X509_V_ERR_PATH_LENGTH_EXCEEDED: return StepVerdict::UnknownIssuer;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN: return StepVerdict::UntrustedRoot;
    case X509_V_ERR_INVALID_CA: return StepVerdict::InvalidCa;
    case X509_V_ERR_CERT_NOT_YET_VALID: return StepVerdict::NotYetValid;
    case X509_V_ERR_CERT_HAS_EXPIRED: return StepVerdict::Expired;
    case X509_V_ERR_UNABLE_TO_DECRYPT_CERT_SIGNATURE:
    case X509_V_ERR_UNABLE_TO_DECODE_ISSUER_PUBLIC_KEY:
    case X509_V_ERR_ERROR_IN_CERT_NOT_BEFORE_FIELD:
    case X509_V_ERR_ERROR_IN_CERT_NOT_AFTER_FIELD: return StepVerdict::Invalid;
    case X509_V_ERR_CERT_SIGNATURE_FAILURE:
    case X509_V_ERR_INVALID_PURPOSE:
    case X509_V_ERR_CERT_REJECTED: return StepVerdict::BadSignature;
    case X509_V_ERR_OUT_OF_MEM: return StepVerdict::OutOfMemory;
    // X509_V_ERR_CERT_REVOKED, for one, is not listed and ends up here.
    default: return StepVerdict::Unhandled;
  }
}

/// Every value of the attribute, joined by ", ".
WideString JoinedValues(const X509_NAME* name, int nid) {
  WideString text;
  // The search goes on after `at`, so -1 starts it at the first entry, and a negative result ends
  // it. Units "A" and "B" give "A, B".
  for (int at = -1; (at = X509_NAME_get_index_by_NID(name, nid, at)) >= 0;)
    text += (text.empty() ? u"" : u", ") + NameValueText(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
  return text;
}

/// The last organization: one name has one.
WideString LastValue(const X509_NAME* name, int nid) {
  WideString text;
  // Each value found overwrites the one before: "A" and then "B" gives "B".
  for (int at = -1; (at = X509_NAME_get_index_by_NID(name, nid, at)) >= 0;)
    text = NameValueText(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, at)));
  return text;
}

}  // namespace

WideString NameDisplayText(X509* certificate, bool issuer) {
  if (!certificate) return {};
  const X509_NAME* name = issuer ? X509_get_issuer_name(certificate) : X509_get_subject_name(certificate);
  // The first kind of name that has text wins: common name, organization, then organizational
  // units. The result is empty if the name has none of them.
  if (WideString common = JoinedValues(name, NID_commonName); !common.empty()) return common;
  if (WideString organization = LastValue(name, NID_organizationName); !organization.empty()) return organization;
  return JoinedValues(name, NID_organizationalUnitName);
}

WideString CertificateDisplayName(X509* certificate) {
  if (!certificate) return {};
  const X509_NAME* name = X509_get_subject_name(certificate);
  if (WideString common = JoinedValues(name, NID_commonName); !common.empty()) return common;
  WideString units = JoinedValues(name, NID_organizationalUnitName);
  const WideString locality = LastValue(name, NID_localityName);
  // Without a common name, units "Web" and locality "Oslo" give "Web, Oslo". A locality without
  // units is not used, and the organization is the last resort.
  if (!units.empty() && !locality.empty()) return Concat(units, u", ", locality);
  if (!units.empty()) return units;
  return LastValue(name, NID_organizationName);
}

WideString NameValueText(const ASN1_STRING* value) {
  if (!value) return {};
  const ByteView bytes(ASN1_STRING_get0_data(value), static_cast<size_t>(std::max(ASN1_STRING_length(value), 0)));
  const std::string_view narrow(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  switch (ASN1_STRING_type(value)) {
    case V_ASN1_UTF8STRING: return FromUtf8(narrow);
    case V_ASN1_BMPSTRING: {
      WideString text;
      // BMPString holds two bytes for each unit, high byte first: 0x01 0x41 gives U+0141. The
      // bound `at + 1` drops an odd last byte, so five bytes give two units.
      for (size_t at = 0; at + 1 < bytes.size(); at += 2)
        text.push_back(static_cast<char16_t>(bytes[at] << 8 | bytes[at + 1]));
      return text;
    }
    default: break;
  }
  WideString text;
  for (const uint8_t byte : bytes) {
    // Other string types are read as Latin-1. Control bytes, 0x7F to 0x9F among them, are written
    // out, so that they cannot act on the display: 0x0A becomes the four characters "\x0A".
    if ((byte >= 0x20 && byte <= 0x7E) || byte >= 0xA0)
      text.push_back(byte);
    else
      text += FromLatin1(Format("\\x%02X", byte));
  }
  return text;
}

CertificateHandler::~CertificateHandler() { Release(); }

// The three lists hold references of their own. A certificate that is in both `chain_` and
// `entries_` is rightly freed twice, because EntryFor took a second reference for its entry.
void CertificateHandler::Release() {
  for (X509* certificate : chain_) X509_free(certificate);
  for (X509* certificate : untrusted_) X509_free(certificate);
  untrusted_.clear();
  for (CertificateEntry& entry : entries_) X509_free(entry.certificate);
  chain_.clear();
  entries_.clear();
  der_.clear();
  verified_.clear();
}

// Takes the whole chain or nothing: one certificate that does not decode empties the handler
// again. An empty chain fails too. `chain_` and `der_` stay in step, with the leaf at index 0.
bool CertificateHandler::SetChain(std::span<const ByteVector> chain) {
  Release();
  ClearCryptoErrors();
  for (const ByteVector& der : chain) {
    X509* certificate = DecodeCertificate(der).release();
    if (!certificate) {
      Release();
      ClearCryptoErrors();
      SetError(AlertLevel::Fatal, AlertDescription::BadCertificate);
      return false;
    }
    chain_.push_back(certificate);
    der_.push_back(der);
  }
  if (chain_.empty()) SetError(AlertLevel::Fatal, AlertDescription::BadCertificate);
  return !chain_.empty();
}

CertificateEntry& CertificateHandler::EntryFor(X509* certificate) {
  // Compares contents, not pointers, so a certificate from the chain and its copy in the authority
  // store share one entry, and their flags come together there.
  for (CertificateEntry& entry : entries_)
    if (X509_cmp(entry.certificate, certificate) == 0) return entry;
  CertificateEntry& entry = entries_.emplace_back();
  X509_up_ref(certificate);
  entry.certificate = certificate;
  entry.subject_name = NameDisplayText(certificate, false);
  entry.issuer_name = NameDisplayText(certificate, true);
  entry.valid_until = FormatValidityTime(X509_get0_notAfter(certificate));
  entry.valid_from = FormatValidityTime(X509_get0_notBefore(certificate));
  return entry;
}

int CertificateHandler::VerifyCallback(int ok, X509_STORE_CTX* context) {
  // Verify stores the handler in the context before it sets this callback. Without a handler,
  // OpenSSL's own verdict stands.
  auto* handler = static_cast<CertificateHandler*>(X509_STORE_CTX_get_app_data(context));
  return handler ? handler->OnVerifyStep(ok, context) : ok;
}

int CertificateHandler::OnVerifyStep(int ok, X509_STORE_CTX* context) {
  X509* current = X509_STORE_CTX_get_current_cert(context);
  // With no certificate to pin the problem on, verification ends. No error is set here, so Verify
  // reports an internal one.
  if (!current) return 0;
  // Made before `ok` is looked at, so certificates that pass get an entry as well.
  CertificateEntry& entry = EntryFor(current);
  // A certificate that passes is reported with the error of the last one that did not, which is not its own.
  if (ok == 1) return ok;
  switch (VerdictFor(X509_STORE_CTX_get_error(context))) {
    case StepVerdict::Continue: return ok;
    case StepVerdict::UnknownIssuer: entry.flags.unknown_issuer = true; return 1;
    case StepVerdict::UntrustedRoot: entry.flags.untrusted_root = true; return 1;
    case StepVerdict::InvalidCa: entry.flags.invalid_ca = true; return 1;
    // A validity problem is the user's to judge: it is recorded, and the chain is built on.
    case StepVerdict::NotYetValid:
      entry.flags.not_yet_valid = true;
      SetError(AlertLevel::Warning, AlertDescription::CertificateNotYetValid);
      return 1;
    case StepVerdict::Expired:
      entry.flags.expired = true;
      // The error is set although verification goes on, so Verify can return true with an error
      // present.
      SetError(AlertLevel::Fatal, AlertDescription::CertificateExpired);
      return 1;
    case StepVerdict::Invalid: SetError(AlertLevel::Fatal, AlertDescription::BadCertificate); return 0;
    case StepVerdict::BadSignature: SetError(AlertLevel::Fatal, AlertDescription::CertificateSignatureFailed); return 0;
    case StepVerdict::OutOfMemory: SetError(AlertLevel::Internal, AlertDescription::OutOfMemory); return 0;
    case StepVerdict::Unhandled: SetError(AlertLevel::Internal, AlertDescription::IllegalParameter); return 0;
  }
  return 0;
}

// Adds a certificate that may help to build the chain but gives no trust by itself. It must follow
// SetChain, which drops the earlier ones.
bool CertificateHandler::AddUntrusted(ByteView der) {
  ClearCryptoErrors();
  X509* certificate = DecodeLeadingCertificate(der).release();
  ClearCryptoErrors();
  if (!certificate) return false;
  untrusted_.push_back(certificate);
  return true;
}

// True means that verification ran to its end, not that nothing was found: an unknown issuer, an
// untrusted root or an expired certificate is told by the flags of the entries. Callers have to
// look at those, as the merge of built-in roots does.
bool CertificateHandler::Verify(X509_STORE* authorities, int64_t now, Purpose purpose) {
  if (!Leaf()) {
    SetError(AlertLevel::Internal, AlertDescription::NoCertificate);
    return false;
  }
  ClearCryptoErrors();
  const std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(),
                                                                                X509_STORE_CTX_free);
  // The stack borrows its certificates from `chain_` and `untrusted_`, so sk_X509_free below frees
  // just the stack.
  STACK_OF(X509)* untrusted = sk_X509_new_null();
  // Starts at 1 because the leaf is handed over separately: a chain of three pushes the
  // certificates at 1 and 2.
  for (size_t i = 1; untrusted && i < chain_.size(); ++i) sk_X509_push(untrusted, chain_[i]);
  for (X509* certificate : untrusted_)
    if (untrusted) sk_X509_push(untrusted, certificate);
  // Stays -1 if the setup below fails, which then counts as a failed verification.
  int result = -1;
  if (context && untrusted && X509_STORE_CTX_init(context.get(), authorities, Leaf(), untrusted) == 1) {
    X509_STORE_CTX_set_app_data(context.get(), this);
    X509_STORE_CTX_set_verify_cb(context.get(), VerifyCallback);
    if (purpose == Purpose::Server) X509_STORE_CTX_set_purpose(context.get(), X509_PURPOSE_SSL_SERVER);
    // Validity dates are judged against `now` and not the system clock.
    X509_VERIFY_PARAM_set_time(X509_STORE_CTX_get0_param(context.get()), static_cast<time_t>(now));
    // Puts the leaf first in the entries, ahead of the certificates that OpenSSL reports, which it
    // checks from the root end down.
    EntryFor(Leaf());
    result = X509_verify_cert(context.get());
    // The chain that OpenSSL built, leaf first, is kept even when verification failed. The call
    // returns references of its own, so these certificates are freed along with the stack.
    STACK_OF(X509)* built = X509_STORE_CTX_get1_chain(context.get());
    for (int i = 0; built && i < sk_X509_num(built); ++i) {
      if (ByteVector der = EncodeCertificate(sk_X509_value(built, i)); !der.empty())
        verified_.push_back(std::move(der));
    }
    sk_X509_pop_free(built, X509_free);
  }
  sk_X509_free(untrusted);
  ClearCryptoErrors();
  // A completed verification passes with what it recorded on the way; a failure without a reason of its own is a
  // failure too.
  if (result > 0) return true;
  // Keeps a more exact error that OnVerifyStep has set.
  if (!HasError()) SetError(AlertLevel::Internal, AlertDescription::InternalError);
  return false;
}

CertificateNames CertificateHandler::Names() const { return ReadCertificateNames(Leaf()); }

std::vector<WideString> CertificateHandler::WarningLines() const {
  std::vector<WideString> lines;
  const auto add = [&lines](StringId id, WideView first, WideView second = {}) {
    lines.push_back(UniFormatPlaceholders(GetLanguageString(id), first, second));
  };
  // An entry gives at most three lines: one about its issuer, one about its dates and one for an
  // invalid authority. An untrusted root hides an unknown issuer, and a date not yet reached hides
  // an expired one.
  for (const CertificateEntry& entry : entries_) {
    const CertificateFlags& flags = entry.flags;
    if (flags.untrusted_root)
      add(kStringIssuerNotTrusted, entry.subject_name, entry.issuer_name);
    else if (flags.unknown_issuer)
      add(kStringIssuerUnknown, entry.subject_name, entry.issuer_name);
    if (flags.not_yet_valid)
      add(kStringCertificateNotYetValid, entry.subject_name, entry.valid_from);
    else if (flags.expired)
      add(kStringCertificateExpired, entry.subject_name, entry.valid_until);
    if (flags.invalid_ca) add(kStringInvalidAuthority, entry.subject_name);
  }
  return lines;
}

std::vector<CertificateSummary> CertificateHandler::Summaries() const {
  std::vector<CertificateSummary> summaries;
  // Goes through the chain as SetChain took it, so it needs no Verify and leaves out issuers found
  // elsewhere.
  for (X509* certificate : chain_) {
    // Trailing line ends are cut, however many there are: "Name\r\n\r\n" becomes "Name".
    WideString subject = CertificateDisplayText(certificate, CertificateDisplayMode::SubjectText);
    while (subject.ends_with(u"\r\n")) subject.resize(subject.size() - 2);
    summaries.push_back({.short_name = NameDisplayText(certificate, false),
                         .full_name = std::move(subject),
                         .issuer = NameDisplayText(certificate, true),
                         .valid_from = CertificateDisplayText(certificate, CertificateDisplayMode::ValidFromText),
                         .valid_to = CertificateDisplayText(certificate, CertificateDisplayMode::ValidToText),
                         .details = CertificateDisplayText(certificate, CertificateDisplayMode::DetailsText)});
  }
  return summaries;
}

}  // namespace torvi
