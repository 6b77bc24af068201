#pragma once

#include "layout/replaced/replaced_content.h"

namespace torvi {

class Image;

/// The picture of an IMG, an image INPUT or an OBJECT, or the text that stands in for it.
class ImageContent final : public ReplacedContent {
 public:
  /// Whether the element has an image map and no picture to show it on, so that the map's links are listed instead.
  static bool ShowsMapAsLinks(const DocumentRendering& document, const HtmlElement& element);

  bool IsImage() const override { return true; }
  void Paint(DocumentRendering& document, PaintDevice& device, const Rect& area) override;
  void MarkContentDirty(DocumentRendering& document) override;
  void Hide(DocumentRendering& document, HtmlElement& element) override;

 private:
  IntrinsicSize GetIntrinsicSize(LayoutContext& context) override;
  bool ShrinksProportionally() const override { return !sized_for_text_; }
  void OnSized(LayoutContext& context, Size unfitted) override;

  Image GetImage(const DocumentRendering& document) const;
  std::optional<WideString> GetPlaceholderText(const DocumentRendering& document, const Image& image) const;

  /// Without a picture, a side that the page leaves to the content is the height or the width of the text shown.
  bool sized_for_text_ = false;
};

}  // namespace torvi
