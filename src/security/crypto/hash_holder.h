#pragma once

#include <memory>
#include <string_view>

#include "security/crypto/digest.h"

namespace torvi {

/// The one way the engine computes digests. Without an algorithm it holds the placeholder, whose digest is empty,
/// so that every call is always safe to make.
class HashHolder : public SslError {
 public:
  HashHolder() = default;
  explicit HashHolder(HashAlgorithm algorithm) { SetAlgorithm(algorithm); }
  HashHolder(const HashHolder& other) { CopyFrom(&other.Current(), true); }
  HashHolder& operator=(const HashHolder& other);

  /// An algorithm that cannot be made leaves the placeholder and records why.
  void SetAlgorithm(HashAlgorithm algorithm);
  /// With `clone`, the running state is copied too; otherwise a fresh digest of the same algorithm starts.
  void CopyFrom(const SslDigest* other, bool clone);
  HashAlgorithm Algorithm() const { return Current().Algorithm(); }
  bool IsValid() const { return !HasError() && !Current().HasError(); }

  size_t DigestLength() const { return Current().DigestLength(); }
  void SetKey(ByteView key) { Current().SetKey(key); }
  void Init() { Current().Init(); }
  void Update(ByteView bytes) { Current().Update(bytes); }
  void UpdateString(std::string_view text) { Update(AsBytes(text)); }
  /// Feeds `count` copies of `value`.
  void UpdateRepeated(uint8_t value, size_t count);
  /// The digest so far; the running state goes on.
  ByteVector Final();
  void Final(std::span<uint8_t> out) { Current().Final(out); }
  ByteVector DigestInfo() { return Current().DigestInfo(); }
  /// Init, Update and Final.
  ByteVector Digest(ByteView bytes);

  SslDigest& Current() const { return owned_ ? *owned_ : PlaceholderDigest(); }

 private:
  std::unique_ptr<SslDigest> owned_;
};

}  // namespace torvi
