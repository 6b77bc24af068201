#pragma once

#include <cstdint>
#include <optional>

#include "foundation/bytes.h"

namespace torvi {

/// Reads the big-endian integers and length-prefixed vectors of TLS structures (RFC 4346 §4). A read past the end
/// fails and leaves the reader failed, so that a message is checked once, at its end.
class WireReader {
 public:
  explicit WireReader(ByteView bytes) : bytes_(bytes) {}

  bool Failed() const { return failed_; }
  bool AtEnd() const { return position_ == bytes_.size(); }
  size_t Remaining() const { return bytes_.size() - position_; }

  uint32_t Integer(size_t width) {
    const ByteView bytes = Bytes(width);
    return failed_ ? 0 : static_cast<uint32_t>(DecodeInteger(bytes));
  }
  ByteView Bytes(size_t count) {
    if (failed_ || count > Remaining()) {
      failed_ = true;
      return {};
    }
    const ByteView bytes = bytes_.subspan(position_, count);
    position_ += count;
    return bytes;
  }
  /// A vector whose length comes first, in `width` bytes.
  ByteView Vector(size_t width) { return Bytes(Integer(width)); }
  ByteView Rest() { return Bytes(Remaining()); }

 private:
  ByteView bytes_;
  size_t position_ = 0;
  bool failed_ = false;
};

/// Writes TLS structures; a vector's length is filled in when it ends.
class WireWriter {
 public:
  void Integer(uint32_t value, size_t width) {
    const size_t at = bytes_.size();
    bytes_.resize(at + width);
    EncodeInteger(value, std::span(bytes_).subspan(at, width));
  }
  void Bytes(ByteView bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }
  void Vector(ByteView bytes, size_t width) {
    Integer(static_cast<uint32_t>(bytes.size()), width);
    Bytes(bytes);
  }
  /// Opens a vector; `EndVector` with the returned mark writes its length.
  size_t BeginVector(size_t width) {
    Integer(0, width);
    return bytes_.size() - width;
  }
  void EndVector(size_t mark, size_t width) {
    EncodeInteger(bytes_.size() - mark - width, std::span(bytes_).subspan(mark, width));
  }

  ByteVector& Result() { return bytes_; }

 private:
  ByteVector bytes_;
};

}  // namespace torvi
