/*
 * Walks the boxes of a stacking context in z order, in two halves: negative z-indexes before the
 * owner's passes, the rest after them. Both walks rely on the sorted order, so Sort must follow
 * the last Insert. An element is first tested against the traversal's target and area, then the
 * clips between it and the owner are entered, and it is walked as a layer at its document position
 * less the traversal's translation.
 */
#include "layout/boxes/stacking_context.h"

#include <algorithm>

#include "document/html_element.h"
#include "layout/boxes/inline_content_box.h"
#include "layout/content/container.h"
#include "layout/traversal/traversal_object.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

// An absent z-index counts as 0, and one set on a box that is not positioned is ignored.
int ZIndexOf(const LayoutBox* box) { return box->IsPositionedBox() ? box->style().z_index.value_or(0) : 0; }

/// Enters the clips of the boxes between a z element and its stacking context, for as long as it lives.
class AncestorClips {
 public:
  AncestorClips(TraversalObject& traversal, const VerticalBox* innermost, const LayoutBox& owner)
      : traversal_(traversal) {
    const HtmlElement& limit = *owner.GetElement();
    for (const VerticalBox* box = innermost; box && visible_; box = box->GetContainingBox()) {
      // The owner's own clip is left out, for TraverseAsLayer has entered it before the elements
      // are walked.
      const std::optional<Rect> clip = box == &owner ? std::nullopt : box->GetClipRect();
      if (!clip && !box->ClipsOverflow()) continue;
      if (!limit.IsAncestorOf(box->GetElement())) break;
      const Point origin = box->GetDocumentPosition() - traversal.GetTranslation();
      if (clip) Enter(clip->Offset(origin));
      if (box->ClipsOverflow()) Enter(box->GetOverflowClipRect().Offset(origin));
    }
  }
  AncestorClips(const AncestorClips&) = delete;
  ~AncestorClips() {
    while (entered_-- > 0) traversal_.LeaveClip();
  }

  bool IsVisible() const { return visible_; }

 private:
  void Enter(const Rect& clip) {
    visible_ = visible_ && traversal_.EnterClip(clip);
    // A refused clip is not counted, so the destructor leaves just those entered: after two
    // successes and a refusal it leaves two.
    entered_ += visible_;
  }

  TraversalObject& traversal_;
  int entered_ = 0;
  bool visible_ = true;
};

void TraverseElement(TraversalObject& traversal, LayoutBox& element, const LayoutBox& owner) {
  if (traversal.IsStopped() || !traversal.IsOnTargetPath(element)) return;
  VerticalBox* vertical = element.AsVerticalBox();
  VerticalBox& placed = vertical ? *vertical : *element.LayoutParent();
  Point origin = placed.GetDocumentPosition() - traversal.GetTranslation();
  const StackingContext* own = element.GetStackingContext();
  const bool is_in_area = placed.GetBoundingRect().Offset(origin).Inset(-1).SharesPixel(traversal.GetLocalArea());
  // An element out of the area is still walked when its own context holds elements, which can lie
  // elsewhere, or when it is fixed.
  if (!is_in_area && (!own || own->IsEmpty()) && !element.IsFixedPositionedBox()) return;

  const AncestorClips clips(traversal, vertical ? vertical->GetContainingBox() : &placed, owner);
  if (!clips.IsVisible()) return;
  if (vertical) return vertical->TraverseAsLayer(traversal, origin);
  // An inline box is walked from the block around it, moved by what that block's container has
  // scrolled.
  const ScopedTranslation translation(traversal, origin - placed.GetContainer()->GetScrollOffset());
  element.AsInlineContentBox()->TraverseAsLayer(traversal, *placed.GetContainer());
}

}  // namespace

void StackingContext::Sort() { std::ranges::stable_sort(elements_, {}, ZIndexOf); }

void StackingContext::TraverseNegative(TraversalObject& traversal, const LayoutBox& owner) const {
  for (LayoutBox* element : elements_) {
    if (ZIndexOf(element) >= 0) break;
    TraverseElement(traversal, *element, owner);
  }
}

void StackingContext::TraverseNonNegative(TraversalObject& traversal, const LayoutBox& owner) const {
  // With z-indexes -1, 0, 0, 2 the walk starts at the second element.
  for (auto element = std::ranges::lower_bound(elements_, 0, {}, ZIndexOf); element != elements_.end(); ++element) {
    TraverseElement(traversal, **element, owner);
  }
}

}  // namespace torvi
