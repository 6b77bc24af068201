#pragma once

#include <optional>

#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"

namespace torvi {

class DocumentRendering;
class PageInteraction;
class HtmlElement;
class TextSearchRecord;
struct SelectionClearing;

/// Focus, hover and selection of one document, as far as they span its frames. The page's own view holds them; the
/// queries that a frameset cannot answer ask the document of the active frame.
class DocumentSelection {
 public:
  explicit DocumentSelection(DocumentRendering& document) : document_(document) {}
  DocumentSelection(const DocumentSelection&) = delete;
  DocumentSelection& operator=(const DocumentSelection&) = delete;

  /// The focused element, else the highlighted one, else the body.
  HtmlElement* GetFocusTarget() const;
  HtmlElement* GetHighlightedElement() const;
  HtmlElement* GetHoverElement() const;
  void SetHoverElement(HtmlElement* element);

  void ExpandSelection(int unit);
  bool HasSelection() const;
  WideString GetSelectedText() const;
  std::optional<Rect> GetSelectionBounds() const;
  /// Clears the selections of this document and of its frames.
  void ClearSelection(SelectionClearing clearing);
  bool SelectAllOrElement(bool select);
  /// Every document of the window, from the top one down.
  bool SelectAllInWindow(bool select);
  /// Steps through the matches of this document and its frames.
  bool FindNextMatch(TextSearchRecord& search);

  /// The element leaves the tree: the active element moves to its parent, and no selection ends in it.
  void OnElementUnlinked(HtmlElement& element);

 private:
  /// The view of the innermost document along the chain of active frames.
  PageInteraction* GetActivePage() const;

  DocumentRendering& document_;
};

}  // namespace torvi
