#pragma once

#include <optional>
#include <utility>

#include "document/selection_point.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"

namespace torvi {

class HtmlElement;
class TextSearchRecord;

/// Where a scroll puts its target.
enum class ScrollAlign { CenterIfHidden = 0, Top = 1, Bottom = 2 };

/// Why an element takes the focus.
enum class FocusOrigin { Program = 0, KeyNavigation = 1, SpatialNavigation = 3, Tab = 5 };

/// The choices of PageInteraction::FocusElement and HighlightElement.
struct FocusOptions {
  FocusOrigin origin = FocusOrigin::Program;
  bool clear_selection = true;
  bool scroll_into_view = true;
  bool highlight = true;      ///< Show the navigation highlight.
  bool focus_widget = false;  ///< HighlightElement only: a form control takes the keys as well.
};

/// The choices of PageInteraction::ClearHighlight.
struct HighlightClearing {
  bool send_blur = true;  ///< Tell the page that the element lost the focus.
  bool clear_selection = true;
  bool forget_highlighted = true;  ///< Also drop the element that is highlighted without having the focus.
};

/// The choices of PageInteraction::ClearSelection. The selection itself always goes.
struct SelectionClearing {
  bool clear_highlight = false;        ///< Also clear the highlight, as ClearHighlight does.
  bool drop_search_selection = false;  ///< Also forget where the last text search matched.
};

/// The laid-out page that the user works with, as the folders below layout reach it: the moves of its view to a part
/// of it, its focus and highlight, its text selection and what a scroll must repaint. The document's HtmlDocument
/// implements it.
class PageInteraction {
 public:
  /// True when the document's view has moved. `element`, which may be null, is the element that the area belongs to.
  virtual bool ScrollToRect(const Rect& rect, ScrollAlign align, HtmlElement* element) = 0;

  // Focus and highlight.

  virtual HtmlElement* GetCurrentElement() const = 0;
  virtual HtmlElement* GetHighlightedElement() const = 0;
  virtual void SetCurrentElement(HtmlElement* element, bool clear_selection) = 0;
  virtual void SetHighlightedElement(HtmlElement* element, bool drop_current = false) = 0;
  virtual bool FocusElement(HtmlElement* element, FocusOptions options = {}) = 0;
  virtual bool HighlightElement(HtmlElement* element, FocusOptions options = {}) = 0;
  virtual void ClearHighlight(HighlightClearing clearing = {}) = 0;
  /// The element that the highlight box frames, as the paint device draws it; null when none does.
  virtual HtmlElement* GetHighlightBoxElement() const = 0;

  // Selection.

  /// A selection was begun and not cleared since, though it may hold no text.
  virtual bool HasSelectionStarted() const = 0;
  /// The ends of the selected text, the earlier first; none when no text is selected.
  virtual std::optional<std::pair<SelectionPoint, SelectionPoint>> GetSelectedRange() const = 0;
  /// The first point is where the selection begins, the second where it ends, which may come first.
  virtual void SetSelection(const SelectionPoint& anchor, const SelectionPoint& focus) = 0;
  /// The text control that the selection commands act on, rather than the focused element.
  virtual void SetSelectionFormElement(HtmlElement* element) = 0;

  // What the element tree's selection, default actions and geometry ask of the page.

  virtual HtmlElement* GetHoverElement() const = 0;
  virtual void SetHoverElement(HtmlElement* element, bool restyle = true) = 0;
  /// The element that the pointer holds pressed.
  virtual HtmlElement* GetActiveElement() const = 0;
  virtual void SetActiveElement(HtmlElement* element) = 0;
  /// The form button that a press of the pointer began on.
  virtual HtmlElement* GetCapturedFormElement() const = 0;
  virtual void SetCapturedFormElement(HtmlElement* element) = 0;
  /// Takes the default look off the button that Enter would press.
  virtual void ClearDefaultButton() = 0;
  /// The default action of a dispatched pointer event has run.
  virtual void MouseEventDone() = 0;
  virtual void ScrollToElement(HtmlElement& element, ScrollAlign align = ScrollAlign::CenterIfHidden) = 0;
  virtual void ExpandSelection(int unit) = 0;
  /// Selects the element or the whole page; without `select`, clears and tells whether there was anything to clear.
  virtual bool SelectAllOrElement(bool select, HtmlElement* element = nullptr) = 0;
  virtual bool HasSelection() const = 0;
  virtual WideString GetSelectedText() const = 0;
  virtual std::optional<Rect> GetSelectionBounds() const = 0;
  virtual void ClearSelection(SelectionClearing clearing = {}) = 0;
  /// Steps to the next match of the search, marking the page's own matches.
  virtual bool FindNextMatch(TextSearchRecord& search) = 0;
  /// Drops every reference to an element that leaves the tree.
  virtual void ElementRemoved(HtmlElement& element) = 0;
  /// Moves the ends of the selections out of the element.
  virtual void OnElementRemoved(HtmlElement& element) = 0;

  // Painting.

  /// Layout found content that stays put when the view scrolls, so that a scroll must repaint the whole view.
  virtual bool HasFixedContent() const = 0;
  /// Before a paint of the whole view, which counts that content again.
  virtual void ClearFixedContent() = 0;

 protected:
  ~PageInteraction() = default;
};

}  // namespace torvi
