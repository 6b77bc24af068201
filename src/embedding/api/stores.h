// The user's bookmarks, saved pages, history and searches.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "embedding/api/types.h"
#include "embedding/api/xml_tree.h"

namespace torvi {

/// The two trees of folders and entries. Their changes last only once they are saved.
enum class ZupoHotlist { Bookmarks, SavedPages };
/// Names a node within its list; 0 is none.
using ZupoNodeId = int;

struct ZupoNode {
  WideString title{};
  // A folder has none of these three.
  WideString address{};
  WideString short_name{};  ///< For a saved page, the path of its file.
  WideString description{};
  bool is_folder = false;
  // Given by the engine.
  ZupoNodeId parent = 0;
  int64_t created = 0;  ///< Seconds since 1970.
};

ZupoNodeId ZupoHotlistGetRoot(ZupoHotlist list);
/// Every node, each folder before its children and the root first.
std::vector<ZupoNodeId> ZupoHotlistWalk(ZupoHotlist list);
std::optional<ZupoNode> ZupoHotlistGetNode(ZupoHotlist list, ZupoNodeId node);
std::vector<ZupoNodeId> ZupoHotlistGetChildren(ZupoHotlist list, ZupoNodeId folder);
/// "/" for the root, "a/b" further down, and empty for an entry.
WideString ZupoHotlistGetFolderPath(ZupoHotlist list, ZupoNodeId folder);
/// At any depth.
bool ZupoHotlistIsInFolder(ZupoHotlist list, ZupoNodeId node, ZupoNodeId folder);
// The first match of the walk, ignoring case.
ZupoNodeId ZupoHotlistFindByTitle(ZupoHotlist list, WideView title);
ZupoNodeId ZupoHotlistFindByUrl(ZupoHotlist list, WideView address);
/// At the end of `folder`, which is the root when 0. A node needs a title, and an entry an address as well.
ZupoNodeId ZupoHotlistAdd(ZupoHotlist list, ZupoNodeId folder, const ZupoNode& node);
/// An empty address or short name leaves the old one.
bool ZupoHotlistUpdate(ZupoHotlist list, ZupoNodeId node, const ZupoNode& texts);
bool ZupoHotlistMove(ZupoHotlist list, ZupoNodeId node, ZupoNodeId folder);
/// With all that is in it; a saved page with its files.
bool ZupoHotlistDelete(ZupoHotlist list, ZupoNodeId node);
bool ZupoHotlistSave(ZupoHotlist list);
bool ZupoBookmarksFileExists();
bool ZupoSavedPagesDeleteAll();

struct ZupoHistoryEntry {
  WideString address;
  WideString title;
  int64_t last_visit = 0;  ///< Seconds since 1970.
  int64_t interval = 0;    ///< Estimated seconds between visits; -1 after only one.
};

int ZupoHistoryGetCount();
std::optional<ZupoHistoryEntry> ZupoHistoryGetItem(int index);
bool ZupoHistoryClear();
/// Every entry that matches a typed text.
std::vector<ZupoHistoryEntry> ZupoHistoryGetCompletions(WideView text);
/// The first ten of those.
std::vector<ZupoHistoryEntry> ZupoHistorySearch(WideView text);

/// Null when the text is not well-formed XML. A tree constructed directly starts without a document.
std::unique_ptr<ZupoXmlTree> ZupoXmlTreeCreate(WideView xml);
/// Reads the text into the tree in place of its document; on failure the tree is left without one.
Status ZupoXmlTreeReload(ZupoXmlTree& tree, WideView xml);

// The search history is a tree that the caller keeps: a "searchhistory" element that holds a "search" for each
// search, newest first, whose "keywords" element has the text.
/// The remembered searches that start with `text`, ignoring case, newest first. The walk starts at the tree's cursor
/// and leaves it where it ended, so that asking again finds nothing until the tree is read anew.
std::vector<WideString> ZupoSearchHistoryMatch(ZupoXmlTree& history, WideView text);
/// Puts the search first, and gives the whole history as text to be stored; none when it cannot be written.
std::optional<WideString> ZupoSearchHistoryAdd(ZupoXmlTree& history, WideView keywords);

}  // namespace torvi
