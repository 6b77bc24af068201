#include "foundation/files/folder_lister.h"

#include "foundation/files/low_level_file.h"
#include "foundation/unicode/character_class.h"

namespace torvi {
namespace {

bool MatchesPattern(WideView name, WideView pattern) {
  size_t in_name = 0;
  size_t in_pattern = 0;
  size_t after_star = pattern.npos;
  size_t star_end = 0;
  while (in_name < name.size()) {
    const char16_t wanted = in_pattern < pattern.size() ? pattern[in_pattern] : 0;
    if (wanted == '*') {
      after_star = ++in_pattern;
      star_end = in_name;
    } else if (wanted == '?' || UnicodeToLower(wanted) == UnicodeToLower(name[in_name])) {
      ++in_pattern;
      ++in_name;
    } else if (after_star != pattern.npos) {
      in_pattern = after_star;
      in_name = ++star_end;
    } else {
      return false;
    }
  }
  return pattern.find_first_not_of('*', in_pattern) == pattern.npos;
}

}  // namespace

std::vector<FolderEntry> ListFolder(Folder folder, WideView pattern, WideView path) {
  WideString base = ResolvePath(path, folder);
  if (!base.empty() && !base.ends_with('\\') && !base.ends_with('/')) base += '\\';
  if (pattern == u"*.*") pattern = u"*";
  std::vector<FolderEntry> entries;
  // An entry tells no write access, so none is asked for.
  for (const auto& [host_name, info] : platform::ListHostFolder(HostPathOf(base), platform::WriteCheck::ModeBitsOnly)) {
    const WideString name = FromUtf8(host_name);
    // A backslash is an ordinary character to the host, but in a device path it would lead somewhere else.
    if (name.find('\\') == name.npos && MatchesPattern(name, pattern))
      entries.push_back({name, base + name, info.length, info.ModifiedSeconds(), info.is_folder});
  }
  return entries;
}

}  // namespace torvi
