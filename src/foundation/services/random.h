#pragma once

#include <cstdint>
#include <span>

#include "foundation/bytes.h"

namespace torvi {

/// Fills `bytes` from the crypto library's generator, which is seeded from "vyrand.dat" on first use. Raises when the
/// generator fails.
void RandomBytes(std::span<uint8_t> bytes);
/// Random bytes, the first four of them the time in seconds if `with_time` (RFC 4346 §7.4.1.2).
void RandomFillHelloRandom(std::span<uint8_t> bytes, bool with_time);

void RandomMix(ByteView data);
/// Collects a word of input timing, to be mixed in before the next draw.
void RandomAddEntropy(uint32_t word);
/// Writes a new seed file, if the generator was used.
void RandomShutdown();

}  // namespace torvi
