#pragma once

#include "prefs/language/string_id.h"
#include "url/pages/internal_page_writer.h"

struct x509_st;

namespace torvi {

/// What a certificate display writes, and in which form. The numbers are those that callers of the display use.
enum class CertificateDisplayMode {
  /// Markup: caption, subject, issuer and details, each with its label, as a `certificate` element.
  Markup = 0,
  /// Text: subject, issuer and details, each with its label.
  Text = 5,
  SubjectText = 6,
  IssuerText = 7,
  /// Version, serial number, validity, fingerprints, public key, signature and extensions, with their labels.
  DetailsText = 8,
  /// The value alone, without label.
  ValidFromText = 9,
  ValidToText = 10,
  /// The serial number, ending with a line break.
  SerialText = 11,
};

/// Writes one certificate in markup form: texts from the certificate are escaped; the page must be open. Fails, with
/// the element left unfinished, when the certificate's public key does not decode.
Status WriteCertificateDisplay(InternalPageWriter& page, x509_st* certificate, StringId caption, int index);

/// The certificate in one of the text modes, lines ending in CR LF. Empty for no certificate; when the public key
/// does not decode, the text written up to it.
WideString CertificateDisplayText(x509_st* certificate, CertificateDisplayMode mode);

}  // namespace torvi
