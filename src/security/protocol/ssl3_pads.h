#pragma once

#include <cstdint>

#include "security/crypto/hash_holder.h"

namespace torvi {

/// SSL 3.0 keys its MACs and Finished hashes as hash(secret, pad_2, hash(..., secret, pad_1)), with pads of these
/// bytes, 48 of them for MD5 and 40 for SHA-1.
constexpr uint8_t kSsl3InnerPad = 0x36;
constexpr uint8_t kSsl3OuterPad = 0x5c;

inline size_t Ssl3PadLength(HashAlgorithm algorithm) { return algorithm == HashAlgorithm::Md5 ? 48 : 40; }

}  // namespace torvi
