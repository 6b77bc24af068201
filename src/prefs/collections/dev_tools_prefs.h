#pragma once

#include "prefs/collections/table_prefs.h"

namespace torvi {

enum class DevToolsPref {
#define INTEGER_PREF(name, ...) name,
#include "prefs/collections/dev_tools_prefs.def"
};

enum class DevToolsStringPref {
#define STRING_PREF(name, ...) name,
#include "prefs/collections/dev_tools_prefs.def"
};

constexpr PrefsCollectionId CollectionOf(DevToolsPref) { return PrefsCollectionId::DevTools; }
constexpr PrefsCollectionId CollectionOf(DevToolsStringPref) { return PrefsCollectionId::DevTools; }

/// The remote-debugging connection, which is the same for every host: no host section sets it, nor is one written.
class DevToolsPrefs final : public TablePrefs<DevToolsPrefs, DevToolsPref, DevToolsStringPref> {
 public:
  using TablePrefs::TablePrefs;

 private:
  bool TakesHostOverrides() const override { return false; }
};

}  // namespace torvi
