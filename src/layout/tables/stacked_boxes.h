#pragma once

#include <vector>

#include "layout/content/reach_index.h"
#include "platform/geometry.h"

namespace torvi {

class TraversalObject;
class VerticalBox;

/// The placed children of a table or a row group, of which a traversal visits only those that it can see.
class StackedBoxes {
 public:
  void Clear();
  /// Takes the children from top to bottom, and gives `parent` their bounds.
  void Assign(VerticalBox& parent, std::vector<VerticalBox*> boxes);
  /// The traversal stands at `parent`.
  void Traverse(TraversalObject& traversal, const VerticalBox& parent) const;

 private:
  std::vector<VerticalBox*> boxes_;
  ReachIndex index_;
};

}  // namespace torvi
