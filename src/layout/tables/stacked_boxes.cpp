/*
 * Holds child boxes and, when there are sixteen or more, an index of their vertical extents.
 * Assign fills both, and Traverse asks the index which children meet the traversal's local area.
 */
#include "layout/tables/stacked_boxes.h"

#include "layout/boxes/vertical_box.h"
#include "layout/traversal/traversal_object.h"

namespace torvi {
namespace {

/// Fewer boxes are searched from end to end.
constexpr size_t kMinIndexedBoxes = 16;

}  // namespace

void StackedBoxes::Clear() {
  boxes_.clear();
  index_.Clear();
}

void StackedBoxes::Assign(VerticalBox& parent, std::vector<VerticalBox*> boxes) {
  boxes_ = std::move(boxes);
  index_.Clear();
  Rect all;
  for (const VerticalBox* box : boxes_) {
    // Moved by the box's origin, so that the index and the parent's bounds share the parent's
    // coordinates.
    const Rect bounds = box->GetBoundingRect().Offset(box->rect().Origin());
    all = all.Union(bounds);
    if (boxes_.size() >= kMinIndexedBoxes) index_.Add(bounds.y, bounds.Bottom());
  }
  index_.Finish();
  parent.SetContentBounds(all);
}

void StackedBoxes::Traverse(TraversalObject& traversal, const VerticalBox& parent) const {
  // An empty index also stands for a short list. Z-ordered descendants need the full walk in
  // logical order.
  if (index_.IsEmpty() || (traversal.TraverseInLogicalOrder() && parent.tree_flags().has_z_descendants)) {
    for (VerticalBox* box : boxes_) box->Traverse(traversal);
    return;
  }
  const Rect area = traversal.GetLocalArea();
  for (const uint32_t index : index_.Find(area.y, area.Bottom())) boxes_[index]->Traverse(traversal);
}

}  // namespace torvi
