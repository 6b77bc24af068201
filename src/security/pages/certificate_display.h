#pragma once

#include "prefs/language/string_id.h"
#include "url/pages/internal_page_writer.h"

struct x509_st;

namespace torvi {

/// Writes one certificate as a `certificate` element: caption, subject, issuer and details (version, serial number,
/// validity, fingerprints, public key, signature, extensions), each with its label. Texts from the certificate are
/// escaped; the page must be open.
void WriteCertificateDisplay(InternalPageWriter& page, x509_st* certificate, StringId caption, int index);

}  // namespace torvi
