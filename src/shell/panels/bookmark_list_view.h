#pragma once

#include <optional>

#include "embedding/api/stores.h"
#include "platform/controls/list_view.h"

namespace torvi {

/// The row that leads back to the folder above.
inline constexpr WideView kUpRowText = u"..";

/// Shows one folder of the bookmarks or of the saved pages at a time in a list, with a row that leads back up. Folders
/// come first, then the entries, each group in the order of their titles.
class BookmarkListView {
 public:
  /// What the top level lists.
  enum class Top {
    RootChildren,  ///< What the root holds.
    RootOnly,      ///< The root itself, as one folder.
  };
  /// A row's entry.
  struct Entry {
    ZupoNodeId id = 0;
    ZupoNode node;
  };
  /// What activating a row did.
  enum class Activation { Nothing, EnteredFolder, ChoseEntry };

  BookmarkListView(platform::ListView& list, ZupoHotlist hotlist, Top top = Top::RootChildren);

  ZupoHotlist Hotlist() const { return hotlist_; }
  /// 0 at the top level.
  ZupoNodeId CurrentFolder() const { return folder_; }
  /// Lists what a folder holds; 0 is the top level.
  void Fill(ZupoNodeId folder, bool select_first = true);
  /// Reads the current folder again.
  void Refresh(bool keep_selection = true);
  /// The selected entry or folder; none for the row that leads up.
  std::optional<Entry> GetSelectedNode() const;
  /// Enters the folder of a row, or gives its entry.
  Activation Activate(size_t row, Entry& chosen);

 private:
  bool IsUpRow(size_t row) const { return has_up_row_ && row == 0; }
  /// The folder whose children the top level shows.
  ZupoNodeId TopFolder() const;
  std::vector<Entry> ReadChildren(ZupoNodeId folder);
  platform::ListItem RowFor(const Entry& entry) const;

  platform::ListView& list_;
  ZupoHotlist hotlist_;
  Top top_;
  ZupoNodeId folder_ = 0;
  bool has_up_row_ = false;
};

/// The order of a list's rows: folders first, then by title in code units, and those without a title last.
bool ListsBefore(const ZupoNode& a, const ZupoNode& b);

}  // namespace torvi
