#pragma once

#include "prefs/collections/table_prefs.h"

namespace torvi {

enum class CorePref {
#define INTEGER_PREF(name, ...) name,
#include "prefs/collections/core_prefs.def"
};

enum class CoreStringPref {
#define STRING_PREF(name, ...) name,
#include "prefs/collections/core_prefs.def"
};

constexpr PrefsCollectionId CollectionOf(CorePref) { return PrefsCollectionId::Core; }
constexpr PrefsCollectionId CollectionOf(CoreStringPref) { return PrefsCollectionId::Core; }

/// Memory caches, personal information, the console, history lengths and the home page.
class CorePrefs final : public TablePrefs<CorePrefs, CorePref, CoreStringPref> {
 public:
  using TablePrefs::TablePrefs;

  /// Completes the home address, which was read before the URL layer was running.
  void CheckHomeUrl();

 private:
  WideString CheckStringPref(int index, WideView text) const override;
};

}  // namespace torvi
