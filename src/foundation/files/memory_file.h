#pragma once

#include "foundation/files/file_base.h"

namespace torvi {

/// A file held in memory.
class MemoryFile : public FileBase {
 public:
  MemoryFile() = default;
  explicit MemoryFile(ByteVector content) : content_(std::move(content)) {}
  explicit MemoryFile(std::string_view content) : content_(content.begin(), content.end()) {}

  ByteView Content() const { return content_; }

  FileKind Kind() const override { return FileKind::Memory; }
  using FileBase::Exists;
  Status Exists(bool& found) const override {
    found = true;
    return STATUS_OK;
  }
  bool IsWritable() const override { return true; }
  Status Open(FileMode mode) override;
  bool IsOpen() const override { return open_; }
  Status Close() override;
  bool AtEnd() const override { return position_ == content_.size(); }
  uint64_t GetPosition() const override { return position_; }
  /// Past the end, the file grows by zeros. From `SeekOrigin::End` the offset counts backwards, whatever its sign.
  Status SetPosition(int64_t offset, SeekOrigin origin = SeekOrigin::Start) override;
  uint64_t GetLength() const override { return content_.size(); }
  Status Write(ByteView bytes) override;
  /// Unlike a file on disk, fails when there is nothing left to read.
  Status Read(std::span<uint8_t> buffer, size_t& count) override;
  /// Unlike a file on disk, keeps the line's CR and LF; at the end the line is empty.
  Status ReadLine(NarrowString& line) override;
  std::unique_ptr<FileBase> CreateCopy() const override { return std::make_unique<MemoryFile>(content_); }

 private:
  ByteVector content_;
  size_t position_ = 0;
  bool open_ = false;
};

}  // namespace torvi
