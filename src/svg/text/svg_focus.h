// Keyboard and joystick navigation between the focusable elements of an SVG document.
#pragma once

#include <optional>

#include "document/attributes/attr_key.h"
#include "foundation/status.h"
#include "platform/geometry.h"

namespace torvi {

class FramesDocument;
class HtmlElement;
class SvgDocumentContext;

/// Walks the focusable elements of one SVG document in document order, forward or backward, optionally only those
/// whose screen rectangle meets a filter rectangle (in the pixels of the document's render job). It borrows the tree,
/// which must not change while it is used.
class SvgFocusIterator {
 public:
  /// STATUS_ERROR when `start` lies in no SVG document. A filter of width or height below 1 filters nothing.
  [[nodiscard]] Status Init(FramesDocument* document, HtmlElement& start, const std::optional<Rect>& filter);

  /// The next focusable element after the current one; from the root when there is none, unless the last Prev
  /// found an element. Null when there is no more.
  HtmlElement* Next();
  HtmlElement* Prev();
  HtmlElement* current() const { return current_; }

 private:
  /// What the focus test says of a node.
  enum class Verdict { Focusable, Descend, SkipSubtree };
  Verdict Test(HtmlElement& node) const;
  /// Whether neither the node nor anything in it can take the focus.
  bool SkipsSubtree(const HtmlElement& node) const;
  HtmlElement* Walk(HtmlElement* from, bool forward);
  HtmlElement* After(HtmlElement& node, bool skip_subtree) const;
  HtmlElement* Before(HtmlElement& node) const;

  FramesDocument* frames_ = nullptr;
  SvgDocumentContext* document_ = nullptr;
  HtmlElement* current_ = nullptr;
  Rect filter_;
  bool found_backward_ = false;
  bool found_forward_ = false;
};

/// The element that a nav-* attribute of `element` names for a direction in degrees (0 right, 90 up) among `count`
/// directions; with 2 directions an angle of 180 or more is nav-next, a smaller one nav-prev. Nothing for "auto".
HtmlElement* SvgNavDirectionTarget(const HtmlElement& element, int angle, int count);
/// The element that one navigation attribute names: the element itself for "self", an element of the same document
/// for a reference; nothing for "auto", a reference into another document or none that resolves.
HtmlElement* SvgNavTarget(const HtmlElement& element, AttrKey attribute);

}  // namespace torvi
