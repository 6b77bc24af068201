/*
 * Turns one folder of a hotlist into list rows and turns row numbers back into store entries. Fill
 * reads the folder through ReadChildren, sorts it and hands the rows to the list; each row carries
 * its node id in data, and GetSelectedNode and Activate look that id up in the store again, so a
 * row whose node has gone yields nothing. Folder id 0 stands for the top level throughout, and
 * has_up_row_ must match the rows last set, because it decides what row 0 means.
 */
#include "shell/panels/bookmark_list_view.h"

#include <algorithm>

#include "platform/files/device.h"
#include "platform/files/file_system.h"
#include "platform/windows/theme.h"
#include "shell/files/page_icons.h"
#include "shell/framework/localized_string.h"
#include "shell/framework/skin_image_set.h"
#include "shell/framework/skinned_rows.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

// An empty path counts as missing, so a top-level saved page without a short_name is dropped too.
bool FileExists(WideView path) {
  return !path.empty() && platform::StatHostPath(platform::ToHostPath(ToUtf8(path))).has_value();
}

}  // namespace

bool ListsBefore(const ZupoNode& a, const ZupoNode& b) {
  if (a.is_folder != b.is_folder) return a.is_folder;
  if (a.title.empty() != b.title.empty()) return b.title.empty();
  return a.title < b.title;
}

BookmarkListView::BookmarkListView(platform::ListView& list, ZupoHotlist hotlist, Top top)
    : list_(list), hotlist_(hotlist), top_(top) {
  SkinRows(list_, RowForm::List);
}

ZupoNodeId BookmarkListView::TopFolder() const { return ZupoHotlistGetRoot(hotlist_); }

std::vector<BookmarkListView::Entry> BookmarkListView::ReadChildren(ZupoNodeId folder) {
  std::vector<Entry> entries;
  if (folder == 0 && top_ == Top::RootOnly) {
    const ZupoNodeId root = TopFolder();
    ZupoNode node{.title = GetLocalizedString(hotlist_ == ZupoHotlist::Bookmarks ? kTextBookmarks : kTextSavedPages),
                  .is_folder = true};
    if (root) entries.push_back({root, std::move(node)});
    return entries;
  }
  // Id 0 is not a node of the store, so the children are asked of the root instead.
  const bool is_top = folder == 0;
  bool dropped = false;
  for (const ZupoNodeId id : ZupoHotlistGetChildren(hotlist_, is_top ? TopFolder() : folder)) {
    std::optional<ZupoNode> node = ZupoHotlistGetNode(hotlist_, id);
    if (!node) continue;
    // A saved page whose file has gone outside the browser is forgotten.
    if (is_top && hotlist_ == ZupoHotlist::SavedPages && !node->is_folder && !FileExists(node->short_name)) {
      dropped |= ZupoHotlistDelete(hotlist_, id);
      continue;
    }
    entries.push_back({id, std::move(*node)});
  }
  // One save after the loop covers all the deletions, and an unchanged list is not written.
  if (dropped) ZupoHotlistSave(hotlist_);
  std::ranges::stable_sort(entries, ListsBefore, &Entry::node);
  return entries;
}

platform::ListItem BookmarkListView::RowFor(const Entry& entry) const {
  const int side = platform::theme::IconSize();
  platform::Picture icon;
  if (entry.node.is_folder) {
    icon = LoadSkinBitmap("FolderSub Enable");
  } else {
    icon = LoadPageIconFramed(entry.node.address, {side, side});
    if (!icon) icon = LoadSkinBitmap("DefaultFavSub Enable");
  }
  return {.text = entry.node.title, .detail = entry.node.address, .icon = icon, .data = entry.id};
}

void BookmarkListView::Fill(ZupoNodeId folder, bool select_first) {
  folder_ = folder;
  std::vector<platform::ListItem> rows;
  has_up_row_ = folder != 0;
  if (has_up_row_) rows.push_back({.text = WideString(kUpRowText), .icon = LoadSkinBitmap("FolderSub Enable")});
  for (const Entry& entry : ReadChildren(folder)) rows.push_back(RowFor(entry));
  list_.SetItems(std::move(rows));
  list_.ScrollTo(0);
  // Below the top level this is the row that leads up, which GetSelectedNode reports as no entry.
  if (select_first && !list_.Items().empty()) list_.Select(0);
}

void BookmarkListView::Refresh(bool keep_selection) {
  const std::optional<size_t> selection = list_.Selection();
  // Taken before Fill, which scrolls back to the top.
  const int scroll = list_.ScrollOffset();
  Fill(folder_, false);
  list_.ScrollTo(scroll);
  // The selection is kept by row number, not by id, so after a deletion the following row is
  // chosen. With rows 0 to 4 and row 4 deleted, min(4, 3) picks the new last row.
  if (keep_selection && selection) list_.Select(std::min(*selection, list_.Items().size() - 1));
}

std::optional<BookmarkListView::Entry> BookmarkListView::GetSelectedNode() const {
  const std::optional<size_t> row = list_.Selection();
  if (!row || IsUpRow(*row)) return std::nullopt;
  const auto id = static_cast<ZupoNodeId>(list_.Items()[*row].data);
  std::optional<ZupoNode> node = ZupoHotlistGetNode(hotlist_, id);
  if (!node) return std::nullopt;
  return Entry{id, std::move(*node)};
}

BookmarkListView::Activation BookmarkListView::Activate(size_t row, Entry& chosen) {
  if (row >= list_.Items().size()) return Activation::Nothing;
  if (IsUpRow(row)) {
    const std::optional<ZupoNode> folder = ZupoHotlistGetNode(hotlist_, folder_);
    // If the folder has gone from the store in the meantime, the way up leads to the top level.
    ZupoNodeId parent = folder ? folder->parent : 0;
    // The root's children are shown under id 0; filling with the root's own id would list the same
    // entries with a needless row leading up.
    if (top_ == Top::RootChildren && parent == TopFolder()) parent = 0;
    Fill(parent);
    return Activation::EnteredFolder;
  }
  const auto id = static_cast<ZupoNodeId>(list_.Items()[row].data);
  std::optional<ZupoNode> node = ZupoHotlistGetNode(hotlist_, id);
  if (!node) return Activation::Nothing;
  if (node->is_folder) {
    Fill(id);
    return Activation::EnteredFolder;
  }
  // The caller's entry is written in this case alone; the other results leave it untouched.
  chosen = {id, std::move(*node)};
  return Activation::ChoseEntry;
}

}  // namespace torvi
