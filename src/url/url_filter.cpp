/*
 * Decides whether a URL may load, from include and exclude patterns that are read once, at
 * construction. Patterns and names are both lowered, so matching ignores ASCII case.
 */
#include "url/url_filter.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "prefs/collections/file_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/files/prefs_file.h"
#include "url/url_api.h"

namespace torvi {
namespace {

std::vector<WideString> ReadPatterns(PrefsFile& file, WideView section) {
  std::vector<WideString> patterns;
  const PrefsSection lines = file.GetSection(section);
  for (const PrefsEntry& line : lines.Entries())
    patterns.push_back(ToLowerAscii(line.value ? line.key + u'=' + *line.value : line.key));
  return patterns;
}

/// Here "*" may also stand for nothing, so that "http://host/*" covers the host's front page.
bool Matches(WideView text, WideView pattern) {
  const std::vector<WideView> pieces = Split(pattern, '*');
  // The first piece is cut off so that the last cannot reuse its characters: "ab*b" does not match
  // "ab". Middle pieces take their earliest place, which leaves the most text for the rest.
  if (pieces.size() == 1 || !text.starts_with(pieces.front())) return text == pattern;
  text.remove_prefix(pieces.front().size());
  for (size_t index = 1; index + 1 < pieces.size(); ++index) {
    const size_t position = text.find(pieces[index]);
    if (position == text.npos) return false;
    text.remove_prefix(position + pieces[index].size());
  }
  return text.ends_with(pieces.back());
}

}  // namespace

UrlFilter::UrlFilter() {
  PrefsFile file(FilePrefs::Get().GetFile(FilePref::UrlFilter));
  included_ = ReadPatterns(file, u"include");
  excluded_ = ReadPatterns(file, u"exclude");
  exclusion_wins_ = file.ReadInt(u"prefs", u"prioritize excludelist", 1) != 0;
}

bool UrlFilter::IsBlocked(const Url& url) const {
  if ((included_.empty() && excluded_.empty()) || UrlApi::IsLocalSchemeType(url.GetScheme())) return false;
  if (!NetworkPrefs::Get().Boolean(NetworkPref::EnableContentBlocker, url.UniHostName())) return false;
  const WideString name = ToLowerAscii(url.UniName(NameForm::WithoutUserInfo));
  const auto matches = [&name](const WideString& pattern) { return Matches(name, pattern); };
  const bool included = std::ranges::any_of(included_, matches);
  // A name on both lists is blocked only if exclusion wins, the default. A name on neither is
  // blocked only when an include list exists.
  if (std::ranges::any_of(excluded_, matches)) return exclusion_wins_ || !included;
  return !included && !included_.empty();
}

}  // namespace torvi
