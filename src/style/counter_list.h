#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "style/computed_values.h"
#include "style/pseudo_element.h"

namespace torvi {

class HtmlElement;
class LayoutProperties;
class LogicalDocument;

/// A piece of generated content: an image, or else a text.
struct GeneratedPiece {
  WideString text;
  StyleImage image;
};

/// The counters and the quote nesting of a document (CSS 2.1 §12.3, §12.4). They are read off the cascaded styles in
/// document order, so boxes register nothing and may be built in any order; a page that shows none costs nothing.
class CounterList {
 public:
  /// What the content property shows for a pseudo-element of `owner`, or for `owner` itself, given the computed style
  /// of that pseudo-element. Neighbouring texts are joined.
  std::vector<GeneratedPiece> ResolveContent(HtmlElement& owner, PseudoElement pseudo,
                                             const LayoutProperties& properties);

  /// After a reflow: counts again, and asks for new boxes for the elements whose generated text is out of date.
  void Update(LogicalDocument& document);

  void Clear();

 private:
  /// The state of the document where a content value stands.
  struct Use {
    /// For each counter() and counters() of the value, the instances in scope, outermost first.
    std::vector<std::vector<int>> counters;
    int quote_depth = 0;

    friend bool operator==(const Use&, const Use&) = default;
  };
  /// The elements in the keys may have been deleted since; they are followed only straight after a count.
  using Uses = std::map<std::pair<HtmlElement*, PseudoElement>, Use>;
  class Counting;

  Uses uses_;
  /// The uses as they were when their text was made.
  Uses shown_;
};

/// The opening or closing quotation mark at a nesting level, from 0, for a value of the quotes property.
WideView GetQuoteText(const CssValue& quotes, int level, bool open);

}  // namespace torvi
