#pragma once

#include <array>
#include <vector>

#include "prefs/collections/table_prefs.h"
#include "prefs/files/prefs_section.h"

namespace torvi {

enum class ViewerPref {
#define INTEGER_PREF(name, ...) name,
#include "prefs/collections/viewer_prefs.def"
};

enum class ViewerStringPref {
#define STRING_PREF(name, ...) name,
#include "prefs/collections/viewer_prefs.def"
};

constexpr PrefsCollectionId CollectionOf(ViewerPref) { return PrefsCollectionId::Viewers; }
constexpr PrefsCollectionId CollectionOf(ViewerStringPref) { return PrefsCollectionId::Viewers; }

/// A viewer as the sections "File Types" and "File Types Extension" store it.
struct StoredFileType {
  WideString mime_type;
  WideString value;      ///< "action,text,text,text,text,|text"
  WideString extension;  ///< "text,number", or empty.
};

/// Stored viewers, the plug-in folder and the plug-ins to ignore, the same for every host.
class ViewerPrefs final : public TablePrefs<ViewerPrefs, ViewerPref, ViewerStringPref> {
 public:
  using TablePrefs::TablePrefs;

  void ReadAllPrefs(const PrefsInitInfo& info) override;

  bool IsPluginToIgnore(WideView path) const;

  std::vector<StoredFileType> ReadFileTypes() const;
  Status WriteFileType(WideView mime_type, int action, const std::array<WideView, 5>& texts, WideView extension_text,
                       int extension_number);
  void ClearFileTypes();

 private:
  bool TakesHostOverrides() const override { return false; }

  PrefsSection ignored_plugins_;
};

}  // namespace torvi
