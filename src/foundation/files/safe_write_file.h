#pragma once

#include "foundation/files/file_object.h"

namespace torvi {

/// Rewrites a file so that a crash or a full disk leaves the old one whole. Writes go to a temporary file beside the
/// target, which takes the target's place in `CommitAndClose`, and only if every write succeeded.
class SafeWriteFile final : public FileObject {
 public:
  explicit SafeWriteFile(const FileObject& target) : target_(target) {}
  explicit SafeWriteFile(WideView name, Folder folder = Folder::Absolute) : target_(name, folder) {}
  SafeWriteFile(const SafeWriteFile&) = delete;
  SafeWriteFile& operator=(const SafeWriteFile&) = delete;
  ~SafeWriteFile() override { IgnoreStatus(Close()); }

  FileKind Kind() const override { return FileKind::SafeWrite; }
  Status Open(FileMode mode = FILE_WRITE) override;
  Status Write(ByteView bytes) override;
  Status CommitAndClose() override;
  /// Abandons what was written.
  Status Close() override;

 private:
  FileObject target_;
  Status write_status_ = STATUS_OK;
};

/// Whether `target` holds exactly `bytes` already, so that rewriting it would change nothing but its time. A store
/// that is saved whenever the program ends asks this first, and most ends then create no file.
bool FileHolds(const FileObject& target, ByteView bytes);

/// Deletes the temporary files of rewrites in `folder` that never ended, as the program died in the middle of them.
/// Only those older than any rewrite takes go, since another program on the device may be writing beside them.
void DeleteAbandonedRewrites(Folder folder);

}  // namespace torvi
