#pragma once

#include "layout/replaced/replaced_content.h"

namespace torvi {

/// The place of an IFRAME, or of an OBJECT, EMBED or IMG that shows a document. The frame itself belongs to the
/// document, and outlives the box.
class InlineFrameContent final : public ReplacedContent {
 public:
  void Paint(FramesDocument& frames_doc, PaintDevice& device, const Rect& area) override;
  void OnInlineLoaded(FramesDocument& frames_doc) override;
  void Hide(FramesDocument& frames_doc, HtmlElement& element) override;

 private:
  IntrinsicSize GetIntrinsicSize(LayoutContext& context) override;
  bool AllowsZeroSize() const override { return true; }
  bool ShrinksProportionally() const override { return !intrinsic_.ratio.IsEmpty(); }
  void OnSized(LayoutContext& context, Size unfitted) override;

  /// A drawing has a size of its own; other documents take the frame's.
  IntrinsicSize AskDocument(const FramesDocument& frames_doc) const;

  IntrinsicSize intrinsic_;
};

}  // namespace torvi
