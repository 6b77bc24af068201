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
#include "svg/animation/svg_document_timeline.h"
#include "svg/render/svg_document_context.h"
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
  // Each side is held to its own limit: a long narrow picture keeps its full narrow side.
  width = std::min(width, std::max(kSmallestLimit.width, doubled(room.width)));
  height = std::min(height, std::max(kSmallestLimit.height, doubled(room.height)));
}

SvgCssPicture::SvgCssPicture(ImageLoader& loader) : loader_(loader) {}
SvgCssPicture::~SvgCssPicture() = default;

namespace {

/// The outermost svg element of the picture's document, or null.
HtmlElement* DrawingRoot(LogicalDocument& document) {
  HtmlElement* root = document.document_element();
  return root && root->IsMatchingType(SvgElementType::Svg) ? root : nullptr;
}

}  // namespace

void SvgCssPicture::OnShown() {
  if (animated_ && !timer_.IsRunning()) timer_.Start(0);
}

void SvgCssPicture::OnTimeOut(Timer*) {
  HtmlElement* root = DrawingRoot(*document_);
  SvgImage* image = root ? SvgEngine::Get().GetSvgImage(*root) : nullptr;
  if (!image) return;
  const std::optional<SvgTime> next = SvgTickAnimations(*root);
  // The image keeps its listeners and what they count: only its pixels change.
  if (std::unique_ptr<Bitmap> bitmap = image->RenderToBitmap(size_))
    loader_.GetImage().ReplaceBitmap(std::move(bitmap));
  // Nobody sees the drawing: it waits for a box on screen to show it again.
  if (!loader_.RepaintReferences()) return;
  if (!next) {
    animated_ = false;
    return;
  }
  const SvgDocumentContext* context = SvgDocumentContext::Find(*root);
  const SvgTime frame_delay = context ? context->GetFrameDelay() : SvgDocumentContext::kFramePeriodMs;
  constexpr SvgTime kLongestWait = 24 * 60 * 60 * 1000;
  timer_.Start(static_cast<uint32_t>(std::clamp<SvgTime>(*next, frame_delay, kLongestWait)));
}

bool SvgCssPicture::Serve(ImageLoader& loader, const FramesDocument* shown_in) {
  const Url& url = loader.GetUrl().Final();
  if (loader.GetSvgPicture() || !url.IsLoaded() || url.GetContentType() != ContentType::Svg) return false;
  std::unique_ptr<SvgCssPicture> picture(new SvgCssPicture(loader));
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
    picture->size_ = {width, height};
    bitmap = image->RenderToBitmap(picture->size_);
    // A time that the page is shown at holds the drawing there; otherwise its animations run from the first frame.
    picture->animated_ = bitmap && !SvgGetForcedAnimationTime() && SvgHasAnimations(*root);
  }
  // Kept even when nothing could be drawn, so that the file is read only once.
  loader.SetSvgPicture(std::move(picture));
  if (!bitmap) return false;
  SvgCssPicture* drawing = static_cast<SvgCssPicture*>(loader.GetSvgPicture());
  loader.SetImage(ImageManager::Get().CreateImageFromBitmap(std::move(bitmap)));
  loader.RelayoutReferences();
  drawing->OnShown();
  return true;
}

}  // namespace torvi
