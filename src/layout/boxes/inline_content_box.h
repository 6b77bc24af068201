#pragma once

#include <memory>

#include "layout/boxes/layout_box.h"

namespace torvi {

class TraversalObject;

/// The box of an inline element. It has no rectangle of its own: the lines of its container hold its fragments.
class InlineContentBox final : public LayoutBox {
 public:
  InlineContentBox(HtmlElement& element, StyleRef style);
  ~InlineContentBox() override;

  /// Around all fragments, in the coordinates of LayoutParent().
  Rect GetEnclosingRect() const;
  int GetWidth() const override { return GetEnclosingRect().width; }
  int GetHeight() const override { return GetEnclosingRect().height; }
  StackingContext* GetStackingContext() const override { return stacking_context_.get(); }

  /// Walks all passes of a positioned or translucent element; the traversal stands at the container's content.
  void TraverseAsLayer(TraversalObject& traversal, const Container& container);

 private:
  std::unique_ptr<StackingContext> stacking_context_;
};

}  // namespace torvi
