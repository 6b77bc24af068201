/*
 * Keeps the data of one URL, in memory while they are small and in a file once they grow.
 * StoreData appends, SetFinished ends the writing, and Read serves any range from either place.
 * Reader and writer are separate file objects, opened on first need, so data can be read while
 * more still arrive. MoveToFile changes the place of the data and is also how they first leave
 * memory.
 */
#include "url/storage/cache_storage.h"

#include <algorithm>

#include "foundation/files/safe_write_file.h"
#include "url/url_manager.h"

namespace torvi {
namespace {

// With 500 KB held, a block of 20 KB would make 520 KB, so the data move to a file before the
// block is appended; a total of exactly 512 KB stays in memory.
constexpr uint64_t kLargestInMemory = 512 * 1024;
constexpr size_t kCopyBlockSize = 64 * 1024;

Status OpenFile(FileObject& file, WideView path, FileMode mode) {
  if (file.IsOpen()) return STATUS_OK;
  RETURN_IF_ERROR(file.Construct(path));
  return file.Open(mode);
}

}  // namespace

CacheStorage::CacheStorage(WideView path, uint64_t size, FileOwner owner)
    : path_(path), owner_(owner), size_(size), finished_(true) {}

CacheStorage::~CacheStorage() {
  // An error must not leave a destructor, so it is caught and ignored.
  IgnoreStatus(TrapFrame::Run([this] { DropFile(); }));
}

void CacheStorage::DropFile() {
  // Both files are closed before the deletion, since Windows can refuse to delete an open file.
  writer_ = FileObject();
  CloseReader();
  if (IsInCacheFile()) IgnoreStatus(FileObject(path_).Delete());
}

Status CacheStorage::StoreData(ByteView data) {
  if (!IsInFile() && size_ + data.size() > kLargestInMemory) RETURN_IF_ERROR(MoveToCacheFile());
  if (IsInFile()) {
    RETURN_IF_ERROR(OpenFile(writer_, path_, FILE_APPEND));
    RETURN_IF_ERROR(writer_.Write(data));
  } else {
    memory_.insert(memory_.end(), data.begin(), data.end());
  }
  // Counted only after the write succeeded, so Read does not reach for bytes that were not stored.
  size_ += data.size();
  return STATUS_OK;
}

Status CacheStorage::SetFinished() {
  finished_ = true;
  return writer_.Close();
}

size_t CacheStorage::Read(uint64_t offset, std::span<uint8_t> buffer) {
  // Of 100 bytes, a read of 64 at offset 90 gets 10. The inner minimum keeps an offset past the
  // end from wrapping the unsigned difference; such a read gives 0.
  buffer = buffer.first(static_cast<size_t>(std::min<uint64_t>(buffer.size(), size_ - std::min(offset, size_))));
  if (buffer.empty()) return 0;
  if (!IsInFile()) {
    std::copy_n(memory_.data() + offset, buffer.size(), buffer.data());
    return buffer.size();
  }
  // The return value is a byte count, so file errors are raised instead, and callers that return a
  // Status need a trap, as in CopyTo.
  RaiseIfError(OpenFile(reader_, path_, FILE_READ));
  RaiseIfError(reader_.SetPosition(static_cast<int64_t>(offset)));
  RaiseIfError(reader_.ReadExactly(buffer));
  // Finished data have nothing after the last byte, so the file is released; while loading it
  // stays open for the next read.
  if (finished_ && offset + buffer.size() == size_) CloseReader();
  return buffer.size();
}

bool CacheStorage::IsIntact() const {
  if (!IsInFile()) return true;
  const FileObject file(path_);
  return file.Exists() && file.GetLength() == size_;
}

Status CacheStorage::CopyTo(FileObject& file) {
  RETURN_IF_ERROR(file.Open(FILE_WRITE));
  if (!IsInFile()) return file.Write(memory_);
  return TrapFrame::Run([&] {
    ByteVector block(kCopyBlockSize);
    // Ends when Read returns 0: 150 KB go as blocks of 64, 64 and 22 KB.
    for (uint64_t offset = 0; const size_t size = Read(offset, block); offset += size)
      RaiseIfError(file.Write(ByteView(block).first(size)));
  });
}

Status CacheStorage::SaveAs(WideView path) {
  SafeWriteFile file(path);
  // A failed copy returns before the commit.
  RETURN_IF_ERROR(CopyTo(file));
  return file.CommitAndClose();
}

Status CacheStorage::MoveToFile(WideView path, FileOwner owner) {
  // Copying a file onto itself would open it for writing while it is still the source.
  if (path == path_) return STATUS_OK;
  WideString new_path(path);
  if (owner == FileOwner::User) {
    RETURN_IF_ERROR(SaveAs(path));
  } else {
    FileObject file(path);
    if (const Status status = CopyTo(file); IsError(status)) {
      // Removes the half-written file; the storage still has its old data.
      IgnoreStatus(file.Delete());
      return status;
    }
    RETURN_IF_ERROR(file.Close());
  }
  // The old copy goes only once the new one is complete. DropFile works on the old path and owner,
  // so it must run before they are replaced.
  DropFile();
  memory_ = ByteVector();
  path_ = std::move(new_path);
  owner_ = owner;
  return STATUS_OK;
}

Status CacheStorage::MoveToCacheFile() {
  return MoveToFile(UrlManager::Get().Cache().NextFilePath(), FileOwner::Cache);
}

}  // namespace torvi
