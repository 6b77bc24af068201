// The walks of the tree as ranges: `for (HtmlElement& child : Children(parent))`.
// The loop's body must not remove the node that it is given.
#pragma once

#include <iterator>
#include <utility>

#include "document/html_element.h"

namespace torvi {

/// The nodes from `first` up to but not including `stop`, each found from the one before it by `Step`.
template <HtmlElement* (HtmlElement::*Step)() const>
class ElementRange {
 public:
  /// The position of a walk.
  struct Iterator {
    using value_type = HtmlElement;
    using difference_type = std::ptrdiff_t;

    HtmlElement& operator*() const { return *node; }
    Iterator& operator++() {
      node = (node->*Step)();
      return *this;
    }
    Iterator operator++(int) { return std::exchange(*this, {(node->*Step)()}); }
    bool operator==(const Iterator&) const = default;

    HtmlElement* node = nullptr;
  };

  explicit ElementRange(const HtmlElement* first, const HtmlElement* stop = nullptr)
      : first_{const_cast<HtmlElement*>(first)}, stop_{const_cast<HtmlElement*>(stop)} {}
  Iterator begin() const { return first_; }
  Iterator end() const { return stop_; }

 private:
  Iterator first_;
  Iterator stop_;
};

inline auto Children(const HtmlElement& parent) { return ElementRange<&HtmlElement::next>(parent.first_child()); }
inline auto ActualChildren(const HtmlElement& parent) {
  return ElementRange<&HtmlElement::NextSiblingActual>(parent.FirstChildActual());
}
inline auto Ancestors(const HtmlElement& node) { return ElementRange<&HtmlElement::parent>(node.parent()); }
inline auto SelfAndAncestors(const HtmlElement& node) { return ElementRange<&HtmlElement::parent>(&node); }
/// `top` and its descendants in document order.
inline auto Subtree(const HtmlElement& top) { return ElementRange<&HtmlElement::Next>(&top, top.NextSibling()); }
/// `top` and its actual descendants in document order.
inline auto ActualSubtree(const HtmlElement& top) {
  const HtmlElement* stop = top.NextSibling();
  return ElementRange<&HtmlElement::NextActual>(&top, stop && !stop->IsActual() ? stop->NextActual() : stop);
}

/// The first node of a range that `wanted` accepts.
HtmlElement* FindElement(const auto& range, const auto& wanted) {
  for (HtmlElement& node : range)
    if (wanted(node)) return &node;
  return nullptr;
}

}  // namespace torvi
