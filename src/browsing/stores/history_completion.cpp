// Completing a typed address from the history: the prefix rows that the text can stand for, and the entries of
// each row whose keys begin with the rest of the text.
#include <algorithm>

#include "browsing/stores/global_history.h"
#include "browsing/stores/history_prefix_table.h"
#include "foundation/strings/string_utilities.h"
#include "foundation/time/clock.h"
#include "foundation/unicode/character_class.h"

namespace torvi {
namespace {

/// Host names ignore case and paths do not, so only what comes before the first "/" is made lower case.
WideString LowerUntilSlash(WideView text) {
  WideString lower(text);
  for (char16_t& c : lower) {
    if (c == u'/') break;
    c = UnicodeToLower(c);
  }
  return lower;
}

}  // namespace

/// The markers of the rows that `lower` can stand for, the best first; `by_short` says whether they were found by
/// the short form of a prefix.
void GlobalHistory::CollectRows(WideView lower, std::vector<HistoryObject*>& markers) const {
  const WideString* longest = prefixes_.LongestPrefixWithValue(lower);
  if (!longest) return prefixes_.CollectLongestPrefixSlots(lower, HistoryType::Folder, markers);
  markers.push_back(prefixes_.GetValue(*longest));
  if (lower.size() == longest->size()) {
    // The whole prefix is typed: every longer one may follow.
    return prefixes_.CollectByPrefix(*longest, HistoryType::Folder, AddressTree::kAllSlots, markers, true);
  }
  // The longer prefixes that go on with what was typed after the longest one. When the text ends inside a longer
  // prefix, only its last character is compared.
  const size_t matched = prefixes_.MatchedLength(lower);
  const WideView rest = matched == lower.size() ? lower.substr(matched - 1) : lower.substr(matched);
  prefixes_.CollectByPrefix(Concat(*longest, rest), HistoryType::Folder, AddressTree::kAllSlots, markers, true);
}

std::vector<const HistoryPageEntry*> GlobalHistory::CollectCandidatesRaw(WideView typed) const {
  std::vector<const HistoryPageEntry*> candidates;
  const WideView text = StripSpace(typed, TextEnds::Leading);
  if (text.empty()) return candidates;
  WideString lower(text);
  std::ranges::transform(lower, lower.begin(), UnicodeToLower);

  std::vector<HistoryObject*> markers;
  CollectRows(lower, markers);
  const bool by_short = !prefixes_.LongestPrefixWithValue(lower);

  std::vector<HistoryObject*> found;
  for (const HistoryObject* object : markers) {
    const size_t row = static_cast<size_t>(static_cast<const HistoryPrefixMarker*>(object)->GetRow());
    const WideView prefix = by_short ? kHistoryPrefixTable[row].short_form : kHistoryPrefixTable[row].full;
    const WideString rest = text.size() >= prefix.size() ? LowerUntilSlash(text.substr(prefix.size())) : WideString();
    if (!rest.empty()) {
      items_.CollectByPrefix(rest, HistoryType::PageEntry, static_cast<int>(row), found);
    } else if (kHistoryPrefixTable[row].list_all) {
      items_.CollectAll(HistoryType::PageEntry, static_cast<int>(row), found);
    }
  }
  if (markers.empty())
    items_.CollectByPrefix(LowerUntilSlash(text), HistoryType::PageEntry, AddressTree::kAllSlots, found);
  for (const HistoryObject* object : found) candidates.push_back(static_cast<const HistoryPageEntry*>(object));
  return candidates;
}

std::vector<VisitedPage> GlobalHistory::CollectCandidates(WideView text) const {
  std::vector<VisitedPage> pages;
  for (const HistoryPageEntry* entry : CollectCandidatesRaw(text)) pages.push_back(ToVisitedPage(*entry));
  return pages;
}

/// An address field lists the candidates as they are found: by prefix row, then in the order of the addresses.
std::vector<Suggestion> GlobalHistory::SuggestPages(WideView typed) const {
  std::vector<Suggestion> suggestions;
  for (VisitedPage& page : CollectCandidates(typed))
    suggestions.push_back({std::move(page.address), std::move(page.title)});
  return suggestions;
}

std::vector<VisitedPage> GlobalHistory::CollectRankedCandidates(WideView text) const {
  std::vector<const HistoryPageEntry*> entries = CollectCandidatesRaw(text);
  size_t end = entries.size();
  for (size_t i = 0; i < end;) {
    if (entries[i]->GetStoredInterval() == HistoryPageEntry::kVisitedOnce) {
      std::swap(entries[i], entries[--end]);
    } else {
      ++i;
    }
  }
  const auto once = entries.begin() + static_cast<ptrdiff_t>(end);
  std::stable_sort(entries.begin(), once,
                   [](const auto* a, const auto* b) { return a->GetStoredInterval() < b->GetStoredInterval(); });
  std::stable_sort(once, entries.end(),
                   [](const auto* a, const auto* b) { return a->GetLastVisit() > b->GetLastVisit(); });
  std::vector<VisitedPage> pages;
  for (const HistoryPageEntry* entry : entries) pages.push_back(ToVisitedPage(*entry));
  return pages;
}

}  // namespace torvi
