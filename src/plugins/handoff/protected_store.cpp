// The device's store of protected content, on its file system: a stored file carries its type in a header line in
// front of its data, and lies where the caller asked.

#include <algorithm>
#include <array>

#include "foundation/files/file_object.h"
#include "foundation/files/folder_manager.h"
#include "platform/services/programs.h"
#include "plugins/content_handoff.h"
#include "plugins/handoff/content_handoff_parts.h"

namespace torvi {
namespace {

constexpr size_t kCopyBlock = 2048;

/// Writes "Content-Type: <type>" and an empty line in front of the file's data, through a fresh file in the
/// temporary folder; the file is replaced only when that one was written whole.
Status PrefixTypeHeader(FileObject& file, std::string_view content_type) {
  FileObject anchor;
  RETURN_IF_ERROR(anchor.Construct(u"NEW", Folder::Temp));
  FileObject prefixed;
  RETURN_IF_ERROR(anchor.CreateTempSibling(u"NEW", prefixed));
  const Status written = [&] {
    RETURN_IF_ERROR(file.Open(FILE_READ));
    RETURN_IF_ERROR(prefixed.Open(FILE_WRITE));
    const NarrowString header = "Content-Type: " + NarrowString(content_type) + "\r\n\r\n";
    RETURN_IF_ERROR(prefixed.Write(AsBytes(header)));
    std::array<uint8_t, kCopyBlock> block;
    for (size_t count = 0; !file.AtEnd();) {
      RETURN_IF_ERROR(file.Read(block, count));
      if (count == 0) break;
      RETURN_IF_ERROR(prefixed.Write({block.data(), count}));
    }
    IgnoreStatus(file.Close());
    return prefixed.CommitAndClose();
  }();
  IgnoreStatus(file.Close());
  if (IsError(written)) {
    IgnoreStatus(prefixed.Close());
    IgnoreStatus(prefixed.Delete());
    return written;
  }
  const Status replaced = file.ReplaceWith(prefixed);
  if (IsError(replaced)) IgnoreStatus(prefixed.Delete());
  return replaced;
}

}  // namespace

Status StoreProtectedContent(WideView path, WideView destination, std::string_view content_type, bool open) {
  // The type becomes a header line: a line break in it would add lines of the sender's choosing.
  const bool is_one_line = std::none_of(content_type.begin(), content_type.end(),
                                        [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
  if (path.empty() || destination.empty() || content_type.empty() || !is_one_line) return STATUS_BAD_ARGUMENT;
  FileObject source(path);
  FileObject stored(destination);
  if (!source.Exists() || !stored.HasPath()) return STATUS_ERROR;
  if (IsError(PrefixTypeHeader(source, content_type))) return STATUS_ERROR;
  if (IsError(stored.ReplaceWith(source))) return STATUS_ERROR;
  // Opened when asked, or when the DRM agent stored it and left it to the browser to open.
  const DrmEntry* entry = DrmEntryList::FindByPath(destination);
  if (open || (entry && !entry->open)) IgnoreStatus(platform::OpenDocument(ToUtf8(destination)));
  return STATUS_OK;
}

}  // namespace torvi
