#pragma once

#include "prefs/collections/table_prefs.h"

namespace torvi {

enum class ScriptPref {
#define INTEGER_PREF(name, ...) name,
#include "prefs/collections/script_prefs.def"
};

enum class ScriptStringPref {
#define STRING_PREF(name, ...) name,
#include "prefs/collections/script_prefs.def"
};

constexpr PrefsCollectionId CollectionOf(ScriptPref) { return PrefsCollectionId::Script; }
constexpr PrefsCollectionId CollectionOf(ScriptStringPref) { return PrefsCollectionId::Script; }

/// Scripting switches, user scripts and the names that scripts see for the browser.
class ScriptPrefs final : public TablePrefs<ScriptPrefs, ScriptPref, ScriptStringPref> {
 public:
  using TablePrefs::TablePrefs;
};

}  // namespace torvi
