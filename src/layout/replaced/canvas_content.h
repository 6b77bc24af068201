#pragma once

#include "layout/replaced/replaced_content.h"

namespace torvi {

/// Shows what scripts have drawn on a CANVAS. The backing store belongs to the element.
class CanvasContent final : public ReplacedContent {
 public:
  void Paint(DocumentRendering& document, PaintDevice& device, const Rect& area) override;

 private:
  IntrinsicSize GetIntrinsicSize(LayoutContext& context) override;
};

}  // namespace torvi
