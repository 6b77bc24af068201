#pragma once

#include "embedding/api/stores.h"

namespace torvi {

/// Copies the favourites of the device's own browser into the bookmarks, under one folder: those that the registry
/// lists, and the ".url" files of the favourites folder with its subfolders. Running it again updates what an earlier
/// run brought in.
class FavoritesImporter {
 public:
  static constexpr std::string_view kRegistryKey = "\\Software\\Microsoft\\Internet Explorer\\Main\\FavoritesEntries";
  static constexpr WideView kFavoritesFolder = u"\\Windows\\Favorites";
  static constexpr WideView kTargetFolderName = u"IE Favorites";

  /// The registry's entries are always taken, the folder's only when `importing`. Writes the bookmarks and gives the
  /// folder that holds "IE Favorites".
  ZupoNodeId Run(bool importing);

  /// The address that a ".url" file names, empty when it names none.
  static WideString ReadUrlFile(const std::string& host_path);

 private:
  void ImportRegistry();
  void ImportFolder(const std::string& host_path, int depth);
  /// Updates the entry of that title, wherever it is in the bookmarks, or adds one to the target folder. Gives its id.
  ZupoNodeId Add(WideView title, WideView address, bool is_folder);

  ZupoNodeId target_ = 0;
};

}  // namespace torvi
