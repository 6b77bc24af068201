#pragma once

#include <cstdint>

#include "foundation/containers/flags.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class HtmlElement;
struct AttrKey;

/// The dynamic states that TreeLayout::UpdatePseudoClasses recomputes.
enum class PseudoClassChange : uint32_t {
  Link = 1,
  Visited = 2,
  Active = 4,
  Hover = 8,
  Focus = 0x100,
  NavigationHighlight = 0x200,
  FormStates = 0x1fff000,  ///< Every state that a form control's value computes.
};
using PseudoClassChanges = Flags<PseudoClassChange>;

/// What the element tree and the document profile tell the layout of their tree: the changes that restyle and lay out
/// again, and what the document says of its view. The layout workplace implements it, and the logical document owns
/// it.
class TreeLayout {
 public:
  virtual ~TreeLayout() = default;

  /// Recomputes the dynamic pseudo-classes in `changed` and marks for restyle the element and, `with_range`, those
  /// that selectors can reach from it.
  virtual void UpdatePseudoClasses(HtmlElement& element, PseudoClassChanges changed, bool with_range = true) = 0;
  /// An attribute was set or removed: restyles, and redoes as much of the layout as the attribute can affect.
  virtual void AttributeChanged(HtmlElement& element, AttrKey attribute) = 0;
  /// The element leaves the tree: its box is told nothing more.
  virtual void RemoveDirtyElement(HtmlElement& element) = 0;
  /// Runs the cascade for every element whose style is not valid, and marks what changed.
  virtual void RestylePending() = 0;

  /// The document is one written for handheld devices.
  virtual void SetHandheldDocument() = 0;
  /// The content of a viewport META element.
  virtual void SetViewportMeta(WideView content) = 0;
  /// Whether the document has given its view a width or an initial scale.
  virtual bool IsViewportDeclared() const = 0;
  /// The width that media queries test, which follows the root's width while the root may be as wide as its content
  /// asks, and is else the viewport's.
  virtual int GetMediaWidth() const = 0;
  /// False for text that is stored in visual order and must not be reordered.
  virtual void SetLogicalOrder(bool logical) = 0;
};

}  // namespace torvi
