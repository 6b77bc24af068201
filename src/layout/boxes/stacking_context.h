#pragma once

#include <vector>

namespace torvi {

class LayoutBox;
class TraversalObject;

/// The positioned and translucent boxes that are painted with one box, in z order (CSS 2.1 §9.9).
/// PositionedLayout fills it anew after every pass.
class StackingContext {
 public:
  void Clear() { elements_.clear(); }
  bool IsEmpty() const { return elements_.empty(); }
  /// Boxes are added in tree order; call Sort after the last.
  void Insert(LayoutBox& box) { elements_.push_back(&box); }
  void Sort();

  /// Walks the elements with a negative z-index, or the others. `owner` is the box that the context belongs to.
  void TraverseNegative(TraversalObject& traversal, const LayoutBox& owner) const;
  void TraverseNonNegative(TraversalObject& traversal, const LayoutBox& owner) const;

 private:
  std::vector<LayoutBox*> elements_;
};

}  // namespace torvi
