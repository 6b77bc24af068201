#pragma once

#include "foundation/streams/tagged_record.h"

namespace torvi {

/// A length-prefixed byte vector, as secure connections send them (RFC 4346 §4.3). Failures are raised, for the
/// connection to turn into its alert.
class DataStreamVector : public TaggedRecord {
 public:
  /// A new vector takes at most kMaximumAtConstruction bytes, whatever its width; SetMaximum allows more.
  static constexpr size_t kMaximumAtConstruction = 0xFFFF;
  explicit DataStreamVector(uint8_t length_width = 4, size_t maximum = kMaximumAtConstruction);

  /// Ignored when the length field could not hold it.
  void SetMaximum(size_t maximum);
  /// A fixed vector has no length field, and reading takes as many bytes as it holds now.
  void SetFixed(bool fixed);

  std::span<uint8_t> Data() { return PayloadArray().MutableData(); }
  void Set(ByteView bytes);
  void Append(ByteView bytes) { WriteData(bytes); }
  void Resize(size_t length) { PayloadArray().Resize(length); }
  void Fill(uint8_t byte);
  bool Equals(const DataStreamVector& other) const { return PayloadArray().Equals(other.PayloadArray()); }

  /// Fills the vector through an `i2d_` function of the crypto library; leaves it empty on failure.
  template <typename Encoder, typename Object>
  bool SetFromEncoder(Encoder encode, Object* object) {
    Resize(0);
    const int length = encode(object, nullptr);
    if (length <= 0) return false;
    Resize(length);
    uint8_t* cursor = Data().data();
    if (encode(object, &cursor) == length) return true;
    Resize(0);
    return false;
  }

  /// Runs a `d2i_` function of the crypto library over the content.
  template <typename Object>
  Object* CallDecoder(Object* (*decode)(Object**, const uint8_t**, long)) const {
    const uint8_t* cursor = Payload().data();
    return Payload().empty() ? nullptr : decode(nullptr, &cursor, static_cast<long>(PayloadLength()));
  }

  /// Raises when the declared length is above the maximum, or the source ends before it.
  ReadResult ReadFrom(DataStream& source) override;

 protected:
  size_t MaximumLength() const override { return maximum_; }

 private:
  uint8_t length_width_;
  size_t maximum_;
};

}  // namespace torvi
