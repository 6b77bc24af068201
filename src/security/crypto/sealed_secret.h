// Keeps small secrets of the user's stores: authenticated encryption under a key that a password or a master
// secret gives.
#pragma once

#include <optional>
#include <string_view>

#include "foundation/bytes.h"

namespace torvi {

/// Bytes of a key for SealSecret.
inline constexpr size_t kSealKeyLength = 32;

/// AES-256-GCM with a random nonce: the nonce, the cipher text and the tag, in that order. `purpose` is bound into
/// the tag, so that a secret sealed for one use cannot be opened for another. Empty when the library fails.
ByteVector SealSecret(ByteView key, ByteView plain, std::string_view purpose);
/// Nothing when the sealed bytes were damaged, sealed under another key or for another purpose.
std::optional<ByteVector> OpenSecret(ByteView key, ByteView sealed, std::string_view purpose);

/// PBKDF2 with HMAC-SHA256 (RFC 8018 §5.2): a key of kSealKeyLength bytes. Empty when the library fails.
ByteVector DeriveKeyFromPassword(std::string_view password, ByteView salt, int iterations);
/// A key for one use of a master secret: HMAC-SHA256 of the purpose under the secret.
ByteVector DeriveSubkey(ByteView secret, std::string_view purpose);

}  // namespace torvi
