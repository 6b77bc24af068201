#pragma once

#include <cstdint>
#include <unordered_map>

#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "prefs/language/string_id.h"
#include "prefs/prefs_listener.h"

namespace torvi {

/// The texts of the user interface, from the language file. The file is read when a text is first wanted.
class LanguageManager final : public Singleton<LanguageManager>, private PrefsListener {
 public:
  LanguageManager();
  ~LanguageManager() override;

  /// Empty for an unknown id. The view holds until the language changes.
  WideView GetString(StringId id);
  /// The tag of the language, such as "en".
  WideView GetLanguage();
  int GetDatabaseVersion();

  /// Reads the file again; texts that it lacks come from the default file. On failure the old texts stay.
  Status Load();

 private:
  void StringPrefChanged(PrefId pref, WideView text) override;
  void EnsureLoaded();

  bool loaded_ = false;
  WideString language_;
  int database_version_ = 0;
  std::unordered_map<uint32_t, WideString> texts_;
};

/// The text for `id`; empty when there is none.
WideString GetLanguageString(StringId id);

/// The name of the language file for one of the device's language ids.
WideString LanguageFileNameForUiLanguage(uint16_t language_id);
/// The language file for the device's language when `language_folder` holds it, else the English one.
WideString ChooseLanguageFile(WideView language_folder);

}  // namespace torvi
