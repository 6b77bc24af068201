#pragma once

#include "foundation/streams/data_stream_integer.h"

namespace torvi {

/// A tag with this bit marks a flag record, which has neither length nor payload.
inline constexpr uint32_t kFlagTag = IntegerFormat::kFlag;

/// How records lie in a stream. A width of 0 leaves that field out.
struct RecordLayout {
  uint8_t tag_width = 4;
  uint8_t length_width = 4;
  ByteOrder order = ByteOrder::BigEndian;
  bool flag_records = true;
};

/// A tag, a length and that many bytes. As a stream it reads and appends to its payload.
class TaggedRecord : public DataStream {
 public:
  explicit TaggedRecord(uint32_t tag = 0, RecordLayout layout = {}) : tag_({}, tag) { SetLayout(layout); }

  uint32_t Tag() const { return tag_.Value(); }
  void SetTag(uint32_t tag) { tag_.SetValue(tag); }
  const RecordLayout& Layout() const { return layout_; }
  void SetLayout(RecordLayout layout);
  ByteView Payload() const { return payload_.Data(); }
  size_t PayloadLength() const { return payload_.Length(); }
  /// Whether the source ended before the payload had its declared length.
  bool IsTruncated() const { return truncated_; }

  size_t ReadData(std::span<uint8_t> buffer, ReadMode mode = ReadMode::Consume) override {
    return payload_.ReadData(buffer, mode);
  }
  void WriteData(ByteView bytes) override { payload_.Append(bytes); }
  bool DataAvailable() override { return payload_.DataAvailable(); }
  void Rewind() override { payload_.Rewind(); }
  /// Raises `STATUS_STREAM_TRUNCATED` when the source ends inside the tag or the length.
  ReadResult ReadFrom(DataStream& source) override;
  /// Raises when the payload is too long for the length field.
  void WriteTo(DataStream& target) override;
  size_t Length() const override;
  void Reset() override;

 protected:
  DataStreamByteArray& PayloadArray() { return payload_; }
  const DataStreamByteArray& PayloadArray() const { return payload_; }
  /// The most that a length field being read may declare.
  virtual size_t MaximumLength() const { return UINT32_MAX; }

 private:
  enum class Stage { Start, Tag, Length, Payload };
  bool IsFlag() const { return layout_.tag_width > 0 && layout_.flag_records && (Tag() & kFlagTag); }
  ReadResult ReadHeader(DataStream& source);

  RecordLayout layout_;
  DataStreamInteger tag_;
  DataStreamInteger length_;
  DataStreamByteArray payload_;
  Stage stage_ = Stage::Start;
  bool truncated_ = false;
};

}  // namespace torvi
