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
  const std::string host_base = HostPathOf(base);
  // Names are matched before anything is read of their entries, which most often are not wanted.
  std::vector<std::pair<std::string, FolderEntry>> found;
  for (std::string& host_name : platform::ListHostFolderNames(host_base)) {
    const WideString name = FromUtf8(host_name);
    // A backslash is an ordinary character to the host, but in a device path it would lead somewhere else.
    if (name.find('\\') != name.npos || !MatchesPattern(name, pattern)) continue;
    // An entry tells no write access, so none is asked for.
    const auto info = platform::StatHostPath(host_base + '/' + host_name, platform::WriteCheck::ModeBitsOnly);
    if (!info) continue;
    found.emplace_back(std::move(host_name),
                       FolderEntry{name, base + name, info->length, info->ModifiedSeconds(), info->is_folder});
  }
  std::ranges::sort(found, {}, &std::pair<std::string, FolderEntry>::first);
  std::vector<FolderEntry> entries;
  entries.reserve(found.size());
  for (auto& [host_name, entry] : found) entries.push_back(std::move(entry));
  return entries;
}

}  // namespace torvi
