#pragma once

#include <unordered_map>
#include <vector>

#include "layout/paint/paint_document.h"
#include "layout/selection/page_text.h"

namespace torvi {

struct TextSearchOptions;

/// Where `wanted` starts in the page's text, in order. Its spaces also match no-break spaces and line breaks, but no
/// occurrence leaves its block. Occurrences may overlap.
std::vector<size_t> FindOccurrences(DocumentParts& frames_doc, const PageText& page, WideView wanted,
                                    const TextSearchOptions& options);

/// All occurrences of a text in one document, of which one may be the current.
class SearchMatches {
 public:
  SearchMatches(DocumentParts& frames_doc, WideView wanted, const TextSearchOptions& options);

  size_t size() const { return matches_.size(); }
  /// Makes the next match current, or the first when none is. Nothing when that runs off the end.
  std::optional<TextRange> Step(bool forward);
  /// Appends the parts of matches in a text node.
  void GetHighlights(const HtmlElement& text, std::vector<TextHighlight>& ranges) const;
  /// Drops the matches that reach into a subtree.
  void ElementRemoved(const HtmlElement& element);

 private:
  /// One occurrence, with a span for each node that it touches.
  struct Match {
    std::vector<TextSpan> spans;
    bool is_current = false;
  };

  void BuildIndex();

  std::vector<Match> matches_;
  std::unordered_map<const HtmlElement*, std::vector<const Match*>> by_element_;
};

}  // namespace torvi
