/*
 * Keeps the installed listener and window lookup as two plain pointers; while either is null,
 * questions go to a base-class listener that refuses them, or handlers map to no window.
 */
#include "security/certificates/certificate_listener.h"

namespace torvi {
namespace {

CertificateListener* g_listener = nullptr;
WindowOfHandler g_window_of_handler = nullptr;

}  // namespace

CertificateListener& GetCertificateListener() {
  static CertificateListener refuse_all;
  return g_listener ? *g_listener : refuse_all;
}

void SetCertificateListener(CertificateListener* listener) { g_listener = listener; }

void SetWindowOfHandler(WindowOfHandler lookup) { g_window_of_handler = lookup; }

WindowCommander* WindowOf(const MessageHandler* handler) {
  return handler && g_window_of_handler ? g_window_of_handler(*handler) : nullptr;
}

}  // namespace torvi
