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
/// `top` and the nodes below it in document order, or only those below it that are actual. A step never climbs
/// above `top`, so that a walk costs the size of the subtree however deep in its tree the subtree lies. A walk with
/// `kMarkedOnly` passes over every node below `top` that has none of its marks, with all below it: the marks are those
/// that an ancestor of every node that has them has too.
template <bool kActualOnly, bool kMarkedOnly = false>
class SubtreeRange {
 public:
  struct Iterator {
    using value_type = HtmlElement;
    using difference_type = std::ptrdiff_t;

    HtmlElement& operator*() const { return *node; }
    Iterator& operator++() {
      do node = Step();
      while (kActualOnly && node && !node->IsActual());
      return *this;
    }
    Iterator operator++(int) {
      const Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return node == other.node; }

    HtmlElement* node = nullptr;
    const HtmlElement* top = nullptr;
    ElementFlags marks;

   private:
    HtmlElement* Visited(HtmlElement* candidate) const {
      if constexpr (kMarkedOnly)
        while (candidate && !candidate->HasFlag(marks)) candidate = candidate->next();
      return candidate;
    }
    HtmlElement* Step() const {
      if (HtmlElement* child = Visited(node->first_child())) return child;
      for (const HtmlElement* at = node; at && at != top; at = at->parent())
        if (HtmlElement* sibling = Visited(at->next())) return sibling;
      return nullptr;
    }
  };

  explicit SubtreeRange(const HtmlElement& top, ElementFlags marks = {})
      : top_(const_cast<HtmlElement*>(&top)), marks_(marks) {}
  Iterator begin() const { return {top_, top_, marks_}; }
  Iterator end() const { return {}; }

 private:
  HtmlElement* top_;
  ElementFlags marks_;
};

/// `top` and its descendants in document order.
inline auto Subtree(const HtmlElement& top) { return SubtreeRange<false>(top); }
/// `top` and its actual descendants in document order.
inline auto ActualSubtree(const HtmlElement& top) { return SubtreeRange<true>(top); }
/// `top` and those of its descendants, or of its actual descendants, that have one of `marks`, in document order.
inline auto MarkedSubtree(const HtmlElement& top, ElementFlags marks) { return SubtreeRange<false, true>(top, marks); }
inline auto MarkedActualSubtree(const HtmlElement& top, ElementFlags marks) {
  return SubtreeRange<true, true>(top, marks);
}

/// The first node of a range that `wanted` accepts.
HtmlElement* FindElement(const auto& range, const auto& wanted) {
  for (HtmlElement& node : range)
    if (wanted(node)) return &node;
  return nullptr;
}

}  // namespace torvi
