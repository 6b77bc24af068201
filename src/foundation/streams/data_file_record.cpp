/*
 * Builds a record's payload out of nested fields and finds them again once `ReadChildren` has
 * parsed it.
 */
#include "foundation/streams/data_file_record.h"

#include <algorithm>
#include <array>

namespace torvi {

void DataFileRecord::WriteIntField(uint32_t tag, uint32_t value) {
  // Takes four bytes however small the value, which `GetUint32Field` relies on.
  std::array<uint8_t, sizeof value> bytes;
  EncodeInteger(value, bytes, Layout().order);
  WriteBytesField(tag, bytes);
}

void DataFileRecord::WriteInt64Field(uint32_t tag, uint64_t value) {
  std::array<uint8_t, sizeof value> bytes;
  EncodeInteger(value, bytes, Layout().order);
  WriteBytesField(tag, bytes);
}

void DataFileRecord::WriteBytesField(uint32_t tag, ByteView bytes) {
  // The field shares this record's layout, because `ReadChildren` parses with it.
  TaggedRecord field(tag, Layout());
  field.WriteData(bytes);
  field.WriteTo(*this);
}

void DataFileRecord::ReadChildren() {
  children_.clear();
  // Without tags and lengths nothing marks off one child from the next.
  if (Layout().tag_width == 0 && Layout().length_width == 0) return;
  for (Rewind(); DataAvailable();) {
    auto child = std::make_unique<DataFileRecord>(0, Layout());
    child->ReadFrom(*this);
    children_.push_back(std::move(child));
  }
}

DataFileRecord* DataFileRecord::FindNextChild(const DataFileRecord* after, uint32_t tag) const {
  for (const auto& child : children_) {
    // Tested before `after` is cleared, so the search resumes behind that child. With tags 1, 2, 1
    // and the first as `after`, the third is found.
    if (!after && child->Tag() == tag) return child.get();
    if (child.get() == after) after = nullptr;
  }
  return nullptr;
}

bool DataFileRecord::ReadChildInto(DataStream& target, uint32_t tag) const {
  DataFileRecord* child = FindChild(tag);
  if (!child) return false;
  child->Rewind();
  target.ReadFrom(*child);
  return true;
}

ByteView DataFileRecord::GetBytesField(uint32_t tag) const {
  const DataFileRecord* child = FindChild(tag);
  return child ? child->Payload() : ByteView();
}

uint64_t DataFileRecord::GetInt64Field(uint32_t tag) const { return DecodeInteger(GetBytesField(tag), Layout().order); }

uint32_t DataFileRecord::GetUint32Field(uint32_t tag) const {
  const ByteView bytes = GetBytesField(tag);
  constexpr size_t kSize = sizeof(uint32_t);
  // A field shorter than four bytes reads as 0.
  return bytes.size() < kSize ? 0 : static_cast<uint32_t>(DecodeInteger(bytes.first(kSize), Layout().order));
}

}  // namespace torvi
