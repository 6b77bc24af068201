#pragma once

#include "security/crypto/ssl_error.h"

namespace torvi {

/// Loads the providers that the protocol needs (the legacy one holds RC4, RC2 and DES beside the default one).
/// True when the library is ready; a failure leaves nothing half set up. Safe to call again.
bool EnsureCryptoLibrary();
/// Releases the providers. The library's own globals stay: tearing them down is not safe while other code uses it.
void ShutdownCryptoLibrary();

/// Turns what the library queued since the last call into `object`'s error, and empties the queue: a certificate or
/// encoding error is a decode error, any other an internal one; an alert already recorded stays. True when there
/// was an error. A failure that the queue does not explain is the caller's to record.
bool SslErrorFromQueue(SslError& object);

/// Every call into the library starts from an empty error queue, so that a failure is never blamed on an old one.
void ClearCryptoErrors();

}  // namespace torvi
