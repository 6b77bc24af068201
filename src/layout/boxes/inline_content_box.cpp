/*
 * Measures an inline element by the fragments its container holds, and walks it as a layer of its
 * own when it needs one.
 */
#include "layout/boxes/inline_content_box.h"

#include "layout/boxes/stacking_context.h"
#include "layout/content/container.h"
#include "layout/traversal/traversal_object.h"

namespace torvi {

InlineContentBox::InlineContentBox(HtmlElement& element, StyleRef style)
    : LayoutBox(BoxKind::Inline, element, std::move(style)) {
  if (StartsStackingContext()) stacking_context_ = std::make_unique<StackingContext>();
}

InlineContentBox::~InlineContentBox() = default;

Rect InlineContentBox::GetEnclosingRect() const {
  const VerticalBox* parent = LayoutParent();
  if (!parent || !parent->GetContainer()) return {};
  Rect enclosing;
  for (const Rect& fragment : parent->GetContainer()->GetFragmentRects(*this)) {
    // An empty result is replaced, not joined, so the initial rectangle at the origin does not
    // stretch the bounds.
    enclosing = enclosing.IsEmpty() ? fragment : enclosing.Union(fragment);
  }
  return enclosing;
}

void InlineContentBox::TraverseAsLayer(TraversalObject& traversal, const Container& container) {
  // When entry is refused, LeaveInlineLayer is not called either.
  if (!traversal.EnterInlineLayer(*this)) return;
  const TraversalPass outer_pass = traversal.pass();
  // Negative children come before the element's own passes and the others after them; the caller's
  // pass is then restored.
  if (stacking_context_) stacking_context_->TraverseNegative(traversal, *this);
  for (const TraversalPass pass : kLayerPasses) {
    traversal.SetPass(pass);
    container.TraverseFlow(traversal, this);
  }
  if (stacking_context_) stacking_context_->TraverseNonNegative(traversal, *this);
  traversal.SetPass(outer_pass);
  traversal.LeaveInlineLayer(*this);
}

}  // namespace torvi
