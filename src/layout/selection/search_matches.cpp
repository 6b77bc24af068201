/*
 * Finds a wanted text in a page and keeps each occurrence as a match made of node spans.
 * FindOccurrences compares folded copies of the text and the pattern, and since Fold keeps the
 * length, an index in the copy also holds in the PageText that supplies the spans. The matches are
 * then indexed by element, so GetHighlights needs no search through them. Step moves the flag that
 * GetHighlights reads to tell the current match from the others.
 */
#include "layout/selection/search_matches.h"

#include <algorithm>

#include "document/tree/element_range.h"
#include "foundation/unicode/character_class.h"
#include "layout/selection/text_search_record.h"

namespace torvi {
namespace {

// Replaces characters one for one and never adds or drops any, as indexes in the result are used
// on the unfolded text. Block and cell breaks stay, so a space in the pattern does not match them.
WideString Fold(WideView text, bool match_case) {
  WideString folded(text);
  for (char16_t& c : folded) {
    if (c == u'\u00A0' || c == PageText::kLineBreak) c = u' ';
    if (!match_case) c = UnicodeToLower(c);
  }
  return folded;
}

bool IsWholeWord(WideView text, size_t start, size_t end) {
  return (start == 0 || !UniIsAlnum(text[start - 1])) && (end == text.size() || !UniIsAlnum(text[end]));
}

}  // namespace

std::vector<size_t> FindOccurrences(DocumentParts& frames_doc, const PageText& page, WideView wanted,
                                    const TextSearchOptions& options) {
  std::vector<size_t> found;
  if (wanted.empty()) return found;
  const WideString text = Fold(page.text(), options.match_case);
  const WideString pattern = Fold(wanted, options.match_case);
  const auto is_in_link = [&](const TextSpan& span) { return span.element->FindLinkAncestor(&frames_doc) != nullptr; };
  // Advancing by one instead of by the pattern's length finds overlaps: "aa" in "aaa" is found at
  // 0 and at 1.
  for (size_t start = text.find(pattern); start != text.npos; start = text.find(pattern, start + 1)) {
    if (options.whole_words && !IsWholeWord(text, start, start + pattern.size())) continue;
    const std::vector<TextSpan> spans = page.GetSpans(start, start + pattern.size());
    // An occurrence made up only of breaks has no node characters and is dropped, as Step needs a
    // first and a last span. For links, every span must lie in one, though not necessarily the
    // same one.
    if (!spans.empty() && (!options.links_only || std::ranges::all_of(spans, is_in_link))) found.push_back(start);
  }
  return found;
}

SearchMatches::SearchMatches(DocumentParts& frames_doc, WideView wanted, const TextSearchOptions& options) {
  const PageText page(frames_doc, PageText::Controls::Include);
  for (const size_t start : FindOccurrences(frames_doc, page, wanted, options)) {
    matches_.push_back({page.GetSpans(start, start + wanted.size())});
  }
  BuildIndex();
}

// The index points into `matches_`, so it must be rebuilt after any change that moves or removes
// its elements.
void SearchMatches::BuildIndex() {
  by_element_.clear();
  for (const Match& match : matches_) {
    for (const TextSpan& span : match.spans) {
      std::vector<const Match*>& in_element = by_element_[span.element];
      // Matches are handled one after another, so comparing with the last entry is enough to list
      // a match once per element.
      if (in_element.empty() || in_element.back() != &match) in_element.push_back(&match);
    }
  }
}

std::optional<TextRange> SearchMatches::Step(bool forward) {
  const auto current = std::ranges::find_if(matches_, &Match::is_current);
  ptrdiff_t next = forward ? 0 : std::ssize(matches_) - 1;
  if (current != matches_.end()) {
    // The flag is cleared before the range check. After running off the end no match is current,
    // and the next call starts at the first match, or at the last when going backwards.
    current->is_current = false;
    next = current - matches_.begin() + (forward ? 1 : -1);
  }
  if (next < 0 || next >= std::ssize(matches_)) return std::nullopt;
  Match& match = matches_[next];
  match.is_current = true;
  return TextRange::Between({match.spans.front().element, match.spans.front().start},
                            {match.spans.back().element, match.spans.back().end});
}

void SearchMatches::GetHighlights(const HtmlElement& text, std::vector<TextHighlight>& ranges) const {
  const auto found = by_element_.find(&text);
  if (found == by_element_.end()) return;
  for (const Match* match : found->second) {
    const auto kind = match->is_current ? TextHighlight::Kind::CurrentMatch : TextHighlight::Kind::OtherMatch;
    for (const TextSpan& span : match->spans) {
      if (span.element == &text) ranges.push_back({span.start, span.end, kind});
    }
  }
}

void SearchMatches::ElementRemoved(const HtmlElement& element) {
  // Most removals touch no match; looking up the subtree's nodes first spares the pass over all
  // matches and the rebuild.
  if (!FindElement(Subtree(element), [this](const HtmlElement& node) { return by_element_.contains(&node); })) return;
  std::erase_if(matches_, [&element](const Match& match) {
    return std::ranges::any_of(match.spans, [&](const TextSpan& span) { return element.IsAncestorOf(span.element); });
  });
  BuildIndex();
}

}  // namespace torvi
