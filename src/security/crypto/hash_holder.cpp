/*
 * Keeps one digest object and lets it be copied, replaced and fed like a value. An empty owned_
 * stands for the shared placeholder, so the methods go through Current() without testing for null.
 */
#include "security/crypto/hash_holder.h"

#include <algorithm>
#include <array>

namespace torvi {

HashHolder& HashHolder::operator=(const HashHolder& other) {
  // CopyFrom drops owned_ before it reads the source, so assigning a holder to itself would
  // destroy the digest to be copied.
  if (this != &other) CopyFrom(&other.Current(), true);
  return *this;
}

void HashHolder::SetAlgorithm(HashAlgorithm algorithm) {
  owned_.reset();
  Status status = STATUS_OK;
  std::unique_ptr<SslDigest> digest = CreateDigest(algorithm, status);
  if (IsError(status)) return SetFromStatus(status);
  owned_ = std::move(digest);
}

void HashHolder::CopyFrom(const SslDigest* other, bool clone) {
  owned_.reset();
  if (!other) return;
  if (!clone) return SetAlgorithm(other->Algorithm());
  owned_ = other->Clone();
  if (!owned_) SetError(AlertLevel::Internal, AlertDescription::OutOfMemory);
}

void HashHolder::UpdateRepeated(uint8_t value, size_t count) {
  std::array<uint8_t, 64> block;
  block.fill(value);
  while (count > 0) {
    // A count of 150 goes in as 64, 64 and 22 bytes, without allocating.
    const size_t piece = std::min(count, block.size());
    Update(ByteView(block).first(piece));
    count -= piece;
  }
}

ByteVector HashHolder::Final() {
  ByteVector digest(DigestLength());
  Current().Final(digest);
  return digest;
}

ByteVector HashHolder::Digest(ByteView bytes) {
  // Drops whatever was fed before, but an HMAC keeps its key.
  Init();
  Update(bytes);
  return Final();
}

}  // namespace torvi
