/*
 * Rewrites a target by way of a temporary file, which this object itself becomes in `Open`.
 * `Write` records a failure in `write_status_`, and `CommitAndClose` replaces the target only when
 * there is none. `Close` deletes the temporary file and forgets its path, after a commit as well
 * as when abandoning.
 */
#include "foundation/files/safe_write_file.h"

#include <algorithm>

#include "foundation/files/folder_lister.h"
#include "foundation/memory/allocator.h"
#include "foundation/time/clock.h"

namespace torvi {
namespace {

// `kTemporaryPattern` must begin with the same letters, or `DeleteAbandonedRewrites` misses the
// files.
constexpr WideView kTemporaryPrefix = u"vyr";
/// What the host adds to a temporary file's prefix.
constexpr WideView kTemporaryPattern = u"vyr*.tmp";
constexpr int64_t kAbandonedAfterSeconds = 3600;

}  // namespace

Status SafeWriteFile::Open(FileMode mode) {
  IgnoreStatus(Close());
  if (!target_.IsWritable()) return STATUS_ACCESS_DENIED;
  RETURN_IF_ERROR(target_.CreateTempSibling(kTemporaryPrefix, *this));
  write_status_ = FileObject::Open(mode | FILE_WRITE | FILE_BUFFERED | FILE_DENY_WRITE);
  return write_status_;
}

Status SafeWriteFile::Write(ByteView bytes) {
  // After one failure later writes are skipped, since a file with a gap must not replace the
  // target.
  if (IsOk(write_status_)) write_status_ = TrapFrame::Run([&] { return FileObject::Write(bytes); });
  return write_status_;
}

Status SafeWriteFile::CommitAndClose() {
  if (!IsOpen()) return STATUS_ERROR;
  const Status status = IsError(write_status_) ? write_status_ : target_.ReplaceWith(*this);
  IgnoreStatus(Close());
  return status;
}

Status SafeWriteFile::Close() {
  if (!HasPath()) return STATUS_OK;
  const UnlimitedAllocationScope unlimited;  // this runs while a refused allocation unwinds
  IgnoreStatus(FileObject::Close());
  IgnoreStatus(Delete());
  // Without a path, a second `Close`, such as the destructor's, returns at once.
  FileObject::operator=(FileObject());
  return STATUS_OK;
}

bool FileHolds(const FileObject& target, ByteView bytes) {
  FileObject file(target);
  NarrowString content;
  // A target that cannot be read counts as different, so the caller rewrites it.
  if (!file.Exists() || IsError(TrapFrame::Run([&] { return file.ReadAll(content); }))) return false;
  return std::ranges::equal(AsBytes(content), bytes);
}

void DeleteAbandonedRewrites(Folder folder) {
  const int64_t now = CurrentTimeSeconds();
  for (const FolderEntry& entry : ListFolder(folder, kTemporaryPattern))
    if (!entry.is_folder && int64_t{entry.last_modified} + kAbandonedAfterSeconds < now)
      IgnoreStatus(FileObject(entry.full_path).Delete());
}

}  // namespace torvi
