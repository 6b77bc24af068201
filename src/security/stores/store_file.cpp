/*
 * Reads and writes a store file for callers that supply only the handling of its records. Reading
 * walks the records in order and reduces the outcome to a StoreFileState, which tells the caller
 * whether the name is free to be written. Writing builds the content in memory before it touches
 * the disk. Both work inside a trap frame, which turns raised errors into a status.
 */
#include "security/stores/store_file.h"

#include "foundation/files/file_object.h"
#include "foundation/files/memory_file.h"
#include "foundation/files/safe_write_file.h"

namespace torvi {
namespace {

// Writing uses these widths and reading refuses others, so a change to either makes existing files
// count as damaged.
constexpr uint8_t kTagWidth = 1;
constexpr uint8_t kLengthWidth = 4;
constexpr Status STATUS_STORE_FILE_DAMAGED = STATUS_DATA_FILE_BAD_HEADER;

// The name must be made unique before the target is built from it. A failure at any step gives
// false, which becomes Locked.
bool MoveAside(FileObject& file) {
  WideString aside = Concat(file.GetFullPath(), u".unread");
  FileObject target;
  return IsOk(MakeUniqueFileName(aside)) && IsOk(target.Construct(aside)) && IsOk(target.ReplaceWith(file));
}

}  // namespace

StoreFileState ReadStoreFile(WideView name, uint32_t oldest_version, uint32_t& version,
                             const std::function<void(DataFileRecord&)>& take) {
  version = 0;
  FileObject file(name, Folder::Home);
  if (!file.Exists()) return StoreFileState::Absent;
  if (IsError(file.Open(FILE_READ))) return StoreFileState::Locked;
  const Status status = TrapFrame::Run([&] {
    DataFile data(file);
    data.ReadHeader();
    version = data.ApplicationVersion();
    // 0x05050030 compares as 0x05050000, so it passes when that is the oldest release allowed.
    const uint32_t release = version & ~kStoreFileVersionLowByte;
    const bool ours = data.Layout().tag_width == kTagWidth && data.Layout().length_width == kLengthWidth;
    if (!ours || release < oldest_version) RaiseError(STATUS_STORE_FILE_DAMAGED);
    for (;;) {
      // A record cut off inside its tag or length reads as the end of the file: only the data left tells.
      const bool more = data.DataAvailable();
      std::unique_ptr<DataFileRecord> record = data.ReadRecord();
      if (!record && !more) break;
      if (!record || record->IsTruncated()) RaiseError(STATUS_STORE_FILE_DAMAGED);
      // Records already taken are not undone when a later one fails, so the caller may hold part
      // of a refused file.
      take(*record);
    }
  });
  IgnoreStatus(file.Close());
  if (IsOk(status)) return StoreFileState::Read;
  // Lack of memory says nothing about the file, so it stays in place and the error goes on to the
  // caller.
  if (status == STATUS_NO_MEMORY) RaiseError(status);
  return MoveAside(file) ? StoreFileState::SetAside : StoreFileState::Locked;
}

Status WriteStoreFile(WideView name, const std::function<void(DataFile&)>& write) {
  return TrapFrame::Run([&] {
    // Made in memory first: a store that has not changed since it was read is left as it is.
    MemoryFile made;
    RaiseIfError(made.Open(FILE_WRITE));
    DataFile data(made);
    data.WriteHeader(kStoreFileVersion, kTagWidth, kLengthWidth);
    write(data);
    RaiseIfError(data.Close());
    const FileObject target(name, Folder::Home);
    if (FileHolds(target, made.Content())) return;
    SafeWriteFile file(target);
    RaiseIfError(file.Open(FILE_WRITE | FILE_DENY_WRITE | FILE_BUFFERED));
    RaiseIfError(file.Write(made.Content()));
    RaiseIfError(file.CommitAndClose());
  });
}

}  // namespace torvi
