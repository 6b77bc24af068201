/*
 * Keeps a tree of folders and items in memory and turns it into a text file of lines and back.
 * Loading classifies each line and hands it to a TreeReader, which hangs new nodes under a root;
 * saving walks the tree and writes every node but that root. Callers name nodes by id, which is
 * looked up by walking the tree. EnsureLoaded must have succeeded before Save will write. Whatever
 * changes the tree's shape has to clear the cursor of NextEntry, which holds pointers into it. For
 * saved pages, the files behind an item are deleted before its node.
 */
#include "browsing/stores/hotlist_manager.h"

#include <algorithm>
#include <array>

#include "foundation/files/file_object.h"
#include "foundation/files/safe_write_file.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/string_utilities.h"
#include "foundation/time/clock.h"
#include "platform/files/device.h"
#include "platform/files/file_system.h"

namespace torvi {

struct HotlistNode {
  HotlistKind kind = HotlistKind::Folder;
  int id = 0;
  // Null only for the root of a tree. It does not own: a node belongs to its parent's children
  // vector, so the two must change together.
  HotlistNode* parent = nullptr;
  WideString name;
  int64_t created = 0;
  // Items only.
  WideString url;
  WideString short_name;
  WideString description;
  // Folders only, in display order.
  std::vector<std::unique_ptr<HotlistNode>> children;

  bool IsFolder() const { return kind == HotlistKind::Folder; }
};

namespace {

// The first id of a process; every node made takes the next one.
int next_node_id = 10;

constexpr std::string_view kHeader = "Torvi Hotlist version 2.0\nOptions: encoding = utf8, version=3\n\n";

enum class LineKind { Folder, Item, EndOfFolder, Id, Name, Created, Url, Description, ShortName, Other };

struct LineKeyword {
  WideView keyword;
  LineKind kind;
};

// The first that a line begins with decides. A field's keyword ends in "=", and its value follows a second "=".
constexpr std::array<LineKeyword, 8> kKeywords = {{
    {u"#FOLDER", LineKind::Folder},
    {u"#URL", LineKind::Item},
    {u"ID=", LineKind::Id},
    {u"NAME=", LineKind::Name},
    {u"CREATED=", LineKind::Created},
    {u"URL=", LineKind::Url},
    {u"DESCRIPTION=", LineKind::Description},
    {u"SHORT NAME=", LineKind::ShortName},
}};

// The value is a view into the line and is set only when a keyword matches. A written name reads
// "NAME==News": "=News" is left after the keyword, and one "=" is dropped. Just one goes, so the
// name "=x", written "NAME===x", comes back whole.
LineKind ClassifyLine(WideView line, WideView& value) {
  if (line.size() == 1 && (line[0] == u'-')) return LineKind::EndOfFolder;
  for (const auto& [keyword, kind] : kKeywords) {
    if (!line.starts_with(keyword)) continue;
    value = StripSpace(line.substr(keyword.size()));
    if (!value.empty() && value[0] == u'=') value = StripSpace(value.substr(1));
    return kind;
  }
  return LineKind::Other;
}

// Each call uses up an id, also for the root and for nodes read from a file. The caller sets the
// parent; the time is a default that a CREATED line overrides.
std::unique_ptr<HotlistNode> MakeNode(HotlistKind kind) {
  auto node = std::make_unique<HotlistNode>();
  node->kind = kind;
  node->id = next_node_id++;
  node->created = CurrentTimeSeconds();
  return node;
}

/// The file holds one field to a line, so a line break in a value would start a field of its own.
void WriteField(NarrowString& out, std::string_view keyword, WideView value) {
  if (value.empty()) return;
  out += '\t';
  out += keyword;
  out += '=';
  out += ToUtf8(LineBreaksToSpaces(value));
  out += '\n';
}

void WriteNumber(NarrowString& out, std::string_view keyword, int64_t value) {
  out += '\t';
  out += keyword;
  out += '=';
  out += std::to_string(value);
  out += '\n';
}

void WriteNode(NarrowString& out, const HotlistNode& node);

void WriteChildren(NarrowString& out, const HotlistNode& folder) {
  for (const auto& child : folder.children) WriteNode(out, *child);
}

// A folder's children stand between its fields and a line "-", which TreeReader needs to return to
// the parent. An item has no closing line; the next entry simply takes over.
void WriteNode(NarrowString& out, const HotlistNode& node) {
  out += node.IsFolder() ? "#FOLDER\n" : "#URL\n";
  WriteNumber(out, "ID=", node.id);
  WriteField(out, "NAME=", node.name);
  WriteNumber(out, "CREATED=", node.created);
  if (node.IsFolder()) {
    out += '\n';
    WriteChildren(out, node);
    out += "-\n\n";
    return;
  }
  WriteField(out, "URL=", node.url);
  WriteField(out, "DESCRIPTION=", node.description);
  WriteField(out, "SHORT NAME=", node.short_name);
  out += '\n';
}

// A true from the visitor ends the whole walk and is passed up, so a search stops at its hit,
// while a full walk has to return false throughout.
template <class Visit>
bool VisitPreOrder(HotlistNode& node, const Visit& visit) {
  if (visit(node)) return true;
  for (const auto& child : node.children)
    if (VisitPreOrder(*child, visit)) return true;
  return false;
}

int DepthOf(const HotlistNode& node) {
  int depth = 0;
  for (const HotlistNode* above = node.parent; above; above = above->parent) ++depth;
  return depth;
}

/// The folders on the longest path down from `node`, itself included.
int FolderHeight(const HotlistNode& node) {
  // An item counts 0, a folder without subfolders 1, and a folder holding one such folder 2.
  int height = 0;
  for (const auto& child : node.children) height = std::max(height, FolderHeight(*child));
  return node.IsFolder() ? height + 1 : 0;
}

/// Builds the tree from the file's lines, the place it has reached in it kept from one line to the next.
class TreeReader {
 public:
  explicit TreeReader(HotlistNode& root) : folder_(&root) {}

  void Take(LineKind kind, WideView value) {
    switch (kind) {
      case LineKind::Folder: return OpenFolder();
      case LineKind::Item: return AddEntry(HotlistKind::Item);
      case LineKind::EndOfFolder: return CloseFolder();
      case LineKind::Id:
      case LineKind::Other: return;
      default: return SetField(kind, value);
    }
  }

 private:
  void OpenFolder() {
    // At the limit no node is made and folder_ stays. With 65 folders nested, the 65th only raises
    // flattened_ to 1; entry_ is cleared so that its NAME line does not rename the entry before
    // it.
    if (depth_ == HotlistManager::kMaxFolderDepth) {
      ++flattened_;
      entry_ = nullptr;
      return;
    }
    ++depth_;
    AddEntry(HotlistKind::Folder);
    folder_ = entry_;
  }

  // The pointer in entry_ outlives growth of the children vector, because the nodes live on the
  // heap and only their unique_ptrs move.
  void AddEntry(HotlistKind kind) {
    auto node = MakeNode(kind);
    node->parent = folder_;
    entry_ = node.get();
    folder_->children.push_back(std::move(node));
  }

  // Flattened folders are closed first, being the innermost: after 65 nested folders the first "-"
  // takes flattened_ from 1 to 0 and the second leaves the 64th. A surplus "-" at the root leaves
  // folder_ there.
  void CloseFolder() {
    if (flattened_ > 0) {
      --flattened_;
    } else if (folder_->parent) {
      folder_ = folder_->parent;
      --depth_;
    }
    entry_ = nullptr;
  }

  /// A field without a value, or without an entry to take it, is passed over.
  void SetField(LineKind kind, WideView value) {
    if (!entry_ || value.empty()) return;
    if (kind == LineKind::Name) entry_->name = value;
    if (kind == LineKind::Created) entry_->created = ReadLeadingDigits(value, INT32_MAX);
    if (entry_->IsFolder()) return;
    if (kind == LineKind::Url) entry_->url = value;
    if (kind == LineKind::Description) entry_->description = value;
    if (kind == LineKind::ShortName) entry_->short_name = value;
  }

  HotlistNode* folder_;
  HotlistNode* entry_ = nullptr;
  int depth_ = 0;
  int flattened_ = 0;  ///< Folders below the deepest, whose entries go into it.
};

}  // namespace

HotlistManager::HotlistManager(WideView file_name) : file_name_(file_name), root_(MakeNode(HotlistKind::Folder)) {}

// Defined here because destroying root_ needs the whole HotlistNode, which the header only
// declares.
HotlistManager::~HotlistManager() = default;

WideString HotlistManager::FilePath() const { return ResolvePath(file_name_, Folder::Home); }

// A failed load leaves loaded_ false, so the next call tries the file again.
Status HotlistManager::EnsureLoaded() { return loaded_ ? STATUS_OK : Load(); }

Status HotlistManager::Load() {
  // A load that failed halfway leaves nothing behind, so the next one does not add its entries twice.
  root_->children.clear();
  TreeChanged();
  FileObject file(FilePath());
  if (!file.Exists()) {
    loaded_ = true;
    return STATUS_OK;
  }
  const Status status = TrapFrame::Run([&] { return ReadFile(file); });
  if (IsError(status)) {
    root_->children.clear();
    return status;
  }
  loaded_ = true;
  return STATUS_OK;
}

Status HotlistManager::ReadFile(FileObject& file) {
  RETURN_IF_ERROR(file.Open(FILE_READ));
  TreeReader reader(*root_);
  NarrowString bytes;
  while (!file.AtEnd()) {
    RETURN_IF_ERROR(file.ReadLine(bytes));
    const WideString decoded = FromUtf8(bytes);
    WideView value;
    const LineKind kind = ClassifyLine(StripSpace(decoded), value);
    // The value points into the decoded line, so Take has to copy what it keeps before that line
    // goes out of scope.
    reader.Take(kind, value);
  }
  return STATUS_OK;
}

Status HotlistManager::Save() {
  // The tree of a file that could not be read is not the user's whole list.
  if (!loaded_) return STATUS_ERROR;
  // The whole text is made before the file is opened, and CommitAndClose is reached only when all
  // of it was written; an earlier failure returns without committing.
  NarrowString text(kHeader);
  const Status made = TrapFrame::Run([&] { WriteChildren(text, *root_); });
  RETURN_IF_ERROR(made);
  SafeWriteFile file(FilePath());
  RETURN_IF_ERROR(file.Open(FILE_WRITE));
  RETURN_IF_ERROR(file.WriteText(text));
  return file.CommitAndClose();
}

bool HotlistManager::FileExists() const { return FileObject(FilePath()).Exists(); }

bool HotlistManager::DeleteFile() {
  FileObject file(FilePath());
  return !file.Exists() || IsOk(file.Delete());
}

HotlistNode* HotlistManager::Find(int id) const {
  if (id == 0) return nullptr;
  HotlistNode* found = nullptr;
  VisitPreOrder(*root_, [&](HotlistNode& node) {
    if (node.id == id) found = &node;
    return found != nullptr;
  });
  return found;
}

int HotlistManager::GetRootId() const { return loaded_ ? root_->id : 0; }

int HotlistManager::GetParentId(int id) const {
  const HotlistNode* node = Find(id);
  return node && node->parent ? node->parent->id : 0;
}

std::optional<HotlistKind> HotlistManager::GetKind(int id) const {
  const HotlistNode* node = Find(id);
  return node ? std::optional(node->kind) : std::nullopt;
}

std::optional<HotlistEntry> HotlistManager::GetEntry(int id) const {
  const HotlistNode* node = Find(id);
  if (!node) return std::nullopt;
  return HotlistEntry{node->IsFolder(), node->name, node->url, node->short_name, node->description, node->created};
}

std::vector<int> HotlistManager::GetChildren(int folder_id) const {
  std::vector<int> ids;
  if (const HotlistNode* folder = Find(folder_id))
    for (const auto& child : folder->children) ids.push_back(child->id);
  return ids;
}

std::vector<int> HotlistManager::Walk() const {
  std::vector<int> ids;
  VisitPreOrder(*root_, [&](const HotlistNode& node) {
    ids.push_back(node.id);
    return false;
  });
  return ids;
}

// The last pair of cursor_ is the folder being listed and the index of its next child. For a root
// with folder A holding item x, the calls give the root, A, x and 0; both finished folders are
// popped on the way to that 0, and the empty cursor makes the next call start over.
int HotlistManager::NextEntry() {
  if (cursor_at_end_) {
    cursor_at_end_ = false;
    return 0;
  }
  if (cursor_.empty()) {
    cursor_.emplace_back(root_.get(), 0);
    return root_->id;
  }
  while (!cursor_.empty()) {
    auto& [folder, next] = cursor_.back();
    if (next == folder->children.size()) {
      cursor_.pop_back();
      continue;
    }
    // The index moves on before a folder is pushed, since emplace_back may reallocate and leave
    // both bound names dangling.
    HotlistNode& child = *folder->children[next++];
    if (child.IsFolder()) cursor_.emplace_back(&child, 0);
    return child.id;
  }
  // The walk is over: this call says so, and the next starts again.
  return 0;
}

int HotlistManager::FindByText(WideView text, Match match) const {
  if (text.empty()) return 0;
  int found = 0;
  VisitPreOrder(*root_, [&](const HotlistNode& node) {
    const WideString& compared = match == Match::Url && !node.IsFolder() ? node.url : node.name;
    if (UniStrEqualNoCase(compared, text)) found = node.id;
    return found != 0;
  });
  return found;
}

WideString HotlistManager::GetFolderPath(int folder_id) const {
  const HotlistNode* folder = Find(folder_id);
  if (!folder || !folder->IsFolder()) return {};
  if (folder == root_.get()) return u"/";
  // The names are joined from the top; an unnamed folder puts no separator before the path that lies below it.
  WideString path;
  // Climbs from the parent and stops below the root, putting each name in front: for C in B in A
  // the path grows from "B" to "A/B", and the folder's own name then makes it "A/B/C".
  for (const HotlistNode* above = folder->parent; above && above->parent; above = above->parent)
    path = path.empty() ? above->name : Concat(above->name, u"/", path);
  if (!folder->name.empty()) path = path.empty() ? folder->name : Concat(path, u"/", folder->name);
  return path;
}

bool HotlistManager::IsAncestor(int id, int other_id) const {
  const HotlistNode* node = Find(id);
  if (!node || !Find(other_id)) return false;
  for (const HotlistNode* above = node->parent; above; above = above->parent)
    if (above->id == other_id) return true;
  return false;
}

// Checks neither the depth nor the parent's kind, so callers do that beforehand. The creation time
// in the entry is ignored.
int HotlistManager::AddNode(HotlistNode& parent, const HotlistEntry& entry) {
  if (!entry.is_folder && (entry.url.empty() || entry.name.empty())) return 0;
  auto node = MakeNode(entry.is_folder ? HotlistKind::Folder : HotlistKind::Item);
  node->name = entry.name;
  if (!entry.is_folder) {
    node->url = entry.url;
    node->short_name = entry.short_name;
    node->description = entry.description;
  }
  node->parent = &parent;
  // Read now, because the move below empties the pointer.
  const int id = node->id;
  parent.children.push_back(std::move(node));
  TreeChanged();
  return id;
}

int HotlistManager::AddEntry(int parent_id, const HotlistEntry& entry) {
  HotlistNode* parent = parent_id == 0 ? root_.get() : Find(parent_id);
  if (!parent || !parent->IsFolder()) return 0;
  if (entry.is_folder && DepthOf(*parent) >= kMaxFolderDepth) return 0;
  return AddNode(*parent, entry);
}

bool HotlistManager::EditEntry(int id, const HotlistEntry& entry) {
  HotlistNode* node = Find(id);
  if (!node) return false;
  // The name, and for an item the description, are replaced even by empty ones. The tree keeps its
  // shape, so a walk of NextEntry may go on.
  node->name = entry.name;
  if (node->IsFolder()) return true;
  if (!entry.url.empty()) node->url = entry.url;
  if (!entry.short_name.empty()) node->short_name = entry.short_name;
  node->description = entry.description;
  return true;
}

bool HotlistManager::Remove(HotlistNode& node) {
  HotlistNode* parent = node.parent;
  if (!parent) return false;
  // The cursor may point at folders in the subtree that is about to be destroyed. The caller's
  // reference to the node is dead once this returns true.
  TreeChanged();
  std::erase_if(parent->children, [&](const std::unique_ptr<HotlistNode>& child) { return child.get() == &node; });
  return true;
}

bool HotlistManager::DeleteEntry(int id) {
  HotlistNode* node = Find(id);
  return node && Remove(*node);
}

bool HotlistManager::CanMoveInto(const HotlistNode& node, const HotlistNode& folder) const {
  if (!folder.IsFolder() || !node.parent) return false;
  // A folder put inside itself would leave the tree.
  if (&folder == &node || IsAncestor(folder.id, node.id)) return false;
  // A folder holding one subfolder has height 2, so it fits into a folder at depth 62 but not at
  // depth 63. An item has height 0 and fits even at depth 64.
  return DepthOf(folder) + FolderHeight(node) <= kMaxFolderDepth;
}

bool HotlistManager::MoveEntry(int id, int folder_id) {
  HotlistNode* node = Find(id);
  HotlistNode* folder = Find(folder_id);
  if (!node || !folder || !CanMoveInto(*node, *folder)) return false;
  // The node is taken out before it is appended: when the folder is already its parent, both steps
  // work on one vector, and appending first could invalidate the iterator. The id and time stay,
  // unlike in RelocateEntry.
  auto& siblings = node->parent->children;
  const auto place = std::ranges::find_if(siblings, [&](const auto& child) { return child.get() == node; });
  std::unique_ptr<HotlistNode> moved = std::move(*place);
  siblings.erase(place);
  moved->parent = folder;
  folder->children.push_back(std::move(moved));
  TreeChanged();
  return true;
}

// Bookmarks and saved pages.

BookmarkHotlist::BookmarkHotlist() : HotlistManager(u"torvi6.adr") {}

SavedPagesManager::SavedPagesManager() : HotlistManager(u"torvi.svp") {}

WideString SavedPageResourceFolder(WideView path) {
  // A dot starts an extension only after the last separator: "C:\a.b\page" has its dot at 4 and
  // that separator at 6, so the result is "C:\a.b\page_files\".
  const size_t dot = path.rfind(u'.');
  const size_t separator = path.find_last_of(u"\\/");
  const bool has_extension = dot != WideView::npos && (separator == WideView::npos || dot > separator);
  return Concat(has_extension ? path.substr(0, dot) : path, u"_files\\");
}

bool SavedPagesManager::DeleteSavedPage(int id) {
  HotlistNode* node = Find(id);
  if (!node) return false;
  // The files go first, so a failed deletion leaves the entry there for another try.
  if (!node->IsFolder()) return DeleteSavedFiles(*node) && Remove(*node);
  // GetChildren returns a separate list of ids, which is needed because the deletions shrink the
  // folder's own vector during the loop.
  for (const int child : GetChildren(id)) DeleteSavedPage(child);
  // A page that had to stay keeps its folder.
  return node->children.empty() && Remove(*node);
}

bool SavedPagesManager::DeleteAllSavedPages() {
  bool all = true;
  // The walk's first id is the root's, so this takes the top entries and leaves the root. One that
  // fails does not stop the rest.
  for (const int child : GetChildren(Walk().front()))
    if (!DeleteSavedPage(child)) all = false;
  return all;
}

namespace {

/// The host path of a device path, without a final separator, through which a link would be followed.
std::string HostPathOf(WideView device_path) {
  while (!device_path.empty() && (device_path.back() == u'\\' || device_path.back() == u'/'))
    device_path.remove_suffix(1);
  return device_path.empty() ? std::string() : platform::ToHostPath(ToUtf8(device_path));
}

}  // namespace

bool SavedPagesManager::DeleteSavedFiles(const HotlistNode& item) {
  using platform::HostPathKind;
  if (item.short_name.empty()) return true;
  const std::string file = HostPathOf(item.short_name);
  if (file.empty()) return false;
  switch (platform::GetHostPathKind(file)) {
    // An earlier try may have deleted the page and failed on its resources, so a missing file
    // still goes on to the folder.
    case HostPathKind::Missing: break;
    case HostPathKind::File:
    case HostPathKind::Link:
      if (IsError(platform::DeleteHostPath(file))) return false;
      break;
    // Whatever else the path names is not a page that was saved there.
    case HostPathKind::Folder:
    case HostPathKind::Other: return false;
  }
  const std::string resources = HostPathOf(SavedPageResourceFolder(item.short_name));
  switch (platform::GetHostPathKind(resources)) {
    case HostPathKind::Folder: return IsOk(platform::DeleteHostTree(resources));
    case HostPathKind::Link: return IsOk(platform::DeleteHostPath(resources));
    default: return true;
  }
}

bool SavedPagesManager::RelocateEntry(int id, int folder_id) {
  HotlistNode* node = Find(id);
  HotlistNode* folder = Find(folder_id);
  if (!node || !folder || !CanMoveInto(*node, *folder)) return false;
  const int copy = AddNode(*folder, *GetEntry(id));
  if (!copy) return false;
  // What the folder held goes with it, as it is.
  HotlistNode* made = Find(copy);
  // The children are handed over before Remove, which would otherwise destroy them with the old
  // node. Their parent pointers must follow to the new node; their own ids and times stay.
  for (auto& child : node->children) child->parent = made;
  made->children = std::move(node->children);
  return Remove(*node);
}

}  // namespace torvi
