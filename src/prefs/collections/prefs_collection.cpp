#include "prefs/collections/prefs_collection.h"

#include <algorithm>
#include <array>
#include <span>

#include "foundation/strings/ascii.h"
#include "prefs/files/prefs_file.h"
#include "prefs/prefs_url_services.h"

namespace torvi {
namespace {

constexpr std::string_view kSectionNames[] = {
#define PREFS_SECTION(name, text) text,
#include "prefs/collections/sections.def"
};

/// `text` widened into `buffer`, or into `spill` when it is longer. A start reads hundreds of preferences, whose
/// section and key names are short, and a string made for each name was most of what reading one cost.
WideView Widen(std::string_view text, std::span<char16_t> buffer, WideString& spill) {
  if (text.size() > buffer.size()) return spill = FromLatin1(text);
  std::ranges::transform(text, buffer.begin(), [](char byte) { return char16_t{static_cast<unsigned char>(byte)}; });
  return WideView(buffer.data(), text.size());
}

}  // namespace

std::string_view PrefsSectionName(PrefsSectionId section) { return kSectionNames[static_cast<size_t>(section)]; }

std::optional<PrefsSectionId> PrefsSectionIdByName(std::string_view name) {
  for (size_t id = 0; id < std::size(kSectionNames); ++id) {
    if (EqualsIgnoreCase(name, kSectionNames[id])) return static_cast<PrefsSectionId>(id);
  }
  return std::nullopt;
}

WideString PrefName::SectionText() const { return FromLatin1(PrefsSectionName(section)); }

WideString PrefName::KeyText() const { return FromLatin1(key); }

WideString PrefName::OverrideKey() const { return Concat(SectionText(), u'|', KeyText()); }

bool PrefName::Matches(const PrefName& other) const {
  return section == other.section && EqualsIgnoreCase(key, other.key);
}

PrefsCollection::PrefsCollection(PrefsCollectionId id, const PrefsContext& context) : context_(context), id_(id) {}

PrefsCollection::~PrefsCollection() = default;

void PrefsCollection::RegisterListener(PrefsListener* listener) {
  if (std::ranges::count(listeners_, listener) == 0) listeners_.insert(listeners_.begin(), listener);
}

void PrefsCollection::UnregisterListener(PrefsListener* listener) { std::erase(listeners_, listener); }

template <typename Notify>
void PrefsCollection::TellListeners(Notify notify) {
  for (PrefsListener* listener : std::vector(listeners_)) {
    if (std::ranges::count(listeners_, listener) != 0) notify(*listener);
  }
}

void PrefsCollection::BroadcastIntegerChange(int index, int value) {
  TellListeners([&](PrefsListener& listener) { listener.IntegerPrefChanged({id_, index}, value); });
}

void PrefsCollection::BroadcastStringChange(int index, WideView text) {
  TellListeners([&](PrefsListener& listener) { listener.StringPrefChanged({id_, index}, text); });
}

void PrefsCollection::HostChanged(WideView host) {
  TellListeners([&](PrefsListener& listener) { listener.HostOverrideChanged(id_, host); });
}

std::optional<WideString> PrefsCollection::ReadFromFile(PrefName name) const {
  constexpr size_t kShortName = 64;
  std::array<char16_t, kShortName> section_buffer, key_buffer;
  WideString section_spill, key_spill;
  const WideView section = Widen(PrefsSectionName(name.section), section_buffer, section_spill);
  const WideView key = Widen(name.key, key_buffer, key_spill);
  return std::optional<WideString>(context_.file.FindValue(section, key));
}

Status PrefsCollection::WriteToFile(PrefName name, WideView text) {
  return context_.file.WriteStringUser(name.SectionText(), name.KeyText(), text);
}

bool PrefsCollection::DeleteFromFile(PrefName name) {
  return context_.file.DeleteKeyUser(name.SectionText(), name.KeyText());
}

/// The files keep a host as it was given; readers ask with its Unicode form.
WideString PrefsCollection::HostInMemory(WideView host) const {
  return host.find(u"xn--") == host.npos ? WideString(host) : context_.urls.HostToUnicode(host);
}

/// Hosts are kept with their international labels decoded, and pages name them encoded.
const PrefsCollection::HostEntry* PrefsCollection::FindHostOf(WideView host) const {
  return host.find(u"xn--") == host.npos ? hosts_.FindHost(host) : hosts_.FindHost(HostInMemory(host));
}

const int* PrefsCollection::IntegerOverride(int index, WideView host) const {
  const auto* entry = FindHostOf(host);
  if (!entry) return nullptr;
  const auto found = entry->values.integers.find(index);
  return found == entry->values.integers.end() ? nullptr : &found->second;
}

const WideString* PrefsCollection::StringOverride(int index, WideView host) const {
  const auto* entry = FindHostOf(host);
  if (!entry) return nullptr;
  const auto found = entry->values.strings.find(index);
  return found == entry->values.strings.end() ? nullptr : &found->second;
}

void PrefsCollection::ReadHostOverrides(WideView host, const PrefsSection& section, bool active,
                                        OverrideSource source) {
  HostValues values;
  bool accepted = false;
  for (const PrefsEntry& entry : section.Entries()) {
    const size_t bar = entry.key.find(u'|');
    if (bar == entry.key.npos) continue;
    const WideString section_name = entry.key.substr(0, bar);
    const WideString key = entry.key.substr(bar + 1);
    const std::optional<PrefsSectionId> id = PrefsSectionIdByName(ToLatin1(section_name));
    if (id && !context_.file.IsLocked(section_name, key))
      accepted |= AcceptOverride({*id, ToLatin1(key)}, entry.value.value_or(u""), values);
  }
  if (!accepted) return;
  auto& stored = hosts_.GetOrCreateHost(HostInMemory(host), source == OverrideSource::User);
  stored.values = std::move(values);
  stored.active = active;
}

Status PrefsCollection::WriteOverride(WideView host, PrefName name, WideView text, OverrideSource source) {
  PrefsFile& file = context_.overrides;
  const WideString key = name.OverrideKey();
  if (host.empty() || EqualsIgnoreCase(host, kOverriddenHostsSection) ||
      !IsStorableEntry(kOverriddenHostsSection, host, {}))
    return STATUS_BAD_ARGUMENT;
  if (context_.file.IsLocked(name.SectionText(), name.KeyText())) return STATUS_ACCESS_DENIED;

  const bool from_user = source == OverrideSource::User;
  const auto write = from_user ? &PrefsFile::WriteStringUser : &PrefsFile::WriteStringDownloaded;
  RETURN_IF_ERROR((file.*write)(host, key, text));
  // A host that was switched off stays so.
  const WideString listing = file.ReadString(kOverriddenHostsSection, host);
  if (!file.IsLocked(kOverriddenHostsSection, host))
    RETURN_IF_ERROR((file.*write)(kOverriddenHostsSection, host, from_user ? listing : WideString()));

  // What the file now answers may be the value of a level above the one written.
  auto& stored = hosts_.GetOrCreateHost(HostInMemory(host), from_user);
  stored.active = !listing.starts_with(u'0');
  AcceptOverride(name, file.ReadString(host, key), stored.values);
  HostChanged(stored.Name());
  return STATUS_OK;
}

void PrefsCollection::RemoveHostOverrides(WideView host) {
  const WideString name = HostInMemory(host);
  hosts_.RemoveHost(name);
  HostChanged(name);
}

bool PrefsCollection::SetHostOverrideActive(WideView host, bool active) {
  auto* entry = hosts_.FindExact(HostInMemory(host));
  if (entry) entry->active = active;
  return entry != nullptr;
}

HostOverrideStatus PrefsCollection::GetHostOverrideStatus(WideView host, bool exact) {
  const WideString name = HostInMemory(host);
  const OverrideHost* entry = exact ? hosts_.FindExact(name) : hosts_.FindHost(name, false);
  if (!entry) return HostOverrideStatus::None;
  if (entry->from_user) return entry->active ? HostOverrideStatus::UserActive : HostOverrideStatus::UserInactive;
  return entry->active ? HostOverrideStatus::DownloadedActive : HostOverrideStatus::DownloadedInactive;
}

}  // namespace torvi
