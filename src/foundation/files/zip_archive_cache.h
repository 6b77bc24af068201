#pragma once

#include <map>
#include <optional>

#include "foundation/files/zip_archive.h"
#include "foundation/messages/timer.h"
#include "foundation/singleton.h"

namespace torvi {

/// A path that runs through an archive.
struct ArchivePath {
  WideView archive;
  WideView member;
};

/// Nothing for an ordinary path, which includes one through a real folder named like an archive.
std::optional<ArchivePath> SplitArchivePath(WideView path);

/// An archive member, decompressed whole, as a file that can only be read.
class ZipFile final : public MemoryFile {
 public:
  using MemoryFile::MemoryFile;
  static Status Create(ArchivePath path, std::unique_ptr<FileBase>& file);

  bool IsWritable() const override { return false; }
  Status Write(ByteView) override { return STATUS_ERROR; }
  /// As from a file on disk, without its CR, LF or CR LF; a line longer than a block comes in pieces.
  Status ReadLine(NarrowString& line) override;
  std::unique_ptr<FileBase> CreateCopy() const override { return std::make_unique<ZipFile>(AsText(Content())); }
};

/// Keeps each archive open for a minute after its last use, because its members are asked for one by one. An archive
/// whose file has changed since it was opened is opened again.
class ZipArchiveCache : public Singleton<ZipArchiveCache> {
 public:
  Status ReadMember(ArchivePath path, ByteVector& content);
  size_t OpenArchiveCount() const { return archives_.size(); }

 private:
  struct OpenArchive {
    ZipArchive archive;
    std::optional<Timer> close_timer;
    /// The file's length and time when it was opened.
    uint64_t length = 0;
    int64_t modified_ns = 0;
  };
  static Status Open(WideView path, OpenArchive& open);

  std::map<WideString, OpenArchive> archives_;
};

}  // namespace torvi
