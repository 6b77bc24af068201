/*
 * Loads the search engines from an ini file once and turns a query into an address by putting its
 * encoded form in place of the "%s".
 */
#include "url/search_engine_manager.h"

#include "foundation/files/file_object.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"
#include "network/names/url_escape.h"
#include "prefs/files/prefs_file.h"

namespace torvi {

std::optional<WideString> SearchEngine::MakeSearchAddress(WideView query) const {
  constexpr WideView kPlaceholder = u"%s";
  const size_t position = address.find(kPlaceholder);
  query = StripSpace(query);
  // The blanks are stripped first, so a query of blanks alone counts as empty. An address without
  // "%s" gives no result either.
  if (query.empty() || position == address.npos) return {};
  return WideString(address).replace(position, kPlaceholder.size(), FromLatin1(EncodeQueryValue(ToUtf8(query))));
}

const std::vector<SearchEngine>& SearchEngineManager::Engines() {
  if (engines_) return *engines_;
  const FileObject own(u"search.ini", Folder::UserPrefs);
  // The user's own file replaces the other one as a whole; the two are not merged.
  PrefsFile file(own.Exists() ? own.GetFullPath() : ResolvePath(u"search.ini", Folder::Ini));
  std::vector<SearchEngine> engines;
  for (const WideString& section : file.GetSectionNames())
    if (StartsWithIgnoreCase(section, "Search Engine") && file.HasKey(section, u"URL"))
      engines.push_back(
          {file.ReadString(section, u"Name"), file.ReadString(section, u"Key"), file.ReadString(section, u"URL")});
  // An empty list is stored too, so the file is not read again.
  return engines_.emplace(std::move(engines));
}

const SearchEngine* SearchEngineManager::FindByKey(char16_t key) {
  for (const SearchEngine& engine : Engines())
    if (UniStrEqualNoCase(engine.key, WideView(&key, 1))) return &engine;
  return nullptr;
}

}  // namespace torvi
