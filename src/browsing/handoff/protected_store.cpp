// The device's store of protected content, on its file system: a stored file carries its type in a header line in
// front of its data. A destination that is not a full path lies in the download folder.

#include <algorithm>
#include <array>

#include "browsing/handoff/content_handoff.h"
#include "browsing/handoff/content_handoff_parts.h"
#include "foundation/files/file_object.h"
#include "foundation/files/folder_manager.h"
#include "platform/services/programs.h"

namespace torvi {
namespace {

constexpr size_t kCopyBlock = 2048;

/// A full device path as it is; anything else by its last segment, in the download folder.
WideString StorePath(WideView destination) {
  if (destination.starts_with(u'\\') || destination.starts_with(u'/')) return WideString(destination);
  return ResolvePath(HandoffBaseName(destination), Folder::Download);
}

/// Writes "Content-Type: <type>", an empty line and the source's data into a fresh file beside `stored`, which that
/// file then replaces: a failure leaves whatever was stored before.
Status WriteStored(FileObject& source, FileObject& stored, std::string_view content_type) {
  FileObject fresh;
  RETURN_IF_ERROR(stored.CreateTempSibling(u"NEW", fresh));
  const Status written = [&] {
    RETURN_IF_ERROR(source.Open(FILE_READ));
    RETURN_IF_ERROR(fresh.Open(FILE_WRITE));
    const NarrowString header = "Content-Type: " + NarrowString(content_type) + "\r\n\r\n";
    RETURN_IF_ERROR(fresh.Write(AsBytes(header)));
    std::array<uint8_t, kCopyBlock> block;
    for (size_t count = 0; !source.AtEnd();) {
      RETURN_IF_ERROR(source.Read(block, count));
      if (count == 0) break;
      RETURN_IF_ERROR(fresh.Write({block.data(), count}));
    }
    return fresh.CommitAndClose();
  }();
  IgnoreStatus(source.Close());
  const Status result = IsOk(written) ? stored.ReplaceWith(fresh) : written;
  if (IsError(result)) {
    IgnoreStatus(fresh.Close());
    IgnoreStatus(fresh.Delete());
  }
  return result;
}

}  // namespace

Status StoreDrmContent(WideView path, WideView destination, std::string_view content_type, bool open) {
  // The type becomes a header line: a line break in it would add lines of the sender's choosing.
  const bool is_one_line = std::none_of(content_type.begin(), content_type.end(),
                                        [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
  if (path.empty() || destination.empty() || content_type.empty() || !is_one_line) return STATUS_BAD_ARGUMENT;
  FileObject source(path);
  const WideString stored_path = StorePath(destination);
  FileObject stored(stored_path);
  if (!source.Exists() || !stored.HasPath()) return STATUS_ERROR;
  IgnoreStatus(FileObject(stored.GetFolderPart()).MakeFolder());
  if (IsError(WriteStored(source, stored, content_type))) return STATUS_ERROR;
  // Opened when asked, or when the DRM agent stored it and left it to the browser to open.
  const DrmEntry* entry = DrmEntryList::FindByPath(stored_path);
  if (open || (entry && !entry->open)) IgnoreStatus(platform::OpenDocument(ToUtf8(stored_path)));
  return STATUS_OK;
}

}  // namespace torvi
