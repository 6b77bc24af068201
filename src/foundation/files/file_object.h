#pragma once

#include <memory>
#include <optional>

#include "foundation/files/file_base.h"
#include "foundation/files/folder_manager.h"

namespace torvi {

class LowLevelFile;

/// A file named by a path in one of the program's folders; a path through "x.zip\" or "x.wgt\" names an archive
/// member. Copies name the same file and start closed. Without a path, every operation fails.
class FileObject : public FileBase {
 public:
  FileObject() = default;
  explicit FileObject(WideView name, Folder folder = Folder::Absolute) { IgnoreStatus(Construct(name, folder)); }
  FileObject(const FileObject& other) { *this = other; }
  FileObject& operator=(const FileObject& other);
  FileObject(FileObject&&) noexcept = default;
  FileObject& operator=(FileObject&&) noexcept = default;

  /// Opens nothing, but fails for an empty path and for an archive member that cannot be had.
  Status Construct(WideView name, Folder folder = Folder::Absolute);

  bool HasPath() const { return !path_.empty(); }
  const WideString& GetFullPath() const { return path_; }
  WideView GetFileName() const;
  /// The path up to and including the separator before the file's name.
  WideView GetFolderPart() const;
  bool IsFolder() const;
  /// When the file was last changed, in seconds since 1970; 0 when unknown.
  uint32_t GetLastModified() const;
  /// The same in nanoseconds, fine enough to tell a file rewritten within a second; nothing when unknown.
  std::optional<int64_t> GetModifiedTime() const;

  FileKind Kind() const override { return FileKind::Plain; }
  using FileBase::Exists;
  Status Exists(bool& found) const override {
    found = false;
    return file_ ? file_->Exists(found) : STATUS_OK;
  }
  bool IsWritable() const override { return file_ && file_->IsWritable(); }
  Status Open(FileMode mode) override { return file_ ? file_->Open(mode) : STATUS_NOT_FOUND; }
  bool IsOpen() const override { return file_ && file_->IsOpen(); }
  Status Close() override { return file_ ? file_->Close() : STATUS_OK; }
  Status CommitAndClose() override { return file_ ? file_->CommitAndClose() : STATUS_OK; }
  bool AtEnd() const override { return !file_ || file_->AtEnd(); }
  uint64_t GetPosition() const override { return file_ ? file_->GetPosition() : 0; }
  Status SetPosition(int64_t offset, SeekOrigin origin = SeekOrigin::Start) override;
  uint64_t GetLength() const override { return file_ ? file_->GetLength() : 0; }
  Status Write(ByteView bytes) override { return file_ ? file_->Write(bytes) : STATUS_ERROR; }
  Status Read(std::span<uint8_t> buffer, size_t& count) override;
  Status ReadLine(NarrowString& line) override { return file_ ? file_->ReadLine(line) : STATUS_ERROR; }
  std::unique_ptr<FileBase> CreateCopy() const override { return std::make_unique<FileObject>(*this); }

  /// Cuts or extends an open file, leaving the position at its new end.
  Status SetLength(uint64_t length);
  /// Writes out what is buffered.
  Status Commit();
  /// Moves `source` into this file's place in one step: a crash leaves the old content or the new.
  Status ReplaceWith(FileObject& source);
  Status CopyContents(const FileObject& source, bool refuse_if_exists = false);
  /// Deletes the file or empty folder.
  Status Delete();
  /// Deletes a file, or a folder with all that is in it. A missing one is no error.
  Status DeleteTree();
  /// Makes this path a folder, with any missing folders above it.
  Status MakeFolder() const;
  /// Makes an empty file with a fresh name beside this one.
  Status CreateTempSibling(WideView prefix, FileObject& sibling) const;

 private:
  /// Null for an archive member.
  LowLevelFile* OnDisk() const;
  bool IsArchiveMember() const;

  WideString path_;
  std::unique_ptr<FileBase> file_;
};

/// While a file exists at `path`, tries "name (1).ext", "name (2).ext" and so on. Fails when 999 are taken.
Status MakeUniqueFileName(WideString& path);

}  // namespace torvi
