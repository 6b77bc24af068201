#include "layout/replaced/inline_frame_content.h"

#include "display/paint_device.h"
#include "document/document_context.h"
#include "document/document_frame.h"
#include "document/document_load_state.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/svg_image.h"
#include "document/svg_support.h"
#include "foundation/arithmetic.h"
#include "layout/boxes/vertical_box.h"
#include "layout/interaction/html_document.h"
#include "layout/layout_context.h"
#include "style/layout_properties.h"
#include "url/url.h"

namespace torvi {
namespace {

/// Whether the frame shows a drawing that takes the place of a picture, which depends on what its address brought: it
/// is asked again whenever the frame's document has changed, as the data may arrive after the box was sized, or be
/// checked with the server again while the frame is in use.
bool ShowsDrawing(const DocumentFrame& frame) {
  return frame.GetSourceUrl().Final().GetContentType() == ContentType::Svg;
}

/// Where frames are stacked they have no scroll bars, so a frame is as high as the document that it shows; it starts
/// from no height while it shows nothing laid out yet, whatever height the page asks for.
std::optional<int> StackedDocumentHeight(const DocumentRendering& owner, const HtmlElement& element) {
  if (!owner.GetDisplayMode().GetMode().AreFramesStacked()) return std::nullopt;
  const DocumentFrame* frame = owner.FindFrameByElement(element);
  DocumentParts* shown = frame ? frame->GetCurrentParts() : nullptr;
  const DocumentRendering* inner = shown ? DocumentContext(shown).rendering : nullptr;
  const HtmlDocument* document = inner ? inner->GetHtmlDocument() : nullptr;
  return document ? document->GetDocumentHeight() : 0;
}

}  // namespace

void InlineFrameContent::UpdateShowsDrawing(DocumentFrame& frame) {
  const bool drawing = ShowsDrawing(frame);
  if (frame.IsInReplacedContent() == drawing) return;
  frame.SetInReplacedContent(drawing);
  // The drawing was styled and laid out for the other way of filling the frame.
  DocumentParts* shown = frame.GetCurrentParts();
  DocumentRendering* inner = shown ? DocumentContext(shown).rendering : nullptr;
  LogicalDocument* tree = inner ? inner->GetLogicalDocument() : nullptr;
  if (HtmlElement* root = tree ? tree->document_element() : nullptr) root->MarkSiblingsForRestyle(inner);
}

std::optional<IntrinsicSize> InlineFrameContent::FindDrawingSize(const DocumentRendering& document) const {
  SvgSupport* svg = SvgSupport::TryGet();
  SvgImage* image = svg ? svg->GetEmbeddedSvgImage(document, element()) : nullptr;
  if (!image) return std::nullopt;
  const SvgImage::Dimensions dimensions = image->GetDimensions();
  return IntrinsicSize{dimensions.width, dimensions.height, dimensions.ratio};
}

std::optional<int> InlineFrameContent::GetContentTop(const HtmlElement& element) {
  const auto* box = dynamic_cast<const VerticalBox*>(element.layout_box());
  if (!box) return std::nullopt;
  return SaturatingAdd(box->GetOffsetFromAncestor(nullptr).y, box->GetContentRect().y);
}

bool InlineFrameContent::IsPicture() const { return element().IsMatchingType(ElementType::Img); }

IntrinsicSize InlineFrameContent::GetIntrinsicSize(LayoutContext& context) {
  drawing_ = FindDrawingSize(*context.rendering);
  if (drawing_) {
    intrinsic_ = *drawing_;
  } else if (IsPicture()) {
    intrinsic_ = IntrinsicSize::Independent(MeasureAltText(*context.device));
  } else {
    intrinsic_ = IntrinsicSize();
    stacked_height_ = StackedDocumentHeight(*context.rendering, element());
    intrinsic_.height = stacked_height_;
  }
  return intrinsic_;
}

void InlineFrameContent::OnInlineLoaded(DocumentRendering& document) {
  if (DocumentFrame* frame = document.FindFrameByElement(element())) UpdateShowsDrawing(*frame);
  if (FindDrawingSize(document) != sized_drawing_ ||
      (!IsPicture() && StackedDocumentHeight(document, element()) != stacked_height_))
    element().MarkDirty(&document);
}

void InlineFrameContent::OnSized(LayoutContext& context, Size) {
  sized_drawing_ = drawing_;
  const Size size = box().GetContentRect().GetSize();
  const Size pixels{context.device->ScaleToScreen(size.width), context.device->ScaleToScreen(size.height)};
  DocumentFrame* frame = context.rendering->FindFrameByElement(element());
  if (!frame) {
    frame = DocumentContext(context.frames_doc)
                .loading->CreateInlineFrame(pixels.width, pixels.height, element(),
                                            {.load_now = element().insertion_kind() != InsertionKind::Provisional});
    if (!frame) return;
  } else if (frame->GetRect().GetSize() != pixels) {
    frame->SetSize(pixels.width, pixels.height, true);
  }
  frame->SetDocumentSize(size);
  UpdateShowsDrawing(*frame);
  // Painting shows it, where it belongs.
  if (!style().IsVisible()) frame->UpdateVisualDevices(false);
}

void InlineFrameContent::Paint(DocumentRendering& document, PaintDevice& device, const Rect&) {
  DocumentFrame* frame = document.FindFrameByElement(element());
  PaintDevice* inner = frame ? frame->GetVisualDevice() : nullptr;
  const Rect rect = box().GetContentRect();
  if (!drawing_ && IsPicture()) {
    if (const WideString text = GetAltText(); !text.empty()) PaintPlaceholder(device, text);
  }
  if (!inner || rect.IsEmpty()) return;

  const Rect pixels = device.ScaleSizeRectToScreen(rect.Offset(device.GetTranslation()));
  if (frame->GetRect().GetSize() != pixels.GetSize()) frame->SetSize(pixels.width, pixels.height, true);
  frame->SetPosition(pixels.Origin());
  frame->UpdateVisualDevices(true);
  if (box().IsInFixedBox()) inner->GetViews().SetContainerViewFixed();
  const ScopedClip clip(device, rect);
  inner->PaintWidgetsIntoDevice(device);
}

void InlineFrameContent::Hide(DocumentRendering& document, HtmlElement& element) {
  if (DocumentFrame* frame = document.FindFrameByElement(element)) frame->UpdateVisualDevices(false);
}

}  // namespace torvi
