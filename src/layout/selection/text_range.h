#pragma once

#include <optional>
#include <vector>

#include "document/selection_point.h"
#include "platform/geometry.h"

namespace torvi {

class DocumentParts;
class HtmlElement;

/// Some characters of one node.
struct TextSpan {
  HtmlElement* element = nullptr;
  int start = 0;
  int end = 0;
};

/// The text between two points, of which `start` is not the later.
struct TextRange {
  SelectionPoint start;
  SelectionPoint end;

  static TextRange Between(const SelectionPoint& a, const SelectionPoint& b) {
    return b.Precedes(a) ? TextRange{b, a} : TextRange{a, b};
  }
  /// From the first to the last text that an element shows; empty without any.
  static TextRange OfContents(HtmlElement& element);

  bool IsEmpty() const { return !start.element || start == end; }
  /// A span that the range goes on after ends one character beyond its text.
  std::optional<TextSpan> GetPartIn(const HtmlElement& text) const;
  /// The parts in all text nodes, in document order.
  std::vector<TextSpan> GetSpans() const;
  /// Around the characters that are shown, looking only at `area` if one is given; in document coordinates.
  std::optional<Rect> GetBounds(DocumentParts& frames_doc, std::optional<Rect> area = {}) const;
};

/// The boundary between characters that is nearest to a point of the document; it has no element when no text is near.
/// With a `corner`, the boundary nearest to the corner on the lines that lie between it and the point.
SelectionPoint FindNearestSelectionPoint(DocumentParts& frames_doc, Point point, std::optional<Point> corner = {});

}  // namespace torvi
