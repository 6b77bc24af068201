// A certificate chain as a server or a download hands it over, in DER one after the other, read as the certificate
// dialogs and the certificate manager show it: names, validity, fingerprints, key, signature and extensions.
#include <openssl/x509.h>

#include "fuzz_support.h"
#include "security/certificates/certificate_handler.h"
#include "security/pages/certificate_display.h"

using namespace torvi;

namespace {

constexpr size_t kMostCertificates = 4;

constexpr CertificateDisplayMode kTextModes[] = {
    CertificateDisplayMode::Text,        CertificateDisplayMode::SubjectText,   CertificateDisplayMode::IssuerText,
    CertificateDisplayMode::DetailsText, CertificateDisplayMode::ValidFromText, CertificateDisplayMode::ValidToText,
    CertificateDisplayMode::SerialText,
};

/// The input cut where each certificate's own length ends it; what does not decode ends the chain.
std::vector<ByteVector> SplitChain(ByteView input) {
  std::vector<ByteVector> chain;
  while (!input.empty() && chain.size() < kMostCertificates) {
    const unsigned char* position = input.data();
    X509* certificate = d2i_X509(nullptr, &position, static_cast<long>(input.size()));
    if (!certificate) break;
    X509_free(certificate);
    const size_t used = static_cast<size_t>(position - input.data());
    chain.emplace_back(input.begin(), input.begin() + used);
    input = input.subspan(used);
  }
  return chain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  const std::vector<ByteVector> chain = SplitChain(ByteView(data, size));
  if (chain.empty()) return 0;
  for (const ByteVector& der : chain) {
    const X509Certificate certificate = DecodeLeadingCertificate(der);
    if (!certificate) __builtin_trap();
    for (CertificateDisplayMode mode : kTextModes) (void)CertificateDisplayText(certificate.get(), mode);
  }
  CertificateHandler handler;
  if (!handler.SetChain(chain)) return 0;
  (void)handler.Summaries();
  (void)handler.Names();
  (void)handler.PublicKey();
  return 0;
}
