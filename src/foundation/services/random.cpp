/*
 * Feeds extra input to the crypto library's generator and draws bytes from it. The first mix or
 * draw reads the seed file, while timing words wait in `entropy` until a draw or a full array
 * passes them on. `RandomShutdown` writes a new seed file and lets a later use seed again.
 */
#include "foundation/services/random.h"

#include <openssl/rand.h>

#include <array>
#include <utility>

#include "foundation/files/safe_write_file.h"
#include "foundation/time/clock.h"

namespace torvi {
namespace {

constexpr WideView kSeedFileName = u"vyrand.dat";
constexpr size_t kSeedSize = 8192;
constexpr size_t kPooledWords = 1024;
using SeedBlock = std::array<uint8_t, kSeedSize>;

bool is_seeded = false;
std::array<uint32_t, kPooledWords> entropy;
size_t entropy_count = 0;

/// The library seeds itself from the system; what is added here is credited with nothing.
void AddToPool(const void* data, size_t size) { RAND_add(data, static_cast<int>(size), 0); }

void SeedOnce() {
  // The flag is set before the file is opened, so a missing file is not tried again at each draw.
  if (std::exchange(is_seeded, true)) return;
  FileObject file(kSeedFileName, Folder::Home);
  if (IsError(file.Open(FILE_READ))) return;
  SeedBlock block;
  for (size_t count = 0; IsOk(file.Read(block, count)) && count > 0;) AddToPool(block.data(), count);
  WipeMemory(block.data(), block.size());
}

void FlushEntropy() {
  if (entropy_count > 0) AddToPool(entropy.data(), std::exchange(entropy_count, 0) * sizeof(entropy[0]));
}

}  // namespace

void RandomMix(ByteView data) {
  SeedOnce();
  const double now = CurrentTimeMs();
  AddToPool(&now, sizeof now);
  AddToPool(data.data(), data.size());
}

void RandomAddEntropy(uint32_t word) {
  if (entropy_count == entropy.size()) FlushEntropy();
  entropy[entropy_count++] = word;
}

void RandomBytes(std::span<uint8_t> bytes) {
  SeedOnce();
  FlushEntropy();
  if (!bytes.empty() && RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) RaiseError(STATUS_ERROR);
}

void RandomFillHelloRandom(std::span<uint8_t> bytes, bool with_time) {
  const uint64_t now_ms = static_cast<uint64_t>(CurrentTimeMs());
  RandomMix({reinterpret_cast<const uint8_t*>(&now_ms), sizeof now_ms});
  RandomBytes(bytes);
  constexpr size_t kTimeSize = sizeof(uint32_t);  // gmt_unix_time
  // The time must be written after the draw, which fills the whole span. A span under four bytes
  // gets no time.
  if (with_time && bytes.size() >= kTimeSize) EncodeInteger(CurrentTimeSeconds(), bytes.first(kTimeSize));
}

void RandomShutdown() {
  if (!is_seeded) return;
  SeedBlock block;
  RandomBytes(block);
  // Cleared only after the draw, since `RandomBytes` would otherwise read the old seed file again
  // and set the flag back.
  is_seeded = false;
  SafeWriteFile file(kSeedFileName, Folder::Home);
  if (IsOk(file.Open()) && IsOk(file.Write(block))) IgnoreStatus(file.CommitAndClose());
  WipeMemory(block.data(), block.size());
}

}  // namespace torvi
