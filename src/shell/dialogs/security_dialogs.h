// The caller of each of these answers the engine.
#pragma once

#include <optional>

#include "embedding/api/credentials.h"
#include "embedding/api/events.h"

namespace torvi {

/// Asks for the login of a server or a proxy, and stores or forgets it as the user says.
class AuthenticationDialog {
 public:
  static std::optional<ZupoCredentials> Run(const ZupoAuthentication& request);
};

/// Tells what is wrong with a server's certificate.
class CertificateWarningDialog {
 public:
  static ZupoAnswer Run(const ZupoDialog& request);
};

/// Asks which personal certificate to send to a server that wants one; none sends no certificate.
class ClientCertificateDialog {
 public:
  static std::optional<size_t> Run(const ZupoDialog& request);
};

/// Asks for the master password.
class PasswordDialog {
 public:
  static std::optional<WideString> Run(const ZupoDialog& request);
};

}  // namespace torvi
