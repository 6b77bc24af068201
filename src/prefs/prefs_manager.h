#pragma once

#include <memory>
#include <vector>

#include "foundation/singleton.h"
#include "prefs/collections/prefs_collection.h"
#include "prefs/files/prefs_file.h"

namespace torvi {

/// Owns the preference files and the collections, and reaches any preference by its section and key.
class PrefsManager : public Singleton<PrefsManager> {
 public:
  /// Reads "torvi.ini" between "torvirc" and "torvirc.fixed", and then the host overrides.
  PrefsManager(const PrefsInitInfo& info, const PrefsUrlServices& urls);
  ~PrefsManager();

  /// The main preference file, for sections that no collection describes.
  PrefsFile& File() { return file_; }
  /// Writes all pending changes of preferences and overrides to their files.
  Status Commit();

  std::optional<WideString> GetPreferenceByName(std::string_view section, std::string_view key,
                                                bool want_default = false, WideView host = {}) const;
  /// STATUS_NOT_FOUND for an unknown name, STATUS_BAD_ARGUMENT for an unfit text, STATUS_ACCESS_DENIED when locked.
  Status WritePreferenceByName(std::string_view section, std::string_view key, WideView text);
  std::vector<PrefsListEntry> GetPreferenceList(bool sorted);

  Status WriteOverrideByName(WideView host, std::string_view section, std::string_view key, WideView text,
                             OverrideSource source);
  /// Returns whether `source` had overrides for the host.
  bool RemoveOverrides(WideView host, OverrideSource source);
  HostOverrideStatus GetHostOverrideStatus(WideView host, bool exact);
  bool SetHostOverrideActive(WideView host, bool active);

 private:
  void ReadOverrides();
  void ReadHostOverrides(WideView host);

  PrefsFile file_;
  PrefsFile overrides_;
  std::vector<std::unique_ptr<PrefsCollection>> collections_;
};

}  // namespace torvi
