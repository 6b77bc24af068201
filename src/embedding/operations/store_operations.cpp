/*
 * Gives the user interface its bookmarks, saved pages, visited pages, and search history. Each
 * operation runs a small piece of work in the engine and waits for the result. Work on a hotlist
 * or on the history first passes through a helper that finds the store and raises an error if
 * there is none, so the work itself can count on having one. Results leave as ids, strings and
 * plain structures. The XML trees of the search history belong to the caller, who passes them in
 * again for each operation.
 */
#include <ranges>

#include "browsing/stores/global_history.h"
#include "browsing/stores/hotlist_manager.h"
#include "embedding/api/stores.h"
#include "embedding/core/zupo_instance.h"
#include "embedding/services/search_history.h"
#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

// Limits ZupoHistorySearch only; ZupoHistoryGetCompletions returns all candidates.
constexpr size_t kMaxSearchResults = 10;

/// Runs `work` on a list that has been read from its file.
template <class Function>
auto CallHotlist(Awaited operation, ZupoHotlist list, Function work) {
  return CallEngine(operation, [&] {
    // Any value other than Bookmarks means the saved pages. The cast gives both branches the base
    // type, since pointers to two different managers have no common type of their own.
    HotlistManager* const manager = list == ZupoHotlist::Bookmarks
                                        ? static_cast<HotlistManager*>(BookmarkHotlist::TryGet())
                                        : SavedPagesManager::TryGet();
    // Has to raise when there is no manager, because the next line dereferences the pointer. A
    // list that fails to load stops here as well, and `work` isn't run.
    RaiseIfError(manager ? manager->EnsureLoaded() : STATUS_NOT_FOUND);
    return work(*manager);
  });
}

template <class Function>
auto CallHistory(Awaited operation, Function work) {
  return CallEngine(operation, [&] {
    // Raises before Get is called, so `work` runs only when a history exists.
    if (!GlobalHistory::TryGet()) RaiseError(STATUS_NOT_FOUND);
    return work(GlobalHistory::Get());
  });
}

// The values are matched to fields by position, so their order must follow HotlistEntry. Parent
// and creation time are left out, which means that a node passed to ZupoHotlistAdd or
// ZupoHotlistUpdate can't set them.
HotlistEntry ToEngine(const ZupoNode& node) {
  return {node.is_folder, node.title, node.address, node.short_name, node.description};
}

// Returns nullopt for an id with no entry. The parent comes from the manager, as the entry itself
// doesn't supply it, and the values again follow the order of the fields.
std::optional<ZupoNode> ReadNode(const HotlistManager& manager, ZupoNodeId id) {
  const std::optional<HotlistEntry> entry = manager.GetEntry(id);
  if (!entry) return std::nullopt;
  return ZupoNode{entry->name,        entry->url,       entry->short_name,
                  entry->description, entry->is_folder, manager.GetParentId(id),
                  entry->created};
}

ZupoHistoryEntry ToApi(const VisitedPage& page) { return {page.address, page.title, page.last_visit, page.interval}; }

// Keeps the first `limit` pages: of 25 with a limit of 10 it returns 10, of 4 it returns all 4.
// The min is needed because take counts in a signed type, in which SIZE_MAX would turn negative.
std::vector<ZupoHistoryEntry> ToApi(const std::vector<VisitedPage>& pages, size_t limit) {
  std::vector<ZupoHistoryEntry> entries;
  for (const VisitedPage& page : pages | std::views::take(std::min(limit, pages.size())))
    entries.push_back(ToApi(page));
  return entries;
}

}  // namespace

ZupoNodeId ZupoHotlistGetRoot(ZupoHotlist list) {
  return CallHotlist(Awaited::HotlistGetRoot, list, [](HotlistManager& manager) { return manager.GetRootId(); });
}

std::vector<ZupoNodeId> ZupoHotlistWalk(ZupoHotlist list) {
  return CallHotlist(Awaited::HotlistWalk, list, [](HotlistManager& manager) { return manager.Walk(); });
}

std::optional<ZupoNode> ZupoHotlistGetNode(ZupoHotlist list, ZupoNodeId node) {
  return CallHotlist(Awaited::HotlistGetNode, list, [&](HotlistManager& manager) { return ReadNode(manager, node); });
}

std::vector<ZupoNodeId> ZupoHotlistGetChildren(ZupoHotlist list, ZupoNodeId folder) {
  return CallHotlist(Awaited::HotlistGetChildren, list,
                     [&](HotlistManager& manager) { return manager.GetChildren(folder); });
}

WideString ZupoHotlistGetFolderPath(ZupoHotlist list, ZupoNodeId folder) {
  return CallHotlist(Awaited::HotlistGetFolderPath, list,
                     [&](HotlistManager& manager) { return manager.GetFolderPath(folder); });
}

bool ZupoHotlistIsInFolder(ZupoHotlist list, ZupoNodeId node, ZupoNodeId folder) {
  return CallHotlist(Awaited::HotlistIsInFolder, list,
                     [&](HotlistManager& manager) { return manager.IsAncestor(node, folder); });
}

ZupoNodeId ZupoHotlistFindByTitle(ZupoHotlist list, WideView title) {
  return CallHotlist(Awaited::HotlistFindByTitle, list,
                     [&](HotlistManager& manager) { return manager.FindByText(title, HotlistManager::Match::Name); });
}

ZupoNodeId ZupoHotlistFindByUrl(ZupoHotlist list, WideView address) {
  return CallHotlist(Awaited::HotlistFindByUrl, list,
                     [&](HotlistManager& manager) { return manager.FindByText(address, HotlistManager::Match::Url); });
}

// Returns 0 for a node with no title, whether folder or page, before the engine is asked.
ZupoNodeId ZupoHotlistAdd(ZupoHotlist list, ZupoNodeId folder, const ZupoNode& node) {
  // The engine reads untitled folders from a file, but the user makes none.
  if (node.title.empty()) return 0;
  return CallHotlist(Awaited::HotlistAdd, list,
                     [&](HotlistManager& manager) { return manager.AddEntry(folder, ToEngine(node)); });
}

bool ZupoHotlistUpdate(ZupoHotlist list, ZupoNodeId node, const ZupoNode& texts) {
  return CallHotlist(Awaited::HotlistUpdate, list,
                     [&](HotlistManager& manager) { return manager.EditEntry(node, ToEngine(texts)); });
}

// The result tells only whether the move worked. After moving a saved page, the caller must look
// it up again, as its old id no longer serves.
bool ZupoHotlistMove(ZupoHotlist list, ZupoNodeId node, ZupoNodeId folder) {
  // A saved page is made again in its new folder, with a new id and time.
  return CallHotlist(Awaited::HotlistMove, list, [&](HotlistManager& manager) {
    // RelocateEntry belongs to SavedPagesManager and not to the base type, so the manager is
    // fetched again. CallHotlist has already made sure that it exists and is loaded.
    return list == ZupoHotlist::SavedPages ? SavedPagesManager::Get().RelocateEntry(node, folder)
                                           : manager.MoveEntry(node, folder);
  });
}

// Saved pages are deleted through their own manager's method, and the plain DeleteEntry serves
// bookmarks.
bool ZupoHotlistDelete(ZupoHotlist list, ZupoNodeId node) {
  return CallHotlist(Awaited::HotlistDelete, list, [&](HotlistManager& manager) {
    return list == ZupoHotlist::SavedPages ? SavedPagesManager::Get().DeleteSavedPage(node) : manager.DeleteEntry(node);
  });
}

bool ZupoHotlistSave(ZupoHotlist list) {
  return CallHotlist(Awaited::HotlistSave, list, [](HotlistManager& manager) { return IsOk(manager.Save()); });
}

int ZupoHistoryGetCount() {
  return CallHistory(Awaited::HistoryGetCount, [](GlobalHistory& history) { return history.GetVisitedCount(); });
}

// An index with no entry gives nullopt.
std::optional<ZupoHistoryEntry> ZupoHistoryGetItem(int index) {
  return CallHistory(Awaited::HistoryGetItem, [&](GlobalHistory& history) {
    const std::optional<VisitedPage> page = history.GetVisitedEntry(index);
    return page ? std::optional(ToApi(*page)) : std::nullopt;
  });
}

// The history is cleared before it is saved, so false means that the save failed while the list in
// memory is already empty.
bool ZupoHistoryClear() {
  return CallHistory(Awaited::HistoryClear, [](GlobalHistory& history) {
    history.Clear();
    return IsOk(history.Save());
  });
}

// Draws on the same candidates as ZupoHistorySearch; SIZE_MAX stands for no limit.
std::vector<ZupoHistoryEntry> ZupoHistoryGetCompletions(WideView text) {
  return CallHistory(Awaited::HistoryGetCompletions,
                     [&](GlobalHistory& history) { return ToApi(history.CollectCandidates(text), SIZE_MAX); });
}

std::vector<ZupoHistoryEntry> ZupoHistorySearch(WideView text) {
  return CallHistory(Awaited::HistorySearch,
                     [&](GlobalHistory& history) { return ToApi(history.CollectCandidates(text), kMaxSearchResults); });
}

// As CallHotlist loads the list first, a failed load raises before the file is asked about.
bool ZupoBookmarksFileExists() {
  return CallHotlist(Awaited::BookmarksFileExists, ZupoHotlist::Bookmarks,
                     [](HotlistManager& manager) { return manager.FileExists(); });
}

bool ZupoSavedPagesDeleteAll() {
  return CallHotlist(Awaited::SavedPagesDeleteAll, ZupoHotlist::SavedPages,
                     [](HotlistManager&) { return SavedPagesManager::Get().DeleteAllSavedPages(); });
}

// The tree is made by the caller's side and filled in the engine. Text that can't be parsed gives
// null, and the tree is freed on return.
std::unique_ptr<ZupoXmlTree> ZupoXmlTreeCreate(WideView xml) {
  auto tree = std::make_unique<ZupoXmlTree>();
  const bool parsed = CallEngine(Awaited::XmlTreeCreate, [&] { return IsOk(tree->ParseText(xml)); });
  // The explicit move is needed, because a conditional expression doesn't move a local variable by
  // itself.
  return parsed ? std::move(tree) : nullptr;
}

// Parses into the tree that the caller already holds. It passes STATUS_ERROR to CallEngine as the
// fallback result, which no other call here does.
Status ZupoXmlTreeReload(ZupoXmlTree& tree, WideView xml) {
  return CallEngine(
      Awaited::XmlTreeReload, [&] { return tree.ParseText(xml); }, STATUS_ERROR);
}

std::vector<WideString> ZupoSearchHistoryMatch(ZupoXmlTree& history, WideView text) {
  return CallEngine(Awaited::SearchHistoryMatch, [&] { return MatchSearchHistory(history, text); });
}

// Returns the text that AddToSearchHistory filled in, or nullopt if adding failed, whatever the
// text holds by then.
std::optional<WideString> ZupoSearchHistoryAdd(ZupoXmlTree& history, WideView keywords) {
  return CallEngine(Awaited::SearchHistoryAdd, [&] {
    WideString text;
    return IsOk(AddToSearchHistory(history, keywords, text)) ? std::optional(std::move(text)) : std::nullopt;
  });
}

}  // namespace torvi
