#pragma once

#include "layout/replaced/replaced_content.h"

namespace torvi {

class SvgImage;

/// The outermost svg element of a drawing, which the SVG engine paints.
class SvgContent final : public ReplacedContent {
 public:
  void Paint(DocumentRendering& document, PaintDevice& device, const Rect& area) override;
  SvgImage* GetSvgImage() override { return FindImage(); }

 private:
  IntrinsicSize GetIntrinsicSize(LayoutContext& context) override;
  void OnSized(LayoutContext& context, Size unfitted) override;
  /// Lays out the HTML inside the drawing's foreignObjects, each as a block of its element's size.
  void LayOutForeignObjects(LayoutContext& context);
  /// Null without the SVG engine, or when the element holds no drawing.
  SvgImage* FindImage();

  Size viewport_;
  int painted_zoom_ = 100;
};

}  // namespace torvi
