/*
 * Turns a comma-separated text into severity thresholds for sources and hosts, and tests messages
 * against them. Parse fills the source table directly and sends "@" items through SetHostLevel,
 * which keeps the host list sorted; FindHostLevel relies on that order to take its first hit.
 * Accepts asks for a host level first, then the source's level, then the default.
 */
#include "foundation/console/console_filter.h"

#include <algorithm>

#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "foundation/strings/string_utilities.h"

namespace torvi {
namespace {

bool Covers(WideView pattern, WideView host) {
  if (pattern.ends_with('*')) return StartsWithIgnoreCase(host, pattern.substr(0, pattern.size() - 1));
  return EndsWithIgnoreCase(host, pattern) &&
         (host.size() == pattern.size() || host[host.size() - pattern.size() - 1] == '.');
}

}  // namespace

void ConsoleFilter::Parse(WideView text, ConsoleSeverity item_level) {
  for (const WideView item : UniStrTok(text, u",")) {
    const std::vector<WideView> parts = UniStrSplit(item, u"=", u" \t", 2);
    if (parts.empty()) continue;
    // INT32_MAX stands for a missing level, so the range test below turns it into `item_level`.
    // "css=-3" becomes 0, while "css=9" exceeds DoNotLog and also falls back to `item_level`.
    const int given = parts.size() > 1 && !parts[1].empty() ? std::max(UniAtoi(parts[1]), 0) : INT32_MAX;
    const ConsoleSeverity level =
        given <= static_cast<int>(ConsoleSeverity::DoNotLog) ? ConsoleSeverity(given) : item_level;
    if (parts[0].starts_with('@')) SetHostLevel(parts[0].substr(1), level);
    for (size_t source = 0; source < kConsoleSourceCount; ++source) {
      if (EqualsAscii(parts[0], ConsoleSourceName(ConsoleSource(source)))) source_levels_[source] = level;
    }
  }
}

WideString ConsoleFilter::Format(bool with_levels) const {
  WideString text;
  for (size_t source = 0; source < kConsoleSourceCount; ++source) {
    if (source_levels_[source])
      AppendFormat(text, with_levels ? u",%s=%d" : u",%s", ConsoleSourceName(ConsoleSource(source)),
                   *source_levels_[source]);
  }
  for (const auto& [host, level] : hosts_) AppendFormat(text, u",@%s=%d", host, level);
  // Each item was written with a comma in front, so the first one is dropped.
  return text.erase(0, 1);
}

bool ConsoleFilter::Accepts(uint32_t id, const ConsoleMessage& message) const {
  return id > start_id_ && message.severity >= FindHostLevel(message.url).value_or(GetSourceLevel(message.source));
}

ConsoleSeverity ConsoleFilter::GetSourceLevel(ConsoleSource source) const {
  return source_levels_[static_cast<size_t>(source)].value_or(default_level_);
}

// Removing the old entry first leaves one level per host. The new one goes before the first entry
// that is no longer than itself, which keeps the list longest first.
void ConsoleFilter::SetHostLevel(WideView host, ConsoleSeverity level) {
  std::erase_if(hosts_, [host](const HostLevel& entry) { return EqualsIgnoreCase(entry.host, host); });
  const auto shorter =
      std::ranges::find_if(hosts_, [host](const HostLevel& entry) { return entry.host.size() <= host.size(); });
  hosts_.insert(shorter, {ToLowerAscii(host), level});
}

std::optional<ConsoleSeverity> ConsoleFilter::FindHostLevel(WideView url) const {
  constexpr WideView kHostMark = u"://";
  const size_t mark = url.find(kHostMark);
  if (mark == url.npos) return std::nullopt;
  url.remove_prefix(mark + kHostMark.size());
  const WideView host = url.substr(0, url.find_first_of(u":/"));
  const auto found = std::ranges::find_if(hosts_, [host](const HostLevel& entry) { return Covers(entry.host, host); });
  return found == hosts_.end() ? std::nullopt : std::optional(found->level);
}

}  // namespace torvi
