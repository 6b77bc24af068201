#pragma once

#include "layout/selection/text_range.h"

namespace torvi {

/// The steps by which a selection is widened.
enum class SelectionUnit { None = 0, Word = 1, Sentence = 2, Block = 3 };

/// Selected text: an anchor, where selecting began, and the end that follows the pointer.
class TextSelection {
 public:
  TextSelection() = default;
  explicit TextSelection(const TextRange& range) : range_(range) {}
  /// From where selecting began to where it ended, which may come first in the document.
  static TextSelection FromAnchorToFocus(const SelectionPoint& anchor, const SelectionPoint& focus);

  const TextRange& range() const { return range_; }
  /// The point where selecting began, and the one that moves; the focus comes first when selecting went backwards.
  const SelectionPoint& anchor() const { return start_moves_ ? range_.end : range_.start; }
  const SelectionPoint& focus() const { return start_moves_ ? range_.start : range_.end; }
  bool IsEmpty() const { return range_.IsEmpty(); }

  /// What a point of the document did to the selection.
  struct Step {
    /// The text that was selected or no longer is.
    TextRange changed;
    /// The text that the point found, which the selection now ends in; null when it found none.
    HtmlElement* found = nullptr;
  };
  /// Starts the selection at a point of the document, or takes its moving end there. A first point that finds no text
  /// is kept, and the selection begins at the text nearest to it once a later point reaches some.
  Step SetAtPoint(DocumentParts& frames_doc, Point point);
  /// Does nothing unless `unit` is the next after the one that the selection has.
  void Expand(DocumentParts& frames_doc, SelectionUnit unit);
  /// Moves the ends out of a subtree that is about to leave the document.
  void ElementRemoved(const HtmlElement& element);

 private:
  TextRange range_;
  SelectionUnit unit_ = SelectionUnit::None;
  bool start_moves_ = false;
  /// Where a selection began that has found no text yet.
  std::optional<Point> pending_anchor_;
};

}  // namespace torvi
