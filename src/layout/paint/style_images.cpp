/*
 * Starts the loads of the images that styles name and later looks up what has come of them. The
 * two sides meet in the element's load records: LoadStyleImages asks the document for a load, and
 * FindStyleImage reads the record. Skin images use no record and are taken from the skin manager
 * at each lookup.
 */
#include "layout/paint/style_images.h"

#include "display/skin/skin_manager.h"
#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/layout_mode.h"
#include "document/tree/inline_image_ref.h"
#include "style/layout_properties.h"
#include "url/url_api.h"

namespace torvi {
namespace {

// An element has one record for its background and one shared by all other kinds.
InlineImageRef* GetReference(const HtmlElement& element, InlineKind kind) {
  return element.GetLoadRecord(kind == InlineKind::BackgroundImage ? InternalAttr::SecondaryLoad
                                                                   : InternalAttr::ImageLoad);
}

void Load(DocumentRendering& document, HtmlElement& element, const StyleImage& image, InlineKind kind) {
  if (!image || image.IsSkin() || document.GetDisplayMode().GetMode().GetMediaType() == MediaType::Print) return;
  const Url url = UrlApi::GetRelativeUrl(document.GetProfile()->base_url(), image.Address());
  const InlineImageRef* reference = GetReference(element, kind);
  // A record with the same URL stops a second load, so calling this again for an unchanged style
  // does nothing; a changed URL loads anew.
  if (!url.IsEmpty() && (!reference || reference->GetUrl() != url)) document.LoadInline(url, kind, element);
}

}  // namespace

ImageListener* FoundImage::Listener() const { return reference; }

void FoundImage::NoteDisplayed(DocumentRendering& document, const Rect& rect, bool extend) const {
  // Skin images have no reference, so there is no load to report to.
  if (!reference) return;
  const bool is_background = reference->Kind() == InlineKind::BackgroundImage;
  document.DisplayInlineContent(reference->Element(), rect, is_background, reference, extend);
}

void LoadStyleImages(DocumentRendering& document, HtmlElement& element, const LayoutProperties& style) {
  Load(document, element, style.background.image, InlineKind::BackgroundImage);
  // A marker image on an IMG would use the record that GetReference gives for every kind but
  // backgrounds, so none is loaded.
  if (style.display == Display::ListItem && !element.IsMatchingType(ElementType::Img)) {
    Load(document, element, style.list_style_image, InlineKind::Image);
  }
}

FoundImage FindStyleImage(DocumentRendering& document, const HtmlElement& element, const StyleImage& image,
                          InlineKind kind) {
  if (!image || !document.GetDisplayMode().ShowsImages()) return {};
  if (image.IsSkin()) {
    SkinManager* skins = SkinManager::TryGet();
    SkinElement* skin = skins ? skins->GetSkinElement(ToUtf8(image.Address())) : nullptr;
    return skin ? FoundImage{skin->GetImage()} : FoundImage();
  }
  InlineImageRef* reference = GetReference(element, kind);
  return reference ? FoundImage{reference->GetImage(), reference} : FoundImage();
}

}  // namespace torvi
