#pragma once

#include <memory>
#include <vector>

#include "foundation/files/file_object.h"
#include "foundation/files/memory_file.h"

namespace torvi {

/// Whether the file begins as a ZIP archive does. A closed file is opened for the test and closed again.
bool IsZipFile(FileBase& file);

/// Reads stored and deflated members of a ZIP archive (PKWARE APPNOTE). In names, case and the kind of slash are
/// ignored.
class ZipArchive {
 public:
  Status Open(WideView path);
  void Close();

  std::vector<WideString> MemberNames() const;
  /// `STATUS_NOT_FOUND` without such a member; an error too unless its length and checksum are as declared.
  Status ReadMember(WideView name, ByteVector& content);
  /// A closed file with the member's bytes; null when it is missing or damaged.
  std::unique_ptr<MemoryFile> OpenMember(WideView name);

 private:
  struct Entry {
    WideString name;
    uint16_t method;
    uint32_t crc;
    uint32_t compressed_size;
    uint32_t size;
    uint32_t header_offset;
  };

  Status ReadDirectory();
  Status ParseDirectory(ByteView directory, size_t entry_count);
  Status ReadAt(uint64_t offset, size_t size, ByteVector& bytes);
  Status Extract(const Entry& entry, ByteVector& content);
  const Entry* FindMember(WideView name) const;

  FileObject file_;
  std::vector<Entry> entries_;  // by name
};

}  // namespace torvi
