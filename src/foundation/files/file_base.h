#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "foundation/bytes.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// How a file is opened: the constants below, joined with `|`.
enum class FileMode : uint16_t {};
constexpr FileMode operator|(FileMode a, FileMode b) { return FileMode(uint16_t(a) | uint16_t(b)); }
constexpr bool HasMode(FileMode mode, FileMode wanted) { return (uint16_t(mode) & uint16_t(wanted)) != 0; }

inline constexpr FileMode FILE_READ{0x001};
inline constexpr FileMode FILE_WRITE{0x002};   // creates or truncates; makes missing folders
inline constexpr FileMode FILE_APPEND{0x004};  // creates or opens; every write goes to the end
inline constexpr FileMode FILE_UPDATE{0x008};  // reads and writes an existing file
inline constexpr FileMode FILE_TEXT{0x010};    // writes LF as CR LF, and drops CR on reading
inline constexpr FileMode FILE_COMMIT{0x020};  // `Commit` forces the data to storage
inline constexpr FileMode FILE_DENY_READ{0x040};
inline constexpr FileMode FILE_DENY_WRITE{0x080};
inline constexpr FileMode FILE_BUFFERED{0x100};  // collects writes; for write-only files that deny other writers

enum class SeekOrigin { Start, End, Current };
enum class FileKind { Plain, Memory, SafeWrite };

/// A file, wherever its bytes live.
class FileBase {
 public:
  virtual ~FileBase() = default;

  virtual FileKind Kind() const = 0;
  /// Sets `found` when the file is there. One that is there but read-only answers STATUS_ACCESS_DENIED with `found`
  /// set, so a caller that asks whether a file exists reads `found`, not the status.
  virtual Status Exists(bool& found) const = 0;
  /// Whether the file is there, read-only or not.
  bool Exists() const {
    bool found = false;
    IgnoreStatus(Exists(found));
    return found;
  }
  /// A missing file counts as writable.
  virtual bool IsWritable() const = 0;
  virtual Status Open(FileMode mode) = 0;
  virtual bool IsOpen() const = 0;
  virtual Status Close() = 0;
  /// Closes with everything on storage. A `SafeWriteFile` replaces its target only through this.
  virtual Status CommitAndClose() { return Close(); }

  /// A file on disk learns this from a read that comes back short.
  virtual bool AtEnd() const = 0;
  virtual uint64_t GetPosition() const = 0;
  virtual Status SetPosition(int64_t offset, SeekOrigin origin = SeekOrigin::Start) = 0;
  /// Also while closed; 0 for a missing file.
  virtual uint64_t GetLength() const = 0;

  virtual Status Write(ByteView bytes) = 0;
  /// At the end of a file on disk it succeeds with a `count` of 0; a file in memory fails there. Readers that go to
  /// the end ask `AtEnd` first.
  virtual Status Read(std::span<uint8_t> buffer, size_t& count) = 0;
  /// The next line: from a file on disk without its CR and LF, from a file in memory with them.
  virtual Status ReadLine(NarrowString& line) = 0;
  /// A closed object that names the same data.
  virtual std::unique_ptr<FileBase> CreateCopy() const = 0;

  /// Fails when the file ends before `buffer` is full.
  Status ReadExactly(std::span<uint8_t> buffer);
  /// Everything from the position on. A closed file is opened for this and closed again.
  Status ReadAll(NarrowString& content);
  Status ReadLineWide(WideString& line);
  Status ReadUint16BE(uint16_t& value);
  Status ReadUint32BE(uint32_t& value);
  Status WriteText(std::string_view text) { return Write(AsBytes(text)); }
  /// The text as UTF-8, and one LF.
  Status WriteUtf8Line(WideView text);
  Status WriteByte(uint8_t byte) { return Write({&byte, 1}); }
  Status WriteUint32BE(uint32_t value);
};

}  // namespace torvi
