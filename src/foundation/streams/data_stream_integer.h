/*
 * Pairs a 32-bit value with its stream format, and keeps the bytes of a half-read field until the
 * rest arrives.
 */
#pragma once

#include "foundation/streams/data_stream_byte_array.h"

namespace torvi {

/// An unsigned number of fixed width, whose bytes may arrive in pieces.
class DataStreamInteger : public DataStream {
 public:
  explicit DataStreamInteger(IntegerFormat format = {}, uint32_t value = 0) : format_(format), value_(value) {}

  uint32_t Value() const { return value_; }
  void SetValue(uint32_t value) { value_ = value; }
  void SetFormat(IntegerFormat format) { format_ = format; }

  ReadResult ReadFrom(DataStream& source) override;
  void WriteTo(DataStream& target) override { WriteIntegerToStream(value_, format_, target); }
  size_t Length() const override { return format_.width; }
  // Drops gathered bytes but keeps the value; an owner that needs zero must set it.
  void Reset() override { partial_.Reset(); }

 private:
  IntegerFormat format_;
  uint32_t value_;
  // Holds bytes only while a read is unfinished.
  DataStreamByteArray partial_;
};

}  // namespace torvi
