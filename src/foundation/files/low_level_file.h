#pragma once

#include <string>

#include "foundation/files/file_base.h"
#include "platform/files/file_system.h"

namespace torvi {

/// The host's path for a device path.
std::string HostPathOf(WideView device_path);

/// A file on the device's disk, with a text mode, a line reader and an optional write buffer. Use it through
/// `FileObject`.
class LowLevelFile final : public FileBase {
 public:
  explicit LowLevelFile(WideView path) : path_(path) {}
  ~LowLevelFile() override { IgnoreStatus(Close()); }

  /// Found anew each time, because which entry a name means depends on what is in its folder.
  std::string HostPath() const { return HostPathOf(path_); }
  std::optional<platform::PlatformStat> Stat() const { return platform::StatHostPath(HostPath()); }
  Status MakeParentFolders() const;

  FileKind Kind() const override { return FileKind::Plain; }
  using FileBase::Exists;
  Status Exists(bool& found) const override;
  bool IsWritable() const override { return !Stat().value_or(platform::PlatformStat()).is_read_only; }
  Status Open(FileMode mode) override;
  bool IsOpen() const override { return file_.IsOpen(); }
  Status Close() override;
  Status CommitAndClose() override;
  bool AtEnd() const override { return at_end_; }
  uint64_t GetPosition() const override { return file_.Position() + pending_.size(); }
  Status SetPosition(int64_t offset, SeekOrigin origin) override;
  uint64_t GetLength() const override;
  Status Write(ByteView bytes) override;
  Status Read(std::span<uint8_t> buffer, size_t& count) override;
  Status ReadLine(NarrowString& line) override;
  std::unique_ptr<FileBase> CreateCopy() const override { return std::make_unique<LowLevelFile>(path_); }

  Status SetLength(uint64_t length);
  Status Commit();

 private:
  Status WriteBytes(ByteView bytes);
  Status Flush();

  WideString path_;
  platform::File file_;
  FileMode mode_{};
  ByteVector pending_;  // has a capacity only while writes are buffered
  bool at_end_ = false;
};

}  // namespace torvi
