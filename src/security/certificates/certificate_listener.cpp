#include "security/certificates/certificate_listener.h"

namespace torvi {
namespace {

CertificateListener* g_listener = nullptr;

}  // namespace

CertificateListener& GetCertificateListener() {
  static CertificateListener refuse_all;
  return g_listener ? *g_listener : refuse_all;
}

void SetCertificateListener(CertificateListener* listener) { g_listener = listener; }

}  // namespace torvi
