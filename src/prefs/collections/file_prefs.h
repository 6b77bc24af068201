#pragma once

#include <map>
#include <vector>

#include "foundation/files/folder_manager.h"
#include "foundation/singleton.h"
#include "prefs/collections/prefs_collection.h"

namespace torvi {

enum class FilePref {
#define FILE_PREF(name, ...) name,
#include "prefs/collections/file_prefs.def"
};

constexpr PrefsCollectionId CollectionOf(FilePref) { return PrefsCollectionId::Files; }

/// A user style sheet of the "mystyles" folder.
struct LocalCssFile {
  WideString name;
  WideString path;
  bool enabled = false;
};

/// The files and folders that the user may move. Listeners hear of a new path through StringPrefChanged.
class FilePrefs final : public PrefsCollection, public Singleton<FilePrefs> {
 public:
  explicit FilePrefs(const PrefsContext& context);

  /// The file's full device path.
  const WideString& GetFile(FilePref file, WideView host = {}) const;
  WideString GetDefaultFile(FilePref file) const;
  WideString GetFileUrlText(FilePref file, WideView host = {}) const;
  bool IsFileOverridden(FilePref file, WideView host) const;
  Status WriteFile(FilePref file, WideView path);
  bool ResetFile(FilePref file);
  Status WriteFileOverride(WideView host, FilePref file, WideView path, OverrideSource source);

  /// Gives STATUS_NOT_SUPPORTED for a folder that has no preference.
  Status WriteDirectory(Folder folder, WideView path);
  bool ResetDirectory(Folder folder);

  const std::vector<LocalCssFile>& LocalCssFiles() const { return local_css_; }

  void ReadAllPrefs(const PrefsInitInfo& info) override;
  void GetPreferenceList(std::vector<PrefsListEntry>& list) const override;
  std::optional<WideString> ReadPreferenceText(PrefName name, bool want_default, WideView host) const override;
  Status WritePreferenceText(PrefName name, WideView text) override;
  Status WriteOverrideText(WideView host, PrefName name, WideView text, OverrideSource source) override;

 private:
  bool AcceptOverride(PrefName name, WideView text, HostValues& values) const override;
  WideString ChooseFile(FilePref file) const;
  void MoveFolder(Folder folder, WideView path);
  void ReadLocalCss();

  std::vector<WideString> paths_;
  std::map<Folder, WideString> default_folders_;
  WideString default_language_file_;
  std::vector<LocalCssFile> local_css_;
};

}  // namespace torvi
