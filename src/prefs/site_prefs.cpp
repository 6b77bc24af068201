/*
 * Turns the elements of a site-preference file into a list of pending changes, which takes effect
 * only through Apply. The host and section elements set a current context, and each pref element
 * copies that context into its change. Question and Apply then read the same list, so the user can
 * be asked between gathering and applying.
 */
#include "prefs/site_prefs.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "prefs/language/language_manager.h"
#include "prefs/prefs_manager.h"
#include "prefs/prefs_string_ids.h"

namespace torvi {
namespace {

/// All that a site-preference file may set.
constexpr std::string_view kPermittedKeys[] = {
    "CompatMode Override", "Minimum Security Level", "AutocompleteOff Disables Vasp",
    "Spoof UserAgent ID",  "Document Mode",          "Local CSS File",
    "Browser CSS File",    "Minimum Font Size",
};

// Compares without regard to case but returns the table's own spelling, so "document mode" gives
// "Document Mode". An unknown name gives an empty view.
std::string_view PermittedKey(WideView name) {
  const auto* key =
      std::ranges::find_if(kPermittedKeys, [&](std::string_view known) { return EqualsIgnoreCase(name, known); });
  return key == std::end(kPermittedKeys) ? std::string_view() : *key;
}

/// The value of the last attribute of that name.
WideView ValueOf(std::span<const SitePrefs::Attribute> attributes, WideView name) {
  WideView value;
  for (const SitePrefs::Attribute& attribute : attributes) {
    if (EqualsIgnoreCase(attribute.name, name)) value = attribute.value;
  }
  return value;
}

/// Keeps the file from writing lines of its own into the question.
WideString OnOneLine(WideView text) {
  WideString line(text);
  std::ranges::replace_if(line, IsAsciiSpace, u' ');
  return line;
}

}  // namespace

void SitePrefs::StartElement(WideView name, std::span<const Attribute> attributes) {
  if (EqualsIgnoreCase(name, u"host")) StartHost(attributes);
  if (EqualsIgnoreCase(name, u"section")) section_ = ToLatin1(ValueOf(attributes, u"name"));
  if (EqualsIgnoreCase(name, u"pref")) AddPreference(attributes);
}

// The context is one value and not a stack: the end of an element leaves it empty and does not
// bring back an outer one. A preference read while the host is empty counts for every host.
void SitePrefs::EndElement(WideView name) {
  if (EqualsIgnoreCase(name, u"host")) host_.clear();
  if (EqualsIgnoreCase(name, u"section")) section_.clear();
}

void SitePrefs::StartHost(std::span<const Attribute> attributes) {
  host_ = ValueOf(attributes, u"name");
  // A host without a name is not listed and its "clean" is ignored, so no removal with an empty
  // host gets into the list. Preferences inside it become global ones, and Question shows them as
  // such.
  if (host_.empty()) return;
  host_list_ += Concat(host_list_.empty() ? u"" : u" ", OnOneLine(host_));
  // The empty key marks a removal. It is queued before the preferences inside the element, so
  // Apply clears the old overrides first and then writes the new ones.
  if (ValueOf(attributes, u"clean") == u"1") changes_.push_back({.host = host_});
}

void SitePrefs::AddPreference(std::span<const Attribute> attributes) {
  // Every name that the element gives must be one that a file may set; any other attribute voids the element.
  const bool understood = std::ranges::all_of(attributes, [](const Attribute& attribute) {
    return EqualsIgnoreCase(attribute.name, u"name") ? !PermittedKey(attribute.value).empty()
                                                     : EqualsIgnoreCase(attribute.name, u"value");
  });
  const std::string_view key = PermittedKey(ValueOf(attributes, u"name"));
  // An element without attributes passes the test above, since all_of is true for an empty range.
  // The key must be tested too, because a change with an empty key would mean a removal.
  if (understood && !key.empty())
    changes_.push_back({host_, section_, NarrowString(key), WideString(ValueOf(attributes, u"value"))});
}

WideString SitePrefs::Question() const {
  WideString global;
  for (const Change& change : changes_) {
    if (change.host.empty()) global += Concat(u'\n', FromLatin1(change.key), u" = ", OnOneLine(change.value));
  }
  // These come first, where a long list of hosts cannot push them out of sight.
  if (!global.empty()) global = Concat(GetLanguageString(kStringSitePrefsGlobalChanges), global, u"\n\n");
  return Concat(global, GetLanguageString(kStringSitePrefsQuestion), u"?\n\n", host_list_);
}

Status SitePrefs::Apply() const {
  PrefsManager& prefs = PrefsManager::Get();
  // Changes run in the order of the file. A refused write does not stop the later ones, and the
  // result tells only of the commit.
  for (const auto& [host, section, key, value] : changes_) {
    if (key.empty())
      prefs.RemoveOverrides(host, OverrideSource::Downloaded);
    else if (host.empty())
      IgnoreStatus(prefs.WritePreferenceByName(section, key, value));
    else
      IgnoreStatus(prefs.WriteOverrideByName(host, section, key, value, OverrideSource::Downloaded));
  }
  return prefs.Commit();
}

}  // namespace torvi
