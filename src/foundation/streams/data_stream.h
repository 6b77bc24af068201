#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/bytes.h"
#include "foundation/status.h"

namespace torvi {

/// Raised when a source ends in the middle of an element.
inline constexpr Status STATUS_STREAM_TRUNCATED{-4096};

enum class ReadMode {
  Consume,
  Peek,
  ConsumeIfWhole,  // consumes only when the whole buffer was filled
};

enum class ReadResult { NeedMoreData, Complete };

/// An element of a binary structure. It has two faces: as a stream it gives and takes bytes, and as an element it
/// reads itself from a stream, resuming when more has arrived, and writes itself to one. Failures are raised.
class DataStream {
 public:
  virtual ~DataStream() = default;

  /// Returns how many bytes were delivered.
  virtual size_t ReadData(std::span<uint8_t> buffer, ReadMode mode = ReadMode::Consume);
  virtual void WriteData(ByteView) {}
  virtual void Skip(size_t count);
  /// Whether bytes can be read now.
  virtual bool DataAvailable() { return false; }
  /// Whether more bytes may still arrive.
  virtual bool MoreComing() { return false; }
  /// Says that no more will be written.
  virtual void Finish() {}
  /// Goes back to the start for reading.
  virtual void Rewind() {}

  virtual ReadResult ReadFrom(DataStream&) { return ReadResult::Complete; }
  virtual void WriteTo(DataStream&) {}
  /// The bytes that the element would write.
  virtual size_t Length() const { return 0; }
  /// Empties the element for new content.
  virtual void Reset() {}

  /// A sequence passes over its disabled parts.
  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }

 private:
  bool enabled_ = true;
};

/// Moves what `source` has, at most `maximum` bytes, and returns the count.
size_t DataStreamCopyData(DataStream& target, DataStream& source, size_t maximum = SIZE_MAX);

/// How an unsigned number lies in a stream.
struct IntegerFormat {
  static constexpr uint32_t kFlag = 0x80000000;

  uint8_t width = 4;
  ByteOrder order = ByteOrder::BigEndian;
  /// The field's top bit stands for `kFlag` in the value.
  bool top_bit_flag = false;
};

/// Raises when the value does not fit the field.
void WriteIntegerToStream(uint64_t value, IntegerFormat format, DataStream& target);
/// False, with nothing consumed, when the whole field is not there.
bool ReadIntegerFromStream(DataStream& source, uint64_t& value, IntegerFormat format, bool peek = false);
bool ReadIntegerFromStream(DataStream& source, uint32_t& value, IntegerFormat format, bool peek = false);

}  // namespace torvi
