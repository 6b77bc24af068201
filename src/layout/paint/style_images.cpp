#include "layout/paint/style_images.h"

#include "browsing/frames_document.h"
#include "document/document_profile.h"
#include "document/html_element.h"
#include "document/tree/inline_image_ref.h"
#include "style/layout_properties.h"
#include "url/url_api.h"
#include "widgets/skin/skin_manager.h"

namespace torvi {
namespace {

InlineImageRef* GetReference(const HtmlElement& element, InlineKind kind) {
  return element.GetLoadRecord(kind == InlineKind::BackgroundImage ? InternalAttr::SecondaryLoad
                                                                   : InternalAttr::ImageLoad);
}

void Load(FramesDocument& frames_doc, HtmlElement& element, const StyleImage& image, InlineKind kind) {
  if (!image || image.IsSkin() || frames_doc.GetMode().GetMediaType() == MediaType::Print) return;
  const Url url = UrlApi::GetRelativeUrl(frames_doc.GetProfile()->base_url(), image.Address());
  const InlineImageRef* reference = GetReference(element, kind);
  if (!url.IsEmpty() && (!reference || reference->GetUrl() != url)) frames_doc.LoadInline(url, kind, element);
}

}  // namespace

ImageListener* FoundImage::Listener() const { return reference; }

void FoundImage::NoteDisplayed(FramesDocument& frames_doc, const Rect& rect, bool extend) const {
  if (!reference) return;
  const bool is_background = reference->Kind() == InlineKind::BackgroundImage;
  frames_doc.DisplayInlineContent(reference->Element(), rect, is_background, reference, extend);
}

void LoadStyleImages(FramesDocument& frames_doc, HtmlElement& element, const LayoutProperties& style) {
  Load(frames_doc, element, style.background.image, InlineKind::BackgroundImage);
  if (style.display == Display::ListItem && !element.IsMatchingType(ElementType::Img)) {
    Load(frames_doc, element, style.list_style_image, InlineKind::Image);
  }
}

FoundImage FindStyleImage(FramesDocument& frames_doc, const HtmlElement& element, const StyleImage& image,
                          InlineKind kind) {
  if (!image || !frames_doc.ShowsImages()) return {};
  if (image.IsSkin()) {
    SkinManager* skins = SkinManager::TryGet();
    SkinElement* skin = skins ? skins->GetSkinElement(ToUtf8(image.Address())) : nullptr;
    return skin ? FoundImage{skin->GetImage()} : FoundImage();
  }
  InlineImageRef* reference = GetReference(element, kind);
  return reference ? FoundImage{reference->GetImage(), reference} : FoundImage();
}

}  // namespace torvi
