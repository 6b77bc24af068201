#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "foundation/bytes.h"
#include "foundation/singleton.h"
#include "foundation/strings/wide_string.h"
#include "security/crypto/public_key.h"
#include "security/crypto/ssl_error.h"

namespace torvi {

/// The kinds of certificate a server may ask the client for (RFC 4346 §7.4.4).
enum class ClientCertificateType : uint8_t { RsaSign = 1, DssSign = 2, RsaFixedDh = 3, DssFixedDh = 4 };

/// One personal certificate that can answer a server's request.
struct PersonalCertificate {
  /// The name the store shows for it.
  WideString name;
  /// DER.
  ByteVector certificate;
  /// Its issuers after it, in order, up to (not always including) the authority the server named.
  std::vector<ByteVector> chain;
};

/// The user's personal certificates with their private keys, kept under the master password. The security module
/// makes the one store; while there is none, no client certificate is ever offered.
class PersonalCertificateStore : public Singleton<PersonalCertificateStore> {
 public:
  virtual ~PersonalCertificateStore() = default;

  /// The certificates whose key is of one of `types` and whose chain reaches one of the authorities named in
  /// `authorities` (DER names; when none is named, any authority), among those whose private key is stored.
  virtual std::vector<PersonalCertificate> Candidates(std::span<const ClientCertificateType> types,
                                                      std::span<const ByteVector> authorities) = 0;

  using KeyReply = std::function<void(std::unique_ptr<SslPublicKey> key, SslAlert failure)>;
  /// Unlocks the private key of `certificate`, asking the user for the master password when it is locked. `reply`
  /// gets the key, or null and the reason (user_canceled when the user gave no password). It may be called before
  /// this returns, or later on the core thread.
  virtual void UnlockPrivateKey(const PersonalCertificate& certificate, KeyReply reply) = 0;

 protected:
  PersonalCertificateStore() = default;
};

}  // namespace torvi
