#pragma once

#include <memory>
#include <span>
#include <vector>

#include "security/certificates/certificate_listener.h"
#include "security/certificates/server_name_check.h"
#include "security/crypto/public_key.h"
#include "security/crypto/ssl_error.h"

struct x509_st;
struct asn1_string_st;
struct x509_store_st;
struct x509_store_ctx_st;

namespace torvi {

/// What verification found wrong with one certificate of a chain.
struct CertificateFlags {
  bool unknown_issuer = false;
  /// The chain ends in a self-signed certificate that is not among the trusted authorities.
  bool untrusted_root = false;
  bool invalid_ca = false;
  bool expired = false;
  bool not_yet_valid = false;

  bool HasIssuerProblem() const { return unknown_issuer || untrusted_root || invalid_ca; }
  bool HasValidityProblem() const { return expired || not_yet_valid; }
  bool Any() const { return HasIssuerProblem() || HasValidityProblem(); }
};

/// One certificate as the user knows it, and what is wrong with it.
struct CertificateEntry {
  x509_st* certificate = nullptr;  // own reference
  CertificateFlags flags;
  WideString issuer_name;
  WideString subject_name;
  WideString valid_until;
  WideString valid_from;
};

/// A server's certificate chain: decodes it, verifies it against the trusted authorities and answers questions
/// about its certificates. The alert of a fatal problem is kept here.
class CertificateHandler : public SslError {
 public:
  CertificateHandler() = default;
  CertificateHandler(const CertificateHandler&) = delete;
  ~CertificateHandler();

  /// The chain as the server sent it, leaf first. False when a certificate does not decode.
  bool SetChain(std::span<const ByteVector> chain);
  size_t Count() const { return chain_.size(); }
  const std::vector<ByteVector>& Der() const { return der_; }
  x509_st* Leaf() const { return chain_.empty() ? nullptr : chain_.front(); }

  /// An issuer's certificate, fetched from the address that the chain names, to build the chain with. Call after
  /// SetChain; false when it does not decode.
  bool AddUntrusted(ByteView der);
  /// What the leaf is checked for: a server's certificate, or an authority's, which serves no site itself.
  enum class Purpose { Server, Authority };
  /// Builds the chain up to a trusted authority at `now` (seconds since 1970). True unless a problem stops it (a
  /// signature that does not verify, or a certificate that cannot be used). A validity problem does not: it is left in
  /// the entries, and the alert holds certificate_expired (fatal) or certificate_not_yet_valid (a warning).
  bool Verify(x509_store_st* authorities, int64_t now, Purpose purpose = Purpose::Server);
  /// The chain as verification met it, with the issuers it added.
  const std::vector<CertificateEntry>& Entries() const { return entries_; }
  /// The chain that verification built, leaf first, up to the authority or as far as it came.
  const std::vector<ByteVector>& VerifiedChain() const { return verified_; }

  CertificateNames Names() const;
  std::unique_ptr<SslPublicKey> PublicKey() const { return PublicKeyFromCertificate(Leaf()); }
  /// The lines that tell the user what is wrong, for each certificate.
  std::vector<WideString> WarningLines() const;
  std::vector<CertificateSummary> Summaries() const;

 private:
  static int VerifyCallback(int ok, x509_store_ctx_st* context);
  int OnVerifyStep(int ok, x509_store_ctx_st* context);
  CertificateEntry& EntryFor(x509_st* certificate);
  void Release();

  std::vector<x509_st*> chain_;      // own references
  std::vector<x509_st*> untrusted_;  // own references
  std::vector<ByteVector> der_;
  std::vector<CertificateEntry> entries_;
  std::vector<ByteVector> verified_;
};

/// A certificate name's display text: its common names, else its organization, else its units; several values of
/// one attribute are joined by ", ".
WideString NameDisplayText(x509_st* certificate, bool issuer);
/// The name a stored certificate is listed under: its common names, else its units with the locality after them,
/// else its units alone, else its organization.
WideString CertificateDisplayName(x509_st* certificate);

/// The text of one value of a certificate name. BMPString and UTF8String are decoded; the bytes of any other string
/// type are Latin-1, and a byte that is no printable Latin-1 character shows as "\xHH", so that a control character
/// in a name is seen rather than obeyed.
WideString NameValueText(const asn1_string_st* value);

}  // namespace torvi
