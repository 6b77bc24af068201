/*
 * Implements the file interface over a byte vector and a position. `position_` never exceeds the
 * size of `content_`, which lets reads and writes subtract the two without underflow. Opening and
 * closing reset the position but keep the content, whatever the mode.
 */
#include "foundation/files/memory_file.h"

#include <algorithm>

#include "foundation/arithmetic.h"

namespace torvi {

Status MemoryFile::Open(FileMode) {
  open_ = true;
  position_ = 0;
  return STATUS_OK;
}

Status MemoryFile::Close() {
  open_ = false;
  position_ = 0;
  return STATUS_OK;
}

Status MemoryFile::SetPosition(int64_t offset, SeekOrigin origin) {
  // Negating as unsigned also works for the lowest `int64_t`, whose magnitude no `int64_t` can
  // hold.
  const uint64_t distance = offset < 0 ? 0 - static_cast<uint64_t>(offset) : offset;
  if (origin == SeekOrigin::End) {
    // In a file of 10 bytes, 3 and -3 both lead to 7, and 20 stops at 0.
    position_ = content_.size() - std::min<uint64_t>(distance, content_.size());
    return STATUS_OK;
  }
  const uint64_t base = origin == SeekOrigin::Current ? position_ : 0;
  if (offset < 0 && distance > base) return STATUS_ERROR;
  const size_t position = SaturateCast<size_t>(base + offset);
  // The position is set only after the growth succeeded, so a failure leaves it where it was.
  if (position > content_.size()) RETURN_IF_ERROR(TrapFrame::Run([&] { content_.resize(position); }));
  position_ = position;
  return STATUS_OK;
}

Status MemoryFile::Write(ByteView bytes) {
  if (bytes.size() > content_.size() - position_)
    RETURN_IF_ERROR(TrapFrame::Run([&] { content_.resize(position_ + bytes.size()); }));
  std::ranges::copy(bytes, content_.begin() + position_);
  position_ += bytes.size();
  return STATUS_OK;
}

Status MemoryFile::Read(std::span<uint8_t> buffer, size_t& count) {
  count = std::min(buffer.size(), content_.size() - position_);
  if (count == 0 && !buffer.empty()) return STATUS_ERROR;
  std::copy_n(content_.begin() + position_, count, buffer.begin());
  position_ += count;
  return STATUS_OK;
}

Status MemoryFile::ReadLine(NarrowString& line) {
  const std::string_view rest = AsText(content_).substr(position_);
  const size_t end = rest.find('\n');
  line = rest.substr(0, end == rest.npos ? rest.size() : end + 1);
  position_ += line.size();
  return STATUS_OK;
}

}  // namespace torvi
