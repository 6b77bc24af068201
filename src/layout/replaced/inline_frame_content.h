#pragma once

#include <optional>

#include "layout/replaced/replaced_content.h"

namespace torvi {

class DocumentFrame;

/// The place of an IFRAME, or of an OBJECT, EMBED or IMG that shows a document. The frame itself belongs to the
/// document, and outlives the box.
class InlineFrameContent final : public ReplacedContent {
 public:
  /// Where the content of the frame that `element` shows starts, down from the top of the element's document; none
  /// while the element has no box.
  static std::optional<int> GetContentTop(const HtmlElement& element);

  void Paint(DocumentRendering& document, PaintDevice& device, const Rect& area) override;
  void OnInlineLoaded(DocumentRendering& document) override;
  void Hide(DocumentRendering& document, HtmlElement& element) override;

 private:
  IntrinsicSize GetIntrinsicSize(LayoutContext& context) override;
  bool AllowsZeroSize() const override { return true; }
  bool ShrinksProportionally() const override { return !intrinsic_.ratio.IsEmpty(); }
  void OnSized(LayoutContext& context, Size unfitted) override;

  /// The size of the drawing that the frame shows, if it shows one that can be drawn. Other documents take the
  /// frame's size.
  std::optional<IntrinsicSize> FindDrawingSize(const DocumentRendering& document) const;
  /// Has the frame follow what its address brought, restyling the document it shows when that changes.
  static void UpdateShowsDrawing(DocumentFrame& frame);
  /// An IMG stands in for a picture: until there is a drawing to show, it shows its alt text as a picture would.
  bool IsPicture() const;

  std::optional<IntrinsicSize> drawing_;
  /// The drawing's size as the box was last laid out with it. Widths are measured for the line before the box is laid
  /// out, so `drawing_` may already hold a size that the box has not taken.
  std::optional<IntrinsicSize> sized_drawing_;
  /// The height of the document shown where frames are stacked, when the size was last asked.
  std::optional<int> stacked_height_;
  IntrinsicSize intrinsic_;
};

}  // namespace torvi
