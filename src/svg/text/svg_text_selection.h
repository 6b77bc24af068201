// The selected characters of one SVG document, and the user's pointer that makes them.
#pragma once

#include <memory>
#include <optional>

#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"
#include "platform/status_codes.h"
#include "svg/text/svg_text_painter.h"
#include "svg/values/svg_geometry.h"

namespace torvi {

class HtmlElement;
class SvgDocumentContext;
class SvgEditableText;

/// Draws the text root again, as it now is, with its highlight and caret.
void SvgRepaintText(SvgDocumentContext& document, HtmlElement& root);

/// A range of characters inside one text root (a text or textArea element). A press on text starts it, dragging
/// beyond the threshold extends it to the character under the pointer, and a click without a drag leaves it
/// collapsed at the press. Points are where hit tests found characters; positions are in the document's pixels.
class SvgTextSelection {
 public:
  /// In document pixels, on either axis.
  static constexpr float kDragThreshold = 4;

  explicit SvgTextSelection(SvgDocumentContext& document);
  ~SvgTextSelection();

  HtmlElement* root() const { return root_; }
  SvgTextPoint start() const { return start_; }
  SvgTextPoint end() const { return end_; }
  SvgTextPoint pending() const { return pending_; }
  bool IsActive() const { return active_; }
  bool IsDragging() const { return dragging_; }
  /// No root, an empty end, or both ends at one place.
  bool IsEmpty() const;
  /// The two ends in text order.
  void GetOrdered(SvgTextPoint& first, SvgTextPoint& last) const;

  /// Where the selected text shows on the screen: the text root's screen rectangle, empty when nothing is selected
  /// or the root has not been drawn where it now stands.
  Rect GetBounds() const;
  /// Whether the painter highlights the selected characters.
  bool IsHighlightShown() const { return highlight_shown_; }
  /// The selected characters are drawn as plain text again; the selection itself stays. Extending or making a
  /// selection shows the highlight again.
  void HideHighlight();

  void Clear();
  /// Selects from `start` to `end`, inside the text root of the start's node; STATUS_ERROR when it has none.
  [[nodiscard]] Status Select(SvgTextPoint start, SvgTextPoint end);
  /// Everything that a text root lays out.
  [[nodiscard]] Status SelectAll(HtmlElement& root);
  /// The place `offset` characters into the text of the root's text nodes and trefs, counted in document order: in
  /// the first of them whose text reaches that far. None when the text is shorter.
  static std::optional<SvgTextPoint> FindPoint(HtmlElement& root, size_t offset);
  /// The character found under the pointer by the last hit test; a point on anything but a text node or tref
  /// changes nothing.
  void SetPendingPoint(SvgTextPoint point);
  /// Where the last pointer event happened.
  void SetPointerPosition(SvgPoint position) { last_position_ = position; }
  SvgPoint last_position() const { return last_position_; }

  /// A press on `target` at the last pointer position. STATUS_ERROR when no text root lies at or below it; the
  /// caller then clears the selection. In editable text the press also places the caret.
  [[nodiscard]] Status OnPointerDown(HtmlElement& target);
  void OnPointerMove(SvgPoint position);
  void OnPointerUp(SvgPoint position);
  /// The characters selected as layout shows them; empty while dragging or when nothing is selected.
  WideString GetSelectedText() const;

  /// The element is leaving the tree: ends and the root inside it are dropped.
  void OnNodeRemoved(const HtmlElement& element);
  /// The object that edits the root, made on the first press into editable text; null elsewhere.
  SvgEditableText* editable() const { return editable_.get(); }
  /// Makes the object that edits `root` when there is none for it; null when memory is short.
  SvgEditableText* GetEditable(HtmlElement& root);

 private:
  bool IsBeyondThreshold(SvgPoint position) const;
  /// The root is drawn again, with or without its highlight.
  void Invalidate();

  SvgDocumentContext& document_;
  HtmlElement* root_ = nullptr;
  SvgTextPoint start_, end_, pending_;
  SvgPoint press_position_, last_position_;
  bool dragging_ = false;
  bool active_ = false;
  bool moved_ = false;  ///< The pointer went beyond the threshold during this drag.
  bool highlight_shown_ = false;
  /// The screen areas that the selection covered before and after its changes, drawn again with the root.
  Rect changed_rect_;
  std::unique_ptr<SvgEditableText> editable_;
};

}  // namespace torvi
