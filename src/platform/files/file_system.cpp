/*
 * Wraps the system's file calls and turns their failures into `Status` values through `errno`.
 * `File` owns one descriptor, and `Open` passes it to `Prepare`, which checks, locks and truncates
 * before the caller gets it. A copy is written to a uniquely named file beside the target and then
 * renamed over it. `ReplaceHostFile` and `CopyHostFile` call each other: a replace across file
 * systems becomes a copy, whose own rename stays within one folder.
 */
#include "platform/files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

namespace torvi::platform {
namespace {

constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;

// Reads `errno`, so it must run before another call can change it. A lock held elsewhere
// (EWOULDBLOCK) counts as denied access.
Status FileErrorToStatus() {
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return STATUS_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EWOULDBLOCK:
    case ETXTBSY: return STATUS_ACCESS_DENIED;
    case ENOMEM: return STATUS_NO_MEMORY;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return STATUS_DISK_FULL;
    default: return STATUS_ERROR;
  }
}

Status Check(int64_t result) { return result < 0 ? FileErrorToStatus() : STATUS_OK; }

// `target` must exist already, as `create` is not set; `CopyHostFile` makes it first.
Status CopyContent(const std::string& source, const std::string& target) {
  File from;
  File to;
  RETURN_IF_ERROR(from.Open(source, {.read = true}));
  RETURN_IF_ERROR(to.Open(target, {.write = true}));
  constexpr size_t kBlockSize = 0x10000;
  std::array<uint8_t, kBlockSize> block;
  // `Read` falls short only at the end, so a short block ends the loop. A file of exactly 0x10000
  // bytes takes a second round that reads and writes nothing.
  for (size_t count = block.size(); count == block.size();) {
    RETURN_IF_ERROR(from.Read(block, count));
    RETURN_IF_ERROR(to.Write({block.data(), count}));
  }
  // Closed before the times are set: a close can still report a failed write, and a later write
  // would move the modification time that `InstallFolder` compares.
  RETURN_IF_ERROR(to.Close());
  struct stat status;
  RETURN_IF_ERROR(Check(stat(source.c_str(), &status)));
  const timespec times[] = {status.st_atim, status.st_mtim};
  return Check(utimensat(AT_FDCWD, target.c_str(), times, 0));
}

/// Forces a rename in the folder to storage, so that a power cut after it does not bring back the old file. Some file
/// systems cannot sync a folder; the rename stands all the same.
void SyncFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "a" gives ".", "/a" gives "/", and "/a/b" gives "/a".
  const std::string folder = slash == path.npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  fsync(descriptor);
  close(descriptor);
}

}  // namespace

// Follows links, so a link to nothing gives no result, and `ListHostFolder` leaves it out.
std::optional<PlatformStat> StatHostPath(const std::string& path, WriteCheck check) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  const bool is_folder = S_ISDIR(status.st_mode);
  const bool no_write_bit = !(status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
  return PlatformStat{.length = is_folder ? 0 : static_cast<uint64_t>(status.st_size),
                      .modified_ns = status.st_mtim.tv_sec * kNanosecondsPerSecond + status.st_mtim.tv_nsec,
                      .is_folder = is_folder,
                      .is_read_only = no_write_bit || (check == WriteCheck::Ask && access(path.c_str(), W_OK) != 0)};
}

HostPathKind GetHostPathKind(const std::string& path) {
  struct stat status;
  if (lstat(path.c_str(), &status) != 0) return HostPathKind::Missing;
  if (S_ISREG(status.st_mode)) return HostPathKind::File;
  if (S_ISDIR(status.st_mode)) return HostPathKind::Folder;
  return S_ISLNK(status.st_mode) ? HostPathKind::Link : HostPathKind::Other;
}

std::vector<std::string> ListHostFolderNames(const std::string& path) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(path.c_str()), closedir);
  while (const dirent* entry = listing ? readdir(listing.get()) : nullptr) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  return names;
}

std::vector<FolderItem> ListHostFolder(const std::string& path, WriteCheck check) {
  std::vector<FolderItem> items;
  for (std::string& name : ListHostFolderNames(path)) {
    if (const auto info = StatHostPath(path + '/' + name, check)) items.push_back({std::move(name), *info});
  }
  std::ranges::sort(items, {}, &FolderItem::name);
  return items;
}

// Tries the deepest folder first and climbs only on ENOENT. With "/a" alone there, "/a/b/c" fails,
// "/a/b" is made, then "/a/b/c". EEXIST counts as done, as another process may be making the same
// folders.
Status MakeHostFolders(const std::string& path) {
  if (path.empty() || mkdir(path.c_str(), kPrivateFolderMode) == 0 || errno == EEXIST) return STATUS_OK;
  const size_t slash = path.rfind('/');
  if (errno != ENOENT || slash == path.npos) return FileErrorToStatus();
  RETURN_IF_ERROR(MakeHostFolders(path.substr(0, slash)));
  return mkdir(path.c_str(), kPrivateFolderMode) == 0 || errno == EEXIST ? STATUS_OK : FileErrorToStatus();
}

Status DeleteHostPath(const std::string& path) { return Check(std::remove(path.c_str())); }

Status DeleteHostTree(const std::string& path) {
  constexpr int kOpenFolders = 16;
  const auto remove = [](const char* item, const struct stat*, int, FTW*) { return std::remove(item); };
  // FTW_DEPTH visits a folder after its contents, since `std::remove` takes only empty ones, and
  // FTW_PHYS visits links themselves. The first failed removal ends the walk, and its -1 reaches
  // `Check`.
  const Status status = Check(nftw(path.c_str(), remove, kOpenFolders, FTW_DEPTH | FTW_PHYS));
  return status == STATUS_NOT_FOUND ? STATUS_OK : status;
}

Status ReplaceHostFile(const std::string& source, const std::string& target) {
  // A rename needs write permission on the folder, not on the file, so without this test it would
  // replace a read-only target.
  if (const auto info = StatHostPath(target); info && info->is_read_only) return STATUS_ACCESS_DENIED;
  File file;
  RETURN_IF_ERROR(file.Open(source, {.read = true}));
  RETURN_IF_ERROR(file.Sync());
  if (std::rename(source.c_str(), target.c_str()) == 0) {
    SyncFolderOf(target);
    return STATUS_OK;
  }
  if (errno != EXDEV) return FileErrorToStatus();
  RETURN_IF_ERROR(CopyHostFile(source, target));
  return DeleteHostPath(source);
}

Status CopyHostFile(const std::string& source, const std::string& target, bool durable) {
  std::string partial = target;
  RETURN_IF_ERROR(MakeUniqueHostFile(partial));
  Status status = CopyContent(source, partial);
  if (IsOk(status))
    status = durable ? ReplaceHostFile(partial, target) : Check(std::rename(partial.c_str(), target.c_str()));
  if (IsError(status)) unlink(partial.c_str());
  return status;
}

// `mkostemps` writes the fresh letters over the X's in place and creates the file in the same
// step, so no other process can take the name. `prefix` is changed even on failure.
Status MakeUniqueHostFile(std::string& prefix) {
  constexpr std::string_view kExtension = ".tmp";
  prefix.append("XXXXXX").append(kExtension);
  const int descriptor = mkostemps(prefix.data(), kExtension.size(), O_CLOEXEC);
  return descriptor < 0 ? FileErrorToStatus() : Check(close(descriptor));
}

uint64_t FreeDiskSpace(const std::string& path) {
  struct statvfs disk;
  // `f_bavail` leaves out the blocks kept for the superuser and counts in units of `f_frsize`. A
  // failed query gives 0.
  return statvfs(path.c_str(), &disk) == 0 ? uint64_t{disk.f_bavail} * disk.f_frsize : 0;
}

Status File::Open(const std::string& path, Options options) {
  RETURN_IF_ERROR(Close());
  // Without O_NONBLOCK, opening a pipe could wait for its other end before `Prepare` refuses it.
  // Truncation is left to `Prepare` because O_TRUNC would empty the file before the lock is held.
  int flags = O_CLOEXEC | O_NONBLOCK | (!options.write ? O_RDONLY : options.read ? O_RDWR : O_WRONLY);
  if (options.create) flags |= O_CREAT;
  if (options.append) flags |= O_APPEND;
  descriptor_ = open(path.c_str(), flags, kPrivateFileMode);
  if (descriptor_ < 0) return FileErrorToStatus();
  const Status status = Prepare(options);
  if (IsError(status)) IgnoreStatus(Close());
  return status;
}

Status File::Prepare(Options options) {
  struct stat status;
  RETURN_IF_ERROR(Check(fstat(descriptor_, &status)));
  if (!S_ISREG(status.st_mode)) return STATUS_ACCESS_DENIED;
  if (!options.write) return STATUS_OK;
  if (!(status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return STATUS_ACCESS_DENIED;
  // Ordinary writers share the lock and a sole writer excludes them; readers have returned above
  // and take none. LOCK_NB makes a conflict an immediate refusal instead of a wait.
  if (flock(descriptor_, (options.sole_writer ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0 && errno == EWOULDBLOCK)
    return STATUS_ACCESS_DENIED;
  // An emptied file ends at 0, where the new descriptor already stands, so `append` needs no seek
  // then.
  if (options.truncate && status.st_size > 0) return SetLength(0);
  return options.append ? Seek(0, Origin::End) : STATUS_OK;
}

// The descriptor is forgotten before the close, so a failed close is not repeated on a number that
// may by then belong to another file.
Status File::Close() { return IsOpen() ? Check(close(std::exchange(descriptor_, -1))) : STATUS_OK; }

Status File::Read(std::span<uint8_t> buffer, size_t& count) {
  for (count = 0; count < buffer.size();) {
    const ssize_t result = read(descriptor_, buffer.data() + count, buffer.size() - count);
    if (result == 0) break;
    if (result < 0 && errno != EINTR) return FileErrorToStatus();
    count += std::max<ssize_t>(result, 0);
  }
  return STATUS_OK;
}

Status File::Write(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t result = write(descriptor_, bytes.data(), bytes.size());
    if (result < 0 && errno != EINTR) return FileErrorToStatus();
    bytes = bytes.subspan(std::max<ssize_t>(result, 0));
  }
  return STATUS_OK;
}

Status File::Seek(int64_t offset, Origin origin) {
  return Check(lseek(descriptor_, offset,
                     origin == Origin::Start ? SEEK_SET
                     : origin == Origin::End ? SEEK_END
                                             : SEEK_CUR));
}

uint64_t File::Position() const { return std::max<off_t>(lseek(descriptor_, 0, SEEK_CUR), 0); }

uint64_t File::Length() const {
  struct stat status;
  return fstat(descriptor_, &status) == 0 ? status.st_size : 0;
}

Status File::SetLength(uint64_t length) { return Check(ftruncate(descriptor_, static_cast<off_t>(length))); }

Status File::Sync() { return Check(fsync(descriptor_)); }

}  // namespace torvi::platform
