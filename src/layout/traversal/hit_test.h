#pragma once

#include <optional>

#include "platform/geometry.h"

namespace torvi {

class DocumentParts;
class HtmlElement;
class LayoutBox;

/// What lies on top at a point of a document. It holds until the next reflow.
struct HitTestResult {
  /// Null when the document has no boxes there.
  LayoutBox* box = nullptr;
  /// The point, from the corner of the box's content or of the word.
  Point offset;
  /// The block that holds the hit and, for a hit on text, its line; in document coordinates.
  Rect block;
  std::optional<Rect> line;

  /// The box's element; for the canvas, the document element.
  HtmlElement* GetElement() const;
};

/// Reflows the document if need be. `point` is in document coordinates.
HitTestResult HitTestDocument(DocumentParts& frames_doc, Point point);
/// The same among the boxes of `root`, an element laid out apart from the page (IsForeignContentRoot); `point` is in
/// the coordinates of its box.
HitTestResult HitTestElementBoxes(DocumentParts& frames_doc, HtmlElement& root, Point point);

}  // namespace torvi
