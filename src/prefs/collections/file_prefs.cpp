/*
 * Keeps the current paths of the preference files and tells the folder manager which folders the
 * user has moved. ReadAllPrefs has to run first: it records the default folders, applies the
 * stored ones, fills paths_ through ChooseFile and lists the user's style sheets. After that
 * GetFile answers from a host's override or from paths_, while the current path of a folder stays
 * with FolderManager. WriteFile and ResetFile change the preference file first, then paths_, and
 * then tell the listeners.
 */
#include "prefs/collections/file_prefs.h"

#include <algorithm>

#include "foundation/files/file_object.h"
#include "foundation/files/folder_lister.h"
#include "prefs/files/prefs_file.h"
#include "prefs/prefs_url_services.h"

namespace torvi {
namespace {

struct FileRow {
  FilePref file;
  PrefName name;
  Folder folder;
  WideView default_name;
  PrefType type;
};

// The rows and the FilePref enumerators are generated from the same list in the same order, so the
// number of a FilePref is also its row here and its slot in paths_. Index relies on this.
constexpr FileRow kFileRows[] = {
#define FILE_PREF(name, section, key, folder, default_name, type) \
  {FilePref::name, {PrefsSectionId::section, key}, Folder::folder, default_name, PrefType::type},
#include "prefs/collections/file_prefs.def"
};

struct FolderRow {
  Folder folder;
  PrefName name;
};

constexpr FolderRow kFolderRows[] = {
    {Folder::Open, {PrefsSectionId::SavedSettings, "Open Dir"}},
    {Folder::Save, {PrefsSectionId::SavedSettings, "Save Dir"}},
    {Folder::Cache, {PrefsSectionId::UserPrefs, "Cache Directory4"}},
    {Folder::Download, {PrefsSectionId::UserPrefs, "Download Directory"}},
    {Folder::Language, {PrefsSectionId::UserPrefs, "Language Files Directory"}},
    {Folder::LocalStyles, {PrefsSectionId::UserPrefs, "Local CSS Files Directory"}},
    {Folder::Home, {PrefsSectionId::UserPrefs, "Torvi Directory"}},
    {Folder::Skin, {PrefsSectionId::UserPrefs, "Skin Directory"}},
    {Folder::TempDownload, {PrefsSectionId::UserPrefs, "Temporary Download Directory"}},
};

int Index(FilePref file) { return static_cast<int>(file); }

// Gives null for a folder without a preference, such as Folder::UserStyles, so callers must test
// the result.
const FolderRow* RowOf(Folder folder) {
  const FolderRow* row = std::ranges::find(kFolderRows, folder, &FolderRow::folder);
  return row == std::end(kFolderRows) ? nullptr : row;
}

}  // namespace

FilePrefs::FilePrefs(const PrefsContext& context) : PrefsCollection(PrefsCollectionId::Files, context) {}

void FilePrefs::ReadAllPrefs(const PrefsInitInfo& info) {
  FolderManager& folders = FolderManager::Get();
  for (const auto& [folder, name] : kFolderRows) {
    // The default must be copied before SetFolder replaces it, because MoveFolder returns to this
    // copy on a reset.
    default_folders_[folder] = folders.GetFolder(folder);
    if (const auto path = ReadFromFile(name); path && !path->empty()) folders.SetFolder(folder, *path);
  }
  // ChooseFile can fall back to this name, so it is set before the loop below. The folders are
  // settled earlier for the same reason: default paths are built on them.
  default_language_file_ = info.language_file;
  for (const FileRow& row : kFileRows) paths_.push_back(ChooseFile(row.file));
  ReadLocalCss();
}

// A stored path wins unless it is empty, or the row is a RequiredFile and nothing exists at that
// path. Other types keep a path to a missing file.
WideString FilePrefs::ChooseFile(FilePref file) const {
  const FileRow& row = kFileRows[Index(file)];
  const WideString path = ReadFromFile(row.name).value_or(u"");
  const bool usable = !path.empty() && (row.type != PrefType::RequiredFile || FileObject(path).Exists());
  return usable ? path : GetDefaultFile(file);
}

/// The shipped user style sheets are copied to the user's folder once, when that does not exist yet.
void FilePrefs::ReadLocalCss() {
  constexpr WideView kPattern = u"*.css";
  // Only a missing folder is filled. If the user deletes the sheets but leaves the folder, they do
  // not come back.
  if (!FileObject(ResolvePath({}, Folder::LocalStyles)).Exists()) {
    for (const FolderEntry& shipped : ListFolder(Folder::UserStyles, kPattern))
      IgnoreStatus(FileObject(shipped.name, Folder::LocalStyles).CopyContents(FileObject(shipped.full_path)));
  }
  // Listing after the copy lets freshly copied sheets appear in the same run. Folders and sheets
  // that cannot be opened for reading are left out.
  for (const FolderEntry& sheet : ListFolder(Folder::LocalStyles, kPattern)) {
    if (!sheet.is_folder && IsOk(FileObject(sheet.full_path).Open(FILE_READ)))
      local_css_.push_back({sheet.name, sheet.full_path, context_.file.ReadInt(u"Local CSS Files", sheet.name) != 0});
  }
}

// The reference points into stored state, so copy the path if it must outlast a later write, reset
// or folder move.
const WideString& FilePrefs::GetFile(FilePref file, WideView host) const {
  const WideString* path = StringOverride(Index(file), host);
  return path ? *path : paths_[Index(file)];
}

WideString FilePrefs::GetDefaultFile(FilePref file) const {
  const FileRow& row = kFileRows[Index(file)];
  // The language file takes its name from the start-up information instead of its row, but is
  // still resolved in the row's folder.
  return ResolvePath(file == FilePref::Language ? default_language_file_ : row.default_name, row.folder);
}

WideString FilePrefs::GetFileUrlText(FilePref file, WideView host) const {
  return context_.urls.ResolveTypedAddress(GetFile(file, host));
}

bool FilePrefs::IsFileOverridden(FilePref file, WideView host) const { return StringOverride(Index(file), host); }

Status FilePrefs::WriteFile(FilePref file, WideView path) {
  RETURN_IF_ERROR(WriteToFile(kFileRows[Index(file)].name, path));
  // The assignment happens while the argument is evaluated, so a listener that calls GetFile
  // already sees the new path. A failed write has returned above and leaves paths_ as it was.
  BroadcastStringChange(Index(file), paths_[Index(file)] = WideString(path));
  return STATUS_OK;
}

bool FilePrefs::ResetFile(FilePref file) {
  if (!DeleteFromFile(kFileRows[Index(file)].name)) return false;
  BroadcastStringChange(Index(file), paths_[Index(file)] = GetDefaultFile(file));
  return true;
}

Status FilePrefs::WriteFileOverride(WideView host, FilePref file, WideView path, OverrideSource source) {
  return WriteOverride(host, kFileRows[Index(file)].name, path, source);
}

Status FilePrefs::WriteDirectory(Folder folder, WideView path) {
  const FolderRow* row = RowOf(folder);
  if (!row) return STATUS_NOT_SUPPORTED;
  // The folder moves for this session even when the file cannot take the path, as when the fixed file holds the
  // key: that value still wins at the next start.
  IgnoreStatus(WriteToFile(row->name, path));
  MoveFolder(folder, path);
  return STATUS_OK;
}

// The folder stays where it is when it has no preference or its key cannot be deleted.
bool FilePrefs::ResetDirectory(Folder folder) {
  const FolderRow* row = RowOf(folder);
  if (!row || !DeleteFromFile(row->name)) return false;
  MoveFolder(folder, {});
  return true;
}

// An empty path means the default folder. Callers check RowOf first, and ReadAllPrefs stores a
// default for each row, so the lookup by at() finds its entry.
void FilePrefs::MoveFolder(Folder folder, WideView path) {
  FolderManager::Get().SetFolder(folder, path.empty() ? default_folders_.at(folder) : path);
  for (const FileRow& row : kFileRows) {
    // A file with a usable path of its own keeps it, while one that relies on its default follows
    // the folder to the new place.
    if (row.folder == folder) paths_[Index(row.file)] = ChooseFile(row.file);
  }
}

void FilePrefs::GetPreferenceList(std::vector<PrefsListEntry>& list) const {
  for (const FileRow& row : kFileRows)
    list.push_back({PrefsSectionName(row.name.section), row.name.key, GetFile(row.file), row.type});
  for (const auto& [folder, name] : kFolderRows)
    list.push_back(
        {PrefsSectionName(name.section), name.key, FolderManager::Get().GetFolder(folder), PrefType::Folder});
}

std::optional<WideString> FilePrefs::ReadPreferenceText(PrefName name, bool want_default, WideView host) const {
  if (const FileRow* row = FindExactlyNamedRow(kFileRows, name))
    return want_default ? GetDefaultFile(row->file) : GetFile(row->file, host);
  // Folders have no values per host, so `host` plays no part here. The current path comes from
  // FolderManager and includes moves made in this session.
  if (const FolderRow* row = FindExactlyNamedRow(kFolderRows, name))
    return want_default ? default_folders_.at(row->folder) : FolderManager::Get().GetFolder(row->folder);
  return std::nullopt;
}

Status FilePrefs::WritePreferenceText(PrefName name, WideView text) {
  if (const FileRow* row = FindNamedRow(kFileRows, name)) return WriteFile(row->file, text);
  const FolderRow* row = FindNamedRow(kFolderRows, name);
  return row ? WriteDirectory(row->folder, text) : STATUS_NOT_FOUND;
}

// Only files can be overridden for a host; the name of a folder gives STATUS_NOT_FOUND.
Status FilePrefs::WriteOverrideText(WideView host, PrefName name, WideView text, OverrideSource source) {
  const FileRow* row = FindNamedRow(kFileRows, name);
  return row ? WriteFileOverride(host, row->file, text, source) : STATUS_NOT_FOUND;
}

bool FilePrefs::AcceptOverride(PrefName name, WideView text, HostValues& values) const {
  const FileRow* row = FindNamedRow(kFileRows, name);
  // The key is the same index that GetFile passes to StringOverride.
  if (row) values.strings[Index(row->file)] = text;
  return row != nullptr;
}

}  // namespace torvi
