// The cipher under everything that the password manager keeps: triple DES in CBC mode, keyed from a key text and a
// salt that is also an integrity check.
#pragma once

#include <optional>
#include <string_view>

#include "foundation/bytes.h"

namespace torvi {

/// What a digest mixes in beside the key, so that a blob made for one use is not accepted by another.
enum class CipherLabel { StoredPassword, ClientCertificatePassword };

/// The salt, then the cipher text, each with a 32-bit big-endian length. Equal input gives an equal blob. Nothing for
/// empty input or an empty key.
std::optional<ByteVector> SecurityEncrypt(ByteView plain, std::string_view key_text,
                                          CipherLabel label = CipherLabel::StoredPassword);
/// Nothing when the blob is damaged or was made with another key.
std::optional<ByteVector> SecurityDecrypt(ByteView blob, std::string_view key_text,
                                          CipherLabel label = CipherLabel::StoredPassword);

}  // namespace torvi
