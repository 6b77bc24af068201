#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// What one folder or item of a hotlist says. A folder has only a name.
struct HotlistEntry {
  bool is_folder = false;
  WideString name{};
  WideString url{};
  WideString short_name{};  ///< For a saved page, the path of its file.
  WideString description{};
  int64_t created = 0;
};

/// A tree of folders and items in a text file. Nodes are named by id; 0 is none.
class HotlistManager {
 public:
  enum class Match { Name, Url };

  Status EnsureLoaded();
  Status Save();
  bool FileExists() const;

  int GetRootId() const;
  int GetParentId(int id) const;
  std::optional<HotlistEntry> GetEntry(int id) const;
  std::vector<int> GetChildren(int folder_id) const;
  /// Every id in pre-order, the root first.
  std::vector<int> Walk() const;
  int FindByText(WideView text, Match match) const;
  WideString GetFolderPath(int folder_id) const;
  /// Whether `other_id` lies above `id`.
  bool IsAncestor(int id, int other_id) const;

  /// A parent of 0 is the root.
  int AddEntry(int parent_id, const HotlistEntry& entry);
  bool EditEntry(int id, const HotlistEntry& entry);
  bool DeleteEntry(int id);
  /// With all that is in it.
  bool MoveEntry(int id, int folder_id);
};

/// The bookmarks.
class BookmarkManager final : public HotlistManager, public Singleton<BookmarkManager> {};

/// The pages that the user has saved to the device.
class SavedPagesManager final : public HotlistManager, public Singleton<SavedPagesManager> {
 public:
  /// Also deletes the files; an entry whose files cannot be deleted stays.
  bool DeleteSavedPage(int id);
  bool DeleteAllSavedPages();
};

}  // namespace torvi
