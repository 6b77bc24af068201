/*
 * Carries out file operations on the host's disk, translating device paths and mode flags for
 * `platform::File`. Written bytes go from `Write` through `WriteBytes` either straight to the host
 * or into `pending_`, which `Flush` empties. Seeking, committing and closing flush first, so that
 * bytes land where they were written. `at_end_` is set by the two reading methods and cleared by
 * opening, seeking and writing.
 */
#include "foundation/files/low_level_file.h"

#include <algorithm>
#include <array>

#include "platform/files/device.h"

namespace torvi {
namespace {

constexpr size_t kWriteBufferSize = 0x10000;

// `FILE_UPDATE` takes precedence: the file is opened for reading and writing, but neither created
// nor cut. Otherwise a mode that creates also truncates, unless it appends, and a mode that does
// not create reads.
platform::File::Options OptionsFor(FileMode mode) {
  const bool update = HasMode(mode, FILE_UPDATE);
  const bool create = !update && HasMode(mode, FILE_WRITE | FILE_APPEND);
  const bool append = create && HasMode(mode, FILE_APPEND);
  return {.read = !create || HasMode(mode, FILE_READ),
          .write = update || create,
          .create = create,
          .truncate = create && !append,
          .append = append,
          .sole_writer = HasMode(mode, FILE_DENY_WRITE)};
}

}  // namespace

std::string HostPathOf(WideView device_path) { return platform::ToHostPath(ToUtf8(device_path)); }

Status LowLevelFile::Exists(bool& found) const {
  const std::optional<platform::PlatformStat> stat = path_.empty() ? std::nullopt : Stat();
  found = stat.has_value();
  // For a read-only file `found` is true although the status is an error, so the two have to be
  // looked at separately.
  return found && stat->is_read_only ? STATUS_ACCESS_DENIED : STATUS_OK;
}

Status LowLevelFile::MakeParentFolders() const {
  const size_t separator = path_.find_last_of(u"\\/");
  return separator == path_.npos ? STATUS_OK : platform::MakeHostFolders(HostPathOf(path_.substr(0, separator)));
}

Status LowLevelFile::Open(FileMode mode) {
  // Bytes still pending belong to the earlier opening; if they cannot be written, the new one is
  // not begun.
  RETURN_IF_ERROR(Close());
  const platform::File::Options options = OptionsFor(mode);
  if (options.create) RETURN_IF_ERROR(MakeParentFolders());
  RETURN_IF_ERROR(file_.Open(HostPath(), options));
  mode_ = mode;
  at_end_ = false;
  // Reads and appends do not take pending bytes into account, so such files get no buffer. A
  // failed reservation is harmless: the capacity stays 0 and `WriteBytes` goes straight to the
  // host.
  if (HasMode(mode, FILE_BUFFERED) && !options.read && !options.append && options.sole_writer) {
    IgnoreStatus(TrapFrame::Run([this] { pending_.reserve(kWriteBufferSize); }));
  }
  return STATUS_OK;
}

Status LowLevelFile::Close() {
  const Status flushed = Flush();
  pending_ = ByteVector();
  // The host file is closed even after a failed flush, whose error is then the one returned.
  const Status closed = file_.Close();
  return IsError(flushed) ? flushed : closed;
}

Status LowLevelFile::Commit() {
  if (!IsOpen()) return STATUS_ERROR;
  RETURN_IF_ERROR(Flush());
  // Only a file opened with `FILE_COMMIT` is synced here, while `CommitAndClose` syncs whatever
  // the mode.
  return HasMode(mode_, FILE_COMMIT) ? file_.Sync() : STATUS_OK;
}

Status LowLevelFile::CommitAndClose() {
  if (!IsOpen()) return STATUS_OK;
  RETURN_IF_ERROR(Flush());
  RETURN_IF_ERROR(file_.Sync());
  return Close();
}

Status LowLevelFile::SetPosition(int64_t offset, SeekOrigin origin) {
  using Origin = platform::File::Origin;
  // Pending bytes belong at the old position, and an offset from the current one must count them.
  RETURN_IF_ERROR(Flush());
  at_end_ = false;
  return file_.Seek(offset, origin == SeekOrigin::Start ? Origin::Start
                            : origin == SeekOrigin::End ? Origin::End
                                                        : Origin::Current);
}

uint64_t LowLevelFile::GetLength() const {
  if (!IsOpen()) return Stat().value_or(platform::PlatformStat()).length;
  // Pending bytes may lie inside the file or run past its end. With 100 bytes on disk and 20
  // pending, a start at 40 gives 100, a start at 95 gives 115.
  return pending_.empty() ? file_.Length() : std::max(file_.Length(), GetPosition());
}

Status LowLevelFile::SetLength(uint64_t length) {
  RETURN_IF_ERROR(SetPosition(static_cast<int64_t>(length), SeekOrigin::Start));
  return file_.SetLength(length);
}

Status LowLevelFile::Write(ByteView bytes) {
  if (!IsOpen()) return STATUS_ERROR;
  at_end_ = false;
  if (!HasMode(mode_, FILE_TEXT)) return WriteBytes(bytes);
  ByteVector text;
  for (uint8_t byte : bytes) {
    // A "\n" gets a "\r" unless one stands right before it, so "a\nb\r\n" becomes "a\r\nb\r\n".
    if (byte == '\n' && (text.empty() || text.back() != '\r')) text.push_back('\r');
    text.push_back(byte);
  }
  return WriteBytes(text);
}

/// What fits in the buffer fills it piece by piece, each full buffer going out at once; a larger write goes past it.
Status LowLevelFile::WriteBytes(ByteView bytes) {
  if (pending_.capacity() == 0) return file_.Write(bytes);
  if (bytes.size() > kWriteBufferSize) {
    // Earlier bytes have to reach the host before the large write that follows them.
    RETURN_IF_ERROR(Flush());
    return file_.Write(bytes);
  }
  while (!bytes.empty()) {
    // With 65000 bytes pending, a write of 1000 puts 536 in the buffer, flushes, and buffers the
    // other 464. If a failed flush left the buffer full, the room is 0 and the flush is tried
    // again before more is taken.
    const size_t room = kWriteBufferSize - std::min(pending_.size(), kWriteBufferSize);
    const ByteView piece = bytes.first(std::min(room, bytes.size()));
    pending_.insert(pending_.end(), piece.begin(), piece.end());
    bytes = bytes.subspan(piece.size());
    if (pending_.size() >= kWriteBufferSize) RETURN_IF_ERROR(Flush());
  }
  return STATUS_OK;
}

Status LowLevelFile::Flush() {
  if (pending_.empty()) return STATUS_OK;
  const uint64_t start = file_.Position();
  const Status status = file_.Write(pending_);
  // What got through before a failure must not be written again.
  const size_t written = IsOk(status) ? pending_.size() : std::min<size_t>(file_.Position() - start, pending_.size());
  pending_.erase(pending_.begin(), pending_.begin() + written);
  return status;
}

Status LowLevelFile::Read(std::span<uint8_t> buffer, size_t& count) {
  count = 0;
  if (!IsOpen()) return STATUS_ERROR;
  RETURN_IF_ERROR(file_.Read(buffer, count));
  // This must precede the removal of "\r", which lowers `count` and would make a full read look
  // like the last one. A read that ends exactly at the file's end leaves the flag false until the
  // next read.
  at_end_ = count < buffer.size();
  if (HasMode(mode_, FILE_TEXT)) count -= std::ranges::remove(buffer.first(count), '\r').size();
  return STATUS_OK;
}

Status LowLevelFile::ReadLine(NarrowString& line) {
  line.clear();
  // Lines are mostly short; what is read past the line's end is given back by seeking.
  constexpr size_t kBlockSize = 256;
  std::array<uint8_t, kBlockSize> block;
  size_t end = line.npos;
  for (at_end_ = false; end == line.npos && !at_end_;) {
    size_t count = 0;
    RETURN_IF_ERROR(file_.Read(block, count));
    const std::string_view text = AsText({block.data(), count});
    end = text.find('\n');
    line += text.substr(0, end);
    at_end_ = end == line.npos && count < block.size();
    // With 256 bytes read and "\n" at index 9, the seek goes back 246 bytes, to the byte after the
    // "\n".
    if (end != line.npos)
      RETURN_IF_ERROR(file_.Seek(-static_cast<int64_t>(count - end - 1), platform::File::Origin::Current));
  }
  std::erase(line, '\r');
  return STATUS_OK;
}

}  // namespace torvi
