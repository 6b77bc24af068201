/*
 * Sizes and paints a picture, or its alternative text while there is none to draw. GetImage picks
 * the picture for both tasks, so the display mode's choice to hide images affects layout and
 * painting alike. Sizing also notes whether the box was made for text, which tells the base class
 * not to scale its height like a picture's. After layout, the scale of an image map is left on the
 * element as attributes.
 */
#include "layout/replaced/image_content.h"

#include <algorithm>

#include "display/paint_device.h"
#include "display/skin/skin_manager.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/tree/inline_image_ref.h"
#include "foundation/arithmetic.h"
#include "layout/layout_context.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

/// A box with a side of this or less has no room for text.
constexpr int kTooSmallForText = 10;

// A missing manager, element or picture gives an empty image, which is then treated like a picture
// that has not arrived.
Image GetSkinImage(WideView name) {
  SkinManager* skins = SkinManager::TryGet();
  SkinElement* skin = skins ? skins->GetSkinElement(ToUtf8(name)) : nullptr;
  return skin ? skin->GetImage() : Image();
}

/// The load was refused, or has ended without a picture.
bool IsBroken(const HtmlElement& element) {
  // A record that is not yet applied is still loading and does not count as broken, even though
  // its picture is empty.
  const InlineImageRef* record = element.GetLoadRecord();
  return !record || (record->IsApplied() && record->GetImage().GetSize().IsEmpty());
}

/// Draws the rows that have been decoded; false if there are none.
bool DrawDecodedRows(PaintDevice& device, const Image& image, const Rect& rect, ImageListener* listener) {
  // Source rows and target rows are cut in the same proportion, so a partly loaded picture already
  // lies where the whole one will. With 100 rows shown 50 high and rows 0 to 40 decoded, the top
  // 20 pixels are drawn. `last` is exclusive.
  const Size size = image.GetSize();
  const bool is_whole = image.ImageDecoded() || image.IsPlatformOverlay();
  const int first = is_whole ? 0 : image.GetTopDecodedLine();
  const int last = is_whole ? size.height : image.GetLastDecodedLine();
  if (size.IsEmpty() || first >= last) return false;
  const Rect shown = Rect::FromEdges(rect.x, rect.y + MultiplyDivide(first, rect.height, size.height), rect.Right(),
                                     rect.y + MultiplyDivide(last, rect.height, size.height));
  device.DrawImage(image, Rect::FromEdges(0, first, size.width, last), shown, listener);
  return true;
}

}  // namespace

bool ImageContent::ShowsMapAsLinks(const DocumentRendering& document, const HtmlElement& element) {
  if (!element.HasAttr(HtmlAttr::Usemap)) return false;
  return !document.GetDisplayMode().ShowsImages() || IsBroken(element);
}

// A skin picture wins over the loaded one and is returned even where images are turned off; so is
// a platform overlay.
Image ImageContent::GetImage(const DocumentRendering& document) const {
  if (const auto name = element().FindTextAttr(InternalAttr::SkinImageName)) return GetSkinImage(*name);
  const InlineImageRef* record = element().GetLoadRecord();
  Image image = record ? record->GetImage() : Image();
  return document.GetDisplayMode().ShowsImages() || image.IsPlatformOverlay() ? image : Image();
}

IntrinsicSize ImageContent::GetIntrinsicSize(LayoutContext& context) {
  const DocumentRendering& document = *context.rendering;
  const Image image = GetImage(document);
  image.PeekSize();
  const Size natural = image.GetSize();
  // Set anew at each sizing, because a picture may have arrived since. Layout reads it through
  // ShrinksProportionally after asking for the size.
  sized_for_text_ = natural.IsEmpty() && (style().width.IsAuto() || style().height.IsAuto());
  if (natural.IsEmpty()) return IntrinsicSize::Independent(MeasureAltText(*context.device));
  if (context.layout_mode == LayoutMode::Normal || !document.IsNarrowerThanMinimum())
    return IntrinsicSize::Proportional(natural);
  // A view narrower than the mode's minimum shrinks pictures to match: 400 wide in a view of 300
  // with a minimum of 600 becomes 200. The unscaled size goes along as the ratio, free of
  // rounding.
  const auto scale = [&](int side) {
    return MultiplyDivide(side, document.GetView().GetViewWidth(), document.GetDisplayMode().GetMode().minimum_width);
  };
  return {scale(natural.width), scale(natural.height), natural};
}

/// The areas of an image map follow the picture as it is shrunk.
void ImageContent::OnSized(LayoutContext&, Size unfitted) {
  if (!element().HasAttr(HtmlAttr::Usemap)) return;
  const Size fitted = box().GetContentRect().GetSize();
  // The scale is measured against the size before fitting, not the picture's natural size: a box
  // squeezed from 400 to 200 stores half of kUnscaledImage. The floor of 1 keeps a tiny box from
  // storing a scale of zero.
  const auto store = [this](InternalAttr attribute, int now, int before) {
    element().SetAttr(attribute, AttrValue::Number(std::max(now * kUnscaledImage / before, 1)));
  };
  store(InternalAttr::ImageScaleX, fitted.width, unfitted.width);
  store(InternalAttr::ImageScaleY, fitted.height, unfitted.height);
}

std::optional<WideString> ImageContent::GetPlaceholderText(const DocumentRendering& document,
                                                           const Image& image) const {
  const Size room = box().GetContentRect().GetSize();
  if (room.width <= kTooSmallForText || room.height <= kTooSmallForText) return std::nullopt;
  const std::optional<WideView> standby = element().FindTextAttr(HtmlAttr::Standby);
  const bool has_failed = image.IsFailed() || IsBroken(element());
  if (standby && document.GetDisplayMode().ShowsImages() && !has_failed) return WideString(*standby);

  // A box sized for its text has to show it. With both sides set by the page, text appears only
  // after a failure or when the element has an ALT.
  const bool is_sized_for_text = image.GetSize().IsEmpty() && (style().width.IsAuto() || style().height.IsAuto());
  if (!is_sized_for_text && !has_failed && !element().HasAttr(HtmlAttr::Alt)) return std::nullopt;
  // An empty alternative text still shows where the picture would be.
  return GetAltText();
}

void ImageContent::Paint(DocumentRendering& document, PaintDevice& device, const Rect&) {
  const Rect rect = box().GetContentRect();
  const Image image = GetImage(document);
  InlineImageRef* record = element().GetLoadRecord();
  // The document is given the rectangle with the device's translation added, while drawing below
  // uses the untranslated one.
  if (record && !image.IsEmpty()) {
    document.DisplayInlineContent(element(), rect.Offset(device.GetTranslation()), false, record);
  }
  // The placeholder is left for when no row could be drawn, so a picture that has begun to appear
  // is not covered by text.
  if (DrawDecodedRows(device, image, rect, record)) return;
  if (const auto text = GetPlaceholderText(document, image)) PaintPlaceholder(device, *text);
}

void ImageContent::MarkContentDirty(DocumentRendering& document) {
  if (ShowsMapAsLinks(document, element())) element().MarkPropsDirty(&document);
}

void ImageContent::Hide(DocumentRendering&, HtmlElement& element) {
  if (InlineImageRef* record = element.GetLoadRecord()) record->Hide();
}

}  // namespace torvi
