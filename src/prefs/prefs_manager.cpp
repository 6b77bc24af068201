#include "prefs/prefs_manager.h"

#include <algorithm>
#include <tuple>

#include "foundation/strings/string_utilities.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/collections/dev_tools_prefs.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/collections/file_prefs.h"
#include "prefs/collections/font_color_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/collections/script_prefs.h"
#include "prefs/collections/viewer_prefs.h"

namespace torvi {
namespace {

using Collections = std::vector<std::unique_ptr<PrefsCollection>>;

template <typename... Kinds>
Collections CreateCollections(const PrefsContext& context) {
  Collections collections;
  (collections.push_back(std::make_unique<Kinds>(context)), ...);
  return collections;
}

/// Offers a write to each collection until one knows the name.
template <typename Write>
Status WriteByName(const Collections& collections, std::string_view section, std::string_view key, Write write) {
  const std::optional<PrefsSectionId> id = PrefsSectionIdByName(section);
  if (!id) return STATUS_NOT_FOUND;
  for (const auto& collection : collections) {
    if (const Status status = write(*collection, PrefName{*id, key}); status != STATUS_NOT_FOUND) return status;
  }
  return STATUS_NOT_FOUND;
}

}  // namespace

PrefsManager::PrefsManager(const PrefsInitInfo& info, const PrefsUrlServices& urls)
    : file_(ResolvePath(u"torvi.ini", Folder::UserPrefs)) {
  file_.SetDownloadedFile(ResolvePath(u"torvirc", Folder::FixedPrefs));
  file_.SetFixedFile(ResolvePath(u"torvirc.fixed", Folder::FixedPrefs));
  file_.DropRepeatedValues();

  // The files come first because they move folders; the network's defaults depend on the display's values.
  collections_ = CreateCollections<FilePrefs, DisplayPrefs, NetworkPrefs, CorePrefs, DocPrefs, FontColorPrefs,
                                   ViewerPrefs, ScriptPrefs, DevToolsPrefs>({file_, overrides_, urls});
  for (const auto& collection : collections_) collection->ReadAllPrefs(info);
  ReadOverrides();
}

PrefsManager::~PrefsManager() = default;

Status PrefsManager::Commit() {
  const Status main_status = file_.Commit();
  RETURN_IF_ERROR(overrides_.Commit());
  return main_status;
}

void PrefsManager::ReadOverrides() {
  const WideString& user_path = FilePrefs::Get().GetFile(FilePref::Overrides);
  const WideString fixed_path = ResolvePath(u"override.ini", Folder::FixedPrefs);
  overrides_.SetFile(user_path);
  overrides_.SetDownloadedFile(FilePrefs::Get().GetFile(FilePref::DownloadedOverrides));
  if (!UniStrEqualNoCase(user_path, fixed_path)) overrides_.SetFixedFile(fixed_path);

  const PrefsSection hosts = overrides_.GetSection(kOverriddenHostsSection);
  for (const PrefsEntry& listing : hosts.Entries()) ReadHostOverrides(listing.key);
  overrides_.Flush();
}

void PrefsManager::ReadHostOverrides(WideView host) {
  const PrefsSection section = overrides_.GetSection(host);
  const bool active = !overrides_.ReadString(kOverriddenHostsSection, host).starts_with(u'0');
  const OverrideSource source = overrides_.HasUserSection(host) ? OverrideSource::User : OverrideSource::Downloaded;
  for (const auto& collection : collections_) collection->ReadHostOverrides(host, section, active, source);
}

std::optional<WideString> PrefsManager::GetPreferenceByName(std::string_view section, std::string_view key,
                                                            bool want_default, WideView host) const {
  const std::optional<PrefsSectionId> id = PrefsSectionIdByName(section);
  if (!id) return std::nullopt;
  for (const auto& collection : collections_) {
    if (auto text = collection->ReadPreferenceText({*id, key}, want_default, host)) return text;
  }
  return std::nullopt;
}

Status PrefsManager::WritePreferenceByName(std::string_view section, std::string_view key, WideView text) {
  return WriteByName(collections_, section, key, [&](PrefsCollection& collection, PrefName name) {
    return collection.WritePreferenceText(name, text);
  });
}

Status PrefsManager::WriteOverrideByName(WideView host, std::string_view section, std::string_view key, WideView text,
                                         OverrideSource source) {
  return WriteByName(collections_, section, key, [&](PrefsCollection& collection, PrefName name) {
    return collection.WriteOverrideText(host, name, text, source);
  });
}

std::vector<PrefsListEntry> PrefsManager::GetPreferenceList(bool sorted) {
  std::vector<PrefsListEntry> list;
  for (const auto& collection : collections_) collection->GetPreferenceList(list);
  if (sorted)
    std::ranges::sort(list, {}, [](const PrefsListEntry& entry) { return std::tie(entry.section, entry.key); });
  for (PrefsListEntry& entry : list)
    entry.changeable = file_.IsWritable(FromLatin1(entry.section), FromLatin1(entry.key));
  return list;
}

bool PrefsManager::RemoveOverrides(WideView host, OverrideSource source) {
  if (source == OverrideSource::User) {
    if (!overrides_.DeleteKeyUser(kOverriddenHostsSection, host)) return false;
    overrides_.DeleteSectionUser(host);
  } else {
    if (!overrides_.DeleteKeyDownloaded(kOverriddenHostsSection, host)) return false;
    overrides_.DeleteSectionDownloaded(host);
  }
  for (const auto& collection : collections_) collection->RemoveHostOverrides(host);
  // What the other levels say of the host still holds, as it would after a restart.
  if (overrides_.HasKey(kOverriddenHostsSection, host)) ReadHostOverrides(host);
  return true;
}

HostOverrideStatus PrefsManager::GetHostOverrideStatus(WideView host, bool exact) {
  HostOverrideStatus result = HostOverrideStatus::None;
  for (const auto& collection : collections_) {
    const HostOverrideStatus status = collection->GetHostOverrideStatus(host, exact);
    if (status == HostOverrideStatus::UserActive || status == HostOverrideStatus::UserInactive) return status;
    if (status != HostOverrideStatus::None) result = status;
  }
  return result;
}

bool PrefsManager::SetHostOverrideActive(WideView host, bool active) {
  if (GetHostOverrideStatus(host, true) == HostOverrideStatus::None) return false;
  if (IsError(overrides_.WriteIntUser(kOverriddenHostsSection, host, active))) return false;
  for (const auto& collection : collections_) collection->SetHostOverrideActive(host, active);
  return true;
}

}  // namespace torvi
