/*
 * Turns a folder constant and a name into one device path. `ResolvePath` reads the folder's path
 * from the `FolderManager` when there is one and otherwise computes the default, so it also
 * answers before that singleton exists. The manager's constructor passes each path through
 * `SetFolder`, which keeps the rule about the closing separator.
 */
#include "foundation/files/folder_manager.h"

namespace torvi {
namespace {

WideString DefaultFolderPath(Folder folder) {
  switch (folder) {
    using enum Folder;
    case Absolute:
    case Serialized:
    case Download: return {};
    case Temp: return Concat(kDataFolder, u"tmp\\");
    case Styles: return Concat(kDataFolder, u"styles\\");
    case UserStyles: return Concat(kDataFolder, u"styles\\user\\");
    case LocalStyles: return Concat(kDataFolder, u"mystyles\\");
    case Cache: return Concat(kDataFolder, u"cache\\");
    case Language: return Concat(kDataFolder, u"locale\\");
    case Images: return Concat(kDataFolder, u"images\\");
    case Scripts: return Concat(kDataFolder, u"scripts\\");
    case Skin:
    case ButtonSet: return Concat(kDataFolder, u"skin\\");
    case Save: return Concat(kDataFolder, u"download\\");
    case Feeds: return Concat(kDataFolder, u"feeds\\");
    case JsPlugins: return Concat(kDataFolder, u"jsplugins\\");
    case TempDownload: return Concat(kDataFolder, u"tmpdownload\\");
    case Secure: return Concat(kDataFolder, u"secure\\");
    // The program's own folder is named as the device names it, without a separator at the end.
    case Home: return WideString(kDataFolder.substr(0, kDataFolder.size() - 1));
    // Folders without a case of their own, such as `Ini` and `UserPrefs`, share the data folder
    // itself.
    default: return WideString(kDataFolder);
  }
}

}  // namespace

FolderPaths DefaultFolderPaths() {
  FolderPaths paths;
  for (size_t i = 0; i < kFolderCount; ++i) paths[i] = DefaultFolderPath(static_cast<Folder>(i));
  return paths;
}

FolderManager::FolderManager(const FolderPaths& paths) {
  for (size_t i = 0; i < kFolderCount; ++i) SetFolder(static_cast<Folder>(i), paths[i]);
}

void FolderManager::SetFolder(Folder folder, WideView path) {
  // For these two the name is already a whole path, so their entries stay empty and nothing is put
  // before it.
  if (folder == Folder::Absolute || folder == Folder::Serialized) return;
  // An empty path must stay empty, as a lone backslash would turn a relative name into one at the
  // root.
  const bool ends_folder = path.empty() || path.ends_with('\\') || folder == Folder::Home;
  paths_[static_cast<size_t>(folder)] = Concat(path, ends_folder ? u"" : u"\\");
}

WideString ResolvePath(WideView name, Folder folder) {
  const FolderManager* folders = FolderManager::TryGet();
  const auto path_of = [folders](Folder each) { return folders ? folders->GetFolder(each) : DefaultFolderPath(each); };
  // Until the user picks a download folder, downloads go to the save folder, never to whatever folder the program
  // was started from.
  if (folder == Folder::Download && path_of(folder).empty()) folder = Folder::Save;
  const WideString& path = path_of(folder);
  // `Home` has no closing separator, so it gets one only when a name follows: "a.ini" gives
  // "\Application Data\Torvi9\a.ini", an empty name the bare folder.
  const bool needs_separator = !path.empty() && !name.empty() && !path.ends_with(u'\\') && !path.ends_with(u'/');
  return Concat(path, needs_separator ? u"\\" : u"", name);
}

}  // namespace torvi
