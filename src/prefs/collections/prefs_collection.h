#pragma once

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "prefs/override_host_list.h"
#include "prefs/prefs_listener.h"

namespace torvi {

class PrefsFile;
class PrefsSection;
class PrefsUrlServices;

enum class PrefsSectionId {
#define PREFS_SECTION(name, text) name,
#include "prefs/collections/sections.def"
};

std::string_view PrefsSectionName(PrefsSectionId section);
std::optional<PrefsSectionId> PrefsSectionIdByName(std::string_view name);

/// Where a preference stands in the preference file.
struct PrefName {
  PrefsSectionId section;
  std::string_view key;

  WideString SectionText() const;
  WideString KeyText() const;
  /// "section|key", the form that a host's section of the override file uses.
  WideString OverrideKey() const;
  bool Matches(const PrefName& other) const;
};

/// The row of a table whose `name` matches, or null.
template <typename Rows>
auto* FindNamedRow(const Rows& rows, PrefName name) {
  const auto found = std::ranges::find_if(rows, [&](const auto& row) { return row.name.Matches(name); });
  return found == std::end(rows) ? nullptr : &*found;
}

/// The row whose key is spelt exactly as in `name`, or null. Fonts, colours and files are read by name with the key
/// as the preference list spells it, although they are written by a key in any letter case.
template <typename Rows>
auto* FindExactlyNamedRow(const Rows& rows, PrefName name) {
  const auto found = std::ranges::find_if(
      rows, [&](const auto& row) { return row.name.section == name.section && row.name.key == name.key; });
  return found == std::end(rows) ? nullptr : &*found;
}

enum class PrefType { Text, Integer, Boolean, File, RequiredFile, Folder, Color };

/// One row of the configuration page.
struct PrefsListEntry {
  std::string_view section;
  std::string_view key;
  WideString value;
  PrefType type = PrefType::Text;
  bool changeable = false;
};

/// The section of the override file that lists the hosts. A value that begins with "0" switches a host off.
inline constexpr WideView kOverriddenHostsSection = u"Overrides";

/// Who asks for an override. The user's own win over downloaded ones.
enum class OverrideSource { Downloaded, User };

enum class HostOverrideStatus { None, UserActive, UserInactive, DownloadedActive, DownloadedInactive };

/// What the collections share with their manager.
struct PrefsContext {
  PrefsFile& file;
  PrefsFile& overrides;
  const PrefsUrlServices& urls;
};

/// What start-up knows about the user before any preference is read.
struct PrefsInitInfo {
  WideString user_languages;  ///< Language tags separated by commas, most preferred first.
  WideString language_file = u"english.lng";
};

/// A group of preferences with its listeners and per-host overrides.
/// Writes stay pending in the preference file until PrefsManager::Commit.
class PrefsCollection {
 public:
  PrefsCollection(const PrefsCollection&) = delete;
  PrefsCollection& operator=(const PrefsCollection&) = delete;
  virtual ~PrefsCollection();

  void RegisterListener(PrefsListener* listener);
  void UnregisterListener(PrefsListener* listener);

  virtual void ReadAllPrefs(const PrefsInitInfo& info) = 0;
  virtual void GetPreferenceList(std::vector<PrefsListEntry>& list) const = 0;

  // Access by name. A preference of another collection gives nothing or STATUS_NOT_FOUND.
  virtual std::optional<WideString> ReadPreferenceText(PrefName name, bool want_default, WideView host) const = 0;
  virtual Status WritePreferenceText(PrefName name, WideView text) = 0;
  virtual Status WriteOverrideText(WideView host, PrefName name, WideView text, OverrideSource source) = 0;

  void ReadHostOverrides(WideView host, const PrefsSection& section, bool active, OverrideSource source);
  void RemoveHostOverrides(WideView host);
  bool SetHostOverrideActive(WideView host, bool active);
  HostOverrideStatus GetHostOverrideStatus(WideView host, bool exact);

 protected:
  /// The overrides of one host, by preference index.
  struct HostValues {
    std::unordered_map<int, int> integers;
    std::unordered_map<int, WideString> strings;
  };

  PrefsCollection(PrefsCollectionId id, const PrefsContext& context);

  /// Stores an override that was read as text; false when the preference or the text is not for this collection.
  virtual bool AcceptOverride(PrefName name, WideView text, HostValues& values) const = 0;

  const int* IntegerOverride(int index, WideView host) const;
  const WideString* StringOverride(int index, WideView host) const;
  Status WriteOverride(WideView host, PrefName name, WideView text, OverrideSource source);

  std::optional<WideString> ReadFromFile(PrefName name) const;
  Status WriteToFile(PrefName name, WideView text);
  bool DeleteFromFile(PrefName name);

  void BroadcastIntegerChange(int index, int value);
  void BroadcastStringChange(int index, WideView text);

  const PrefsContext context_;

 private:
  using HostEntry = OverrideHostList<HostValues>::Entry;

  WideString HostInMemory(WideView host) const;
  const HostEntry* FindHostOf(WideView host) const;
  void HostChanged(WideView host);
  template <typename Notify>
  void TellListeners(Notify notify);

  PrefsCollectionId id_;
  std::vector<PrefsListener*> listeners_;  // Newest first.
  OverrideHostList<HostValues> hosts_;
};

}  // namespace torvi
