#pragma once

#include <cstdint>
#include <memory>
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

enum class HotlistKind { Folder = 0, Item = 1 };

struct HotlistNode;

/// A tree of folders and items in a text file of the data folder. Nodes are named by id; 0 is none. Ids come from one
/// counter for every tree of the process, so no id names entries of two lists, and a load gives every node a new one.
class HotlistManager {
 public:
  enum class Match { Name, Url };
  /// Folders nest no deeper; those below in a file lend their entries to the deepest.
  static constexpr int kMaxFolderDepth = 64;

  explicit HotlistManager(WideView file_name);
  HotlistManager(const HotlistManager&) = delete;
  HotlistManager& operator=(const HotlistManager&) = delete;
  virtual ~HotlistManager();

  /// Reads the file unless that has been done. A missing file gives an empty tree; a file that exists but cannot be
  /// read leaves the tree unloaded, and then it is never saved over.
  Status EnsureLoaded();
  bool IsLoaded() const { return loaded_; }
  /// Rewrites the file whole, through a temporary file that takes its place.
  Status Save();
  bool FileExists() const;
  /// Also true when there was no file.
  bool DeleteFile();
  /// The file's name, without its folder.
  const WideString& GetFileName() const { return file_name_; }

  /// 0 until the tree has been loaded.
  int GetRootId() const;
  /// 0 for the root and for an id of no entry.
  int GetParentId(int id) const;
  std::optional<HotlistKind> GetKind(int id) const;
  std::optional<HotlistEntry> GetEntry(int id) const;
  std::vector<int> GetChildren(int folder_id) const;
  /// Every id in pre-order, the root first.
  std::vector<int> Walk() const;
  /// One step of a walk in pre-order: the root first, 0 after the last, and then the root again. A change to the tree
  /// starts the walk again.
  int NextEntry();
  /// The first entry in pre-order whose name (or, for an item in `Url` mode, address) equals `text` ignoring case.
  int FindByText(WideView text, Match match) const;
  /// "/" for the root, the names of the folders from the top joined by "/" for another folder; empty for an item.
  WideString GetFolderPath(int folder_id) const;
  /// Whether `other_id` lies above `id`.
  bool IsAncestor(int id, int other_id) const;

  /// A parent of 0 is the root. An item needs a name and an address, and a folder a place above the deepest. The new
  /// id, or 0.
  int AddEntry(int parent_id, const HotlistEntry& entry);
  /// An empty address or short name keeps the stored one.
  bool EditEntry(int id, const HotlistEntry& entry);
  /// With all that is in it; never the root.
  bool DeleteEntry(int id);
  /// With all that is in it, to the end of the folder. A folder is never moved into its own subtree.
  bool MoveEntry(int id, int folder_id);

 protected:
  HotlistNode* Find(int id) const;
  /// Takes the node out of its parent and deletes it with its subtree.
  bool Remove(HotlistNode& node);
  /// A new id, with the node made now.
  int AddNode(HotlistNode& parent, const HotlistEntry& entry);
  /// Whether `node` may go into `folder` without a cycle or too deep a tree.
  bool CanMoveInto(const HotlistNode& node, const HotlistNode& folder) const;
  void TreeChanged() { cursor_.clear(); }

 private:
  Status Load();
  Status ReadFile(class FileObject& file);
  WideString FilePath() const;

  WideString file_name_;
  std::unique_ptr<HotlistNode> root_;
  /// The walk of NextEntry: the folders entered and the index of the next child of each.
  std::vector<std::pair<HotlistNode*, size_t>> cursor_;
  bool cursor_at_end_ = false;
  bool loaded_ = false;
};

/// The bookmarks, in "torvi6.adr".
class BookmarkHotlist final : public HotlistManager, public Singleton<BookmarkHotlist> {
 public:
  BookmarkHotlist();
};

/// The pages that the user has saved to the device, in "torvi.svp". An item's short name is its saved file's path.
class SavedPagesManager final : public HotlistManager, public Singleton<SavedPagesManager> {
 public:
  SavedPagesManager();

  bool IsSavedPageItem(int id) const { return GetKind(id) == HotlistKind::Item; }
  /// Also deletes the file and its folder of resources; an entry whose files cannot be deleted stays. A folder is
  /// deleted with what it holds, unless one of its pages stays.
  bool DeleteSavedPage(int id);
  /// False when a page had to stay.
  bool DeleteAllSavedPages();
  /// Makes the entry again in the folder, with a new id and time, its folder's contents with it; the files stay.
  bool RelocateEntry(int id, int folder_id);

 private:
  /// False when a file stays, and so must its entry.
  bool DeleteSavedFiles(const HotlistNode& item);
};

/// The folder of resources that was saved with the page at `path`: "page.html" gives "page_files\".
WideString SavedPageResourceFolder(WideView path);

}  // namespace torvi
