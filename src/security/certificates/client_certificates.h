// The personal certificates that the secure connection offers when a server asks who the user is.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/status.h"
#include "security/crypto/public_key.h"
#include "security/stores/certificate_store.h"

namespace torvi {

class WindowCommander;

/// A personal certificate that a server's CertificateRequest takes.
struct ClientCertificateCandidate {
  WideString name;
  /// The certificate first, then the stored authorities that issued it, up to and without a self-signed root.
  std::vector<ByteVector> chain;
  CertificateType type = CertificateType::Rsa;
  /// Finds the entry's private key.
  ByteVector key_id;
};

/// The personal certificates whose type is among `types` (a CertificateRequest's certificate_types) and that were
/// issued, directly or through stored authorities, under one of `authorities` (DER names; any when there are none).
std::vector<ClientCertificateCandidate> FindClientCertificates(ByteView types, std::span<const ByteVector> authorities);

/// The private key of a candidate, unsealed with the master password, which is asked for while it is locked.
/// `done` gets null when the user cancels, the password is wrong or the key is gone; it may run before this returns.
void UnlockClientKey(WindowCommander* commander, const ClientCertificateCandidate& candidate,
                     std::function<void(std::unique_ptr<SslPublicKey>)> done);

/// A personal entry for the certificate, its key sealed under the master secret, which must be unlocked; see
/// AddPersonalCertificate for the failures.
std::optional<SslCertificateEntry> SealPersonalCertificate(ByteView certificate, ByteView private_key, Status& status);
/// Keeps a personal certificate with its private key (DER: PKCS #8, or a traditional RSA or DSA key), sealed
/// under the master secret, which must be unlocked. STATUS_ACCESS_DENIED while it is locked; STATUS_ERROR when the
/// key does not belong to the certificate.
Status AddPersonalCertificate(ByteView certificate, ByteView private_key);

}  // namespace torvi
