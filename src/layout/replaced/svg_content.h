#pragma once

#include "layout/replaced/replaced_content.h"

namespace torvi {

/// The outermost svg element of a drawing, which the SVG engine paints.
class SvgContent final : public ReplacedContent {
 public:
  void Paint(FramesDocument& frames_doc, PaintDevice& device, const Rect& area) override;

 private:
  IntrinsicSize GetIntrinsicSize(LayoutContext& context) override;
  void OnSized(LayoutContext& context, Size unfitted) override;

  Size viewport_;
  int painted_zoom_ = 100;
};

}  // namespace torvi
