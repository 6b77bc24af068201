#pragma once

#include <array>
#include <memory>

#include "foundation/streams/data_stream.h"

namespace torvi {

/// Bytes that are appended at one end and read as a stream from the other. It may hold secrets, so every buffer it
/// gives up is wiped; up to 16 bytes live inside the object.
class DataStreamByteArray : public DataStream {
 public:
  DataStreamByteArray() = default;
  explicit DataStreamByteArray(ByteView bytes) { Append(bytes); }
  DataStreamByteArray(const DataStreamByteArray& other) : DataStream(other) { *this = other; }
  DataStreamByteArray& operator=(const DataStreamByteArray& other);
  ~DataStreamByteArray() override { ReleaseStorage(); }

  /// The content; in consume mode, what has not been read.
  ByteView Data() const { return {Storage() + Dropped(), length_ - Dropped()}; }
  std::span<uint8_t> MutableData() { return {Storage() + Dropped(), length_ - Dropped()}; }
  ByteView Unread() const { return {Storage() + read_position_, length_ - read_position_}; }
  bool Equals(const DataStreamByteArray& other) const;

  /// With a fixed size, what does not fit is dropped.
  void Append(ByteView bytes);
  /// New bytes are zero. A fixed size follows the new length.
  void Resize(size_t length);
  /// Writes stop at `size`, and `ReadFrom` takes exactly that much; 0 lifts the limit.
  void SetFixedSize(size_t size) { fixed_size_ = size; }
  bool IsComplete() const { return Length() >= fixed_size_; }
  /// In consume mode, bytes that have been read are dropped.
  void SetConsume(bool consume) { consume_ = consume; }
  void SetMoreComing(bool more_coming) { more_coming_ = more_coming; }
  void WipeAndClear();

  size_t ReadData(std::span<uint8_t> buffer, ReadMode mode = ReadMode::Consume) override;
  void WriteData(ByteView bytes) override { Append(bytes); }
  void Skip(size_t count) override;
  bool DataAvailable() override { return read_position_ < length_; }
  bool MoreComing() override { return more_coming_; }
  void Finish() override { more_coming_ = false; }
  void Rewind() override { read_position_ = Dropped(); }
  ReadResult ReadFrom(DataStream& source) override;
  void WriteTo(DataStream& target) override { target.WriteData(Data()); }
  size_t Length() const override { return length_ - Dropped(); }
  /// Keeps the fixed size.
  void Reset() override { ReleaseStorage(); }

 private:
  static constexpr size_t kInlineSize = 16;

  uint8_t* Storage() { return heap_ ? heap_.get() : inline_.data(); }
  const uint8_t* Storage() const { return heap_ ? heap_.get() : inline_.data(); }
  size_t Dropped() const { return consume_ ? read_position_ : 0; }
  void Regrow(size_t extra, ByteView appended);
  void ReleaseStorage();

  std::array<uint8_t, kInlineSize> inline_{};
  std::unique_ptr<uint8_t[]> heap_;
  size_t capacity_ = kInlineSize;
  size_t length_ = 0;
  size_t read_position_ = 0;
  size_t fixed_size_ = 0;
  bool consume_ = false;
  bool more_coming_ = false;
};

}  // namespace torvi
