/*
 * Builds whole-file, exact, big-endian and UTF-8 access on the few virtual calls that a kind of
 * file supplies. Errors from those calls are passed on, except for the closing after `ReadAll`.
 */
#include "foundation/files/file_base.h"

#include <array>

namespace torvi {
namespace {

Status ReadRest(FileBase& file, NarrowString& content) {
  constexpr size_t kBlockSize = 0x4000;
  std::array<uint8_t, kBlockSize> block;
  content.clear();
  // The minimum keeps the unsigned subtraction from wrapping when the position lies past the end:
  // length 100 and position 120 reserve 0. It is just a first size, as the loop goes by `AtEnd`.
  content.reserve(file.GetLength() - std::min(file.GetLength(), file.GetPosition()));
  while (!file.AtEnd()) {
    size_t count = 0;
    RETURN_IF_ERROR(file.Read(block, count));
    // Appends what was really read, since the last block is usually shorter than the buffer.
    content += AsText({block.data(), count});
  }
  return STATUS_OK;
}

template <class Integer>
Status ReadBigEndian(FileBase& file, Integer& value) {
  std::array<uint8_t, sizeof(Integer)> bytes;
  RETURN_IF_ERROR(file.ReadExactly(bytes));
  value = static_cast<Integer>(DecodeInteger(bytes));
  return STATUS_OK;
}

}  // namespace

Status FileBase::ReadExactly(std::span<uint8_t> buffer) {
  size_t count = 0;
  RETURN_IF_ERROR(Read(buffer, count));
  // `Read` may succeed with fewer bytes than asked for; here that becomes an error, with the first
  // `count` bytes already overwritten.
  return count == buffer.size() ? STATUS_OK : STATUS_ERROR;
}

Status FileBase::ReadAll(NarrowString& content) {
  const bool was_open = IsOpen();
  if (!was_open) RETURN_IF_ERROR(Open(FILE_READ));
  // The trap turns a raise, such as one from growing the string, into a status, so a file opened
  // here is still closed below.
  const Status status = TrapFrame::Run([&] { return ReadRest(*this, content); });
  if (!was_open) IgnoreStatus(Close());
  return status;
}

Status FileBase::ReadLineWide(WideString& line) {
  NarrowString bytes;
  // On failure `line` keeps its former text.
  RETURN_IF_ERROR(ReadLine(bytes));
  line = FromUtf8(bytes);
  return STATUS_OK;
}

Status FileBase::ReadUint16BE(uint16_t& value) { return ReadBigEndian(*this, value); }

Status FileBase::ReadUint32BE(uint32_t& value) { return ReadBigEndian(*this, value); }

Status FileBase::WriteUtf8Line(WideView text) { return WriteText(ToUtf8(text) + '\n'); }

Status FileBase::WriteUint32BE(uint32_t value) {
  std::array<uint8_t, sizeof value> bytes;
  EncodeInteger(value, bytes);
  return Write(bytes);
}

}  // namespace torvi
