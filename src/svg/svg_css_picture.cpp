#include "svg/svg_css_picture.h"

#include <algorithm>

#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_image.h"
#include "images/bitmap.h"
#include "images/image_manager.h"
#include "svg/svg_engine.h"
#include "svg/values/svg_viewport.h"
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

/// What the picture measures when its root does not say.
constexpr Size kDefaultPictureSize{300, 150};
/// The limit does not go below this size.
constexpr Size kSmallestLimit{800, 600};

}  // namespace

void SvgLimitImageSize(const FramesDocument* document, int& width, int& height) {
  Size room;
  if (document) {
    if (const PaintDevice* device = document->GetVisualDevice())
      room = {device->GetGeometry().GetViewWidth(), device->GetGeometry().GetViewHeight()};
    // The window's outer size, when it reports one, is what the picture may be shown in at most.
    if (Tab* window = document->GetTab(); window && !window->GetOuterSize().IsEmpty()) room = window->GetOuterSize();
  }
  const auto doubled = [](int side) { return static_cast<int>(std::min<int64_t>(int64_t{side} * 2, 1 << 30)); };
  SvgFitSize(width, height, std::max(kSmallestLimit.width, doubled(room.width)),
             std::max(kSmallestLimit.height, doubled(room.height)));
}

SvgCssPicture::~SvgCssPicture() = default;

bool SvgCssPicture::Serve(ImageLoader& loader, const FramesDocument* shown_in) {
  const Url& url = loader.GetUrl().Final();
  if (loader.GetSvgPicture() || !url.IsLoaded() || url.GetContentType() != ContentType::Svg) return false;
  std::unique_ptr<SvgCssPicture> picture(new SvgCssPicture);
  picture->document_ = std::make_unique<LogicalDocument>(nullptr);
  LogicalDocument& document = *picture->document_;
  document.ForceSyntax(DocumentSyntax::Svg);
  document.LoadData(url, ReadText(url), false);
  HtmlElement* root = document.document_element();
  SvgImage* image = root && root->IsMatchingType(SvgElementType::Svg) ? SvgEngine::Get().GetSvgImage(*root) : nullptr;
  std::unique_ptr<Bitmap> bitmap;
  if (image) {
    const SvgImage::Dimensions own = image->GetDimensions();
    int width = own.width.value_or(kDefaultPictureSize.width);
    int height = own.height.value_or(kDefaultPictureSize.height);
    SvgLimitImageSize(shown_in, width, height);
    bitmap = image->RenderToBitmap({width, height});
  }
  // Kept even when nothing could be drawn, so that the file is read only once.
  loader.SetSvgPicture(std::move(picture));
  if (!bitmap) return false;
  loader.SetImage(ImageManager::Get().CreateImageFromBitmap(std::move(bitmap)));
  loader.RelayoutReferences();
  return true;
}

}  // namespace torvi
