#pragma once

#include <cstdint>
#include <vector>

#include "foundation/files/folder_manager.h"
#include "foundation/status.h"

namespace torvi {

/// A file or folder found in a folder.
struct FolderEntry {
  WideString name;
  WideString full_path;
  uint64_t length = 0;
  uint32_t last_modified = 0;  // seconds since 1970
  bool is_folder = false;
};

/// The entries of `path` in `folder` that match `pattern` ("*" and "?", case ignored), by name and without "." and
/// "..". A folder that cannot be read has none.
std::vector<FolderEntry> ListFolder(Folder folder, WideView pattern = u"*", WideView path = {});

}  // namespace torvi
