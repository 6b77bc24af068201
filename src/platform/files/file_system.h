#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status_codes.h"

namespace torvi::platform {

// These take host paths, as `ToHostPath` gives them. What they create is private to the user.

/// The permissions of what the browser creates: the user's alone.
inline constexpr unsigned kPrivateFileMode = 0600;
inline constexpr unsigned kPrivateFolderMode = 0700;

struct PlatformStat {
  uint64_t length = 0;
  int64_t modified_ns = 0;  // since 1970 UTC
  bool is_folder = false;
  bool is_read_only = false;

  uint32_t ModifiedSeconds() const { return static_cast<uint32_t>(modified_ns / 1'000'000'000); }
};

struct FolderItem {
  std::string name;
  PlatformStat info;
};

/// Whether `is_read_only` asks the system if this process may write, which costs a second call, or tells only what
/// the permission bits say. A check of sizes and times has no use for the question.
enum class WriteCheck { Ask, ModeBitsOnly };

std::optional<PlatformStat> StatHostPath(const std::string& path, WriteCheck check = WriteCheck::Ask);
/// What a path names, without following a link that it ends in.
enum class HostPathKind { Missing, File, Folder, Link, Other };
HostPathKind GetHostPathKind(const std::string& path);
/// By name, without "." and "..".
std::vector<FolderItem> ListHostFolder(const std::string& path, WriteCheck check = WriteCheck::Ask);
/// The names alone, without "." and "..", in no order: nothing is read of the entries themselves.
std::vector<std::string> ListHostFolderNames(const std::string& path);
/// Makes the folder and any that are missing above it.
Status MakeHostFolders(const std::string& path);
/// Deletes a file or an empty folder.
Status DeleteHostPath(const std::string& path);
/// Deletes a folder with all that is in it, never following a link. A missing path is no error.
Status DeleteHostTree(const std::string& path);
/// Puts `source` in the place of `target` in one step, after forcing it to storage.
Status ReplaceHostFile(const std::string& source, const std::string& target);
/// The copy keeps the modification time, and appears whole or not at all.
Status CopyHostFile(const std::string& source, const std::string& target, bool durable = true);
/// Makes an empty file whose path is `prefix` and a fresh ending, which `prefix` gains.
Status MakeUniqueHostFile(std::string& prefix);
/// The bytes that the user may still put on the disk that holds `path`.
uint64_t FreeDiskSpace(const std::string& path);

/// An open file.
class File {
 public:
  struct Options {
    bool read = false;
    bool write = false;
    bool create = false;
    bool truncate = false;
    bool append = false;
    /// Other writers are refused while this one is open.
    bool sole_writer = false;
  };
  enum class Origin { Start, End, Current };

  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { IgnoreStatus(Close()); }

  /// Only ordinary files open: a folder, pipe or device could never be read to its end.
  Status Open(const std::string& path, Options options);
  bool IsOpen() const { return descriptor_ >= 0; }
  Status Close();

  /// Short only at the end of the file.
  Status Read(std::span<uint8_t> buffer, size_t& count);
  Status Write(std::span<const uint8_t> bytes);
  Status Seek(int64_t offset, Origin origin);
  uint64_t Position() const;
  uint64_t Length() const;
  Status SetLength(uint64_t length);
  /// Forces what was written to storage.
  Status Sync();

 private:
  Status Prepare(Options options);

  int descriptor_ = -1;
};

}  // namespace torvi::platform
