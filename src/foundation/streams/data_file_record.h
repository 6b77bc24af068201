#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "foundation/streams/tagged_record.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// A record of a data file, whose payload may be a run of child records: its fields.
class DataFileRecord : public TaggedRecord {
 public:
  using TaggedRecord::TaggedRecord;

  void WriteIntField(uint32_t tag, uint32_t value);
  void WriteInt64Field(uint32_t tag, uint64_t value);
  void WriteStringField(uint32_t tag, std::string_view text) { WriteBytesField(tag, AsBytes(text)); }
  void WriteBytesField(uint32_t tag, ByteView bytes);
  void WriteFlagField(uint32_t tag) { WriteBytesField(tag, {}); }
  void WriteChild(DataFileRecord& child) { child.WriteTo(*this); }

  /// Parses the payload, one level deep, for the functions below. Raises when a child's tag or length is cut off;
  /// the children before it remain.
  void ReadChildren();
  const std::vector<std::unique_ptr<DataFileRecord>>& Children() const { return children_; }
  DataFileRecord* FindChild(uint32_t tag) const { return FindNextChild(nullptr, tag); }
  DataFileRecord* FindNextChild(const DataFileRecord* after, uint32_t tag) const;
  /// Lets `target` read itself from the child's payload; false without such a child.
  bool ReadChildInto(DataStream& target, uint32_t tag) const;

  // A missing field reads as 0 or as empty.
  bool HasField(uint32_t tag) const { return FindChild(tag) != nullptr; }
  uint32_t GetIntField(uint32_t tag) const { return static_cast<uint32_t>(GetInt64Field(tag)); }
  uint64_t GetInt64Field(uint32_t tag) const;
  /// Of the field's first four bytes only.
  uint32_t GetUint32Field(uint32_t tag) const;
  NarrowString GetStringField(uint32_t tag) const { return NarrowString(AsText(GetBytesField(tag))); }
  ByteView GetBytesField(uint32_t tag) const;

  /// This record's own payload as a number.
  uint64_t ReadPayloadInt() const { return DecodeInteger(Payload(), Layout().order); }

 private:
  std::vector<std::unique_ptr<DataFileRecord>> children_;
};

}  // namespace torvi
