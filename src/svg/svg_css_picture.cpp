#include "svg/svg_css_picture.h"

#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_image.h"
#include "images/bitmap.h"
#include "images/image_manager.h"
#include "svg/svg_engine.h"
#include "url/url_data_descriptor.h"

namespace torvi {
namespace {

WideString ReadText(const Url& url) {
  const std::unique_ptr<UrlDataDescriptor> descriptor = url.GetDescriptor({.content_type = ContentType::Svg});
  if (!descriptor) return {};
  WideString text;
  for (bool more = true; more;) {
    descriptor->RetrieveData(more);
    const WideView arrived = descriptor->Text();
    if (arrived.empty() && more) break;
    text += arrived;
    descriptor->ConsumeText(arrived.size());
  }
  return text;
}

}  // namespace

SvgCssPicture::~SvgCssPicture() = default;

bool SvgCssPicture::Serve(ImageLoader& loader) {
  const Url& url = loader.GetUrl().Final();
  if (loader.GetSvgPicture() || !url.IsLoaded() || url.GetContentType() != ContentType::Svg) return false;
  std::unique_ptr<SvgCssPicture> picture(new SvgCssPicture);
  picture->document_ = std::make_unique<LogicalDocument>(nullptr);
  LogicalDocument& document = *picture->document_;
  document.ForceSyntax(DocumentSyntax::Svg);
  document.LoadData(url, ReadText(url), false);
  HtmlElement* root = document.document_element();
  SvgImage* image = root && root->IsMatchingType(SvgElementType::Svg) ? SvgEngine::Get().GetSvgImage(*root) : nullptr;
  std::unique_ptr<Bitmap> bitmap = image ? image->RenderToBitmap({-1, -1}) : nullptr;
  // Kept even when nothing could be drawn, so that the file is read only once.
  loader.SetSvgPicture(std::move(picture));
  if (!bitmap) return false;
  loader.SetImage(ImageManager::Get().CreateImageFromBitmap(std::move(bitmap)));
  loader.RelayoutReferences();
  return true;
}

}  // namespace torvi
