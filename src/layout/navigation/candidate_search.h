#pragma once

#include <optional>
#include <span>

#include "layout/navigation/navigation_filter.h"
#include "layout/navigation/navigation_score.h"

namespace torvi {

/// One search of one document for the element that the highlight moves to. Rectangles are in its coordinates.
struct CandidateSearch {
  NavigationDirection direction;
  NavigationFilter filter;
  /// What is visible.
  Rect area;
  Rect from;
  /// A scrolling box to which the search is confined.
  const HtmlElement* container = nullptr;
  /// The elements that the move starts from or has passed. Neither they nor their ancestors are found.
  std::span<const HtmlElement* const> passed;
};

/// What a search found: something to highlight, or something to search next.
struct NavigationCandidate {
  enum class Kind { Element, ScrollingBox, Frame };

  Kind kind;
  HtmlElement* element;
  Rect rect;
};

std::optional<NavigationCandidate> FindNavigationCandidate(DocumentParts& document, const CandidateSearch& search);

/// Whether navigation goes inside the element and scrolls it.
bool ShowsScrollbars(const HtmlElement& element);

}  // namespace torvi
