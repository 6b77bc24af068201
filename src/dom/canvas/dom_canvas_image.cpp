// drawImage and createPattern: finding the pixels of an image or a canvas, waiting for an image that is still
// loading, and keeping track of whether the canvas may still be read back.

#include <cmath>

#include "browsing/frames_document.h"
#include "browsing/inline_load.h"
#include "browsing/inlines/inline_loader.h"
#include "document/document_parts.h"
#include "document/html_element.h"
#include "document/svg_image.h"
#include "document/tree/canvas_backend.h"
#include "dom/canvas/canvas_image_wait.h"
#include "dom/canvas/dom_canvas_context_2d.h"
#include "dom/canvas/dom_canvas_paints.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_values.h"
#include "dom/threads/es_thread.h"
#include "images/bitmap.h"
#include "images/image.h"
#include "images/image_loader.h"
#include "script/heap/es_heap.h"
#include "svg/svg_css_picture.h"
#include "svg/svg_engine.h"
#include "vector/canvas/canvas_context_2d.h"

namespace torvi {

DomCanvasImageWait::~DomCanvasImageWait() {
  if (listener_) listener_->Forget();
  InlineLoadListener::Unlink();
}

bool DomCanvasImageWait::Listen(EsThread& thread) {
  listener_ = new (std::nothrow) ImageWaitThreadListener(*this);
  if (!listener_) return false;
  thread.AddListener(*listener_);
  return true;
}

void DomCanvasImageWait::OnThreadGone() {
  listener_ = nullptr;
  thread_ = nullptr;
  InlineLoadListener::Unlink();
}

void DomCanvasImageWait::GCTrace(EsHeap& heap) { heap.Mark(element_.GetEngineObject()); }

void DomCanvasImageWait::Unblock() {
  EsThread* thread = thread_.get();
  thread_ = nullptr;
  if (thread && thread->GetBlockType() == EsThread::BlockType::ExternalOperation)
    IgnoreStatus(thread->Unblock(EsThread::BlockType::ExternalOperation));
}

ImageWaitThreadListener::~ImageWaitThreadListener() {
  if (wait_) wait_->OnThreadGone();
}

Status ImageWaitThreadListener::OnSignal(EsThread&, int signal) {
  if (signal == static_cast<int>(EsThread::Signal::Notice) || !wait_) return STATUS_OK;
  std::exchange(wait_, nullptr)->OnThreadGone();
  return STATUS_OK;
}

namespace {

using Context = DomCanvasRenderingContext2D;

/// Keeps an image decoded, and its bitmap locked, while its pixels are used.
class ImageUse final : public ImageListener {
 public:
  ImageUse() = default;
  ImageUse(const ImageUse&) = delete;
  ImageUse& operator=(const ImageUse&) = delete;
  ~ImageUse() override {
    lock_.reset();
    if (!image_.IsEmpty()) image_.DecVisible(*this);
  }

  /// Null when the image has no decoded frame, or memory runs out.
  Bitmap* Take(Image image) {
    image_ = std::move(image);
    if (image_.IsEmpty()) return nullptr;
    image_.IncVisible(*this);
    image_.OnLoadAll();
    lock_.reset(new (std::nothrow) Held{image_.GetBitmap(this)});
    return lock_ && lock_->lock ? &*lock_->lock : nullptr;
  }

 private:
  struct Held {
    Image::BitmapLock lock;
  };
  Image image_;
  std::unique_ptr<Held> lock_;
};

/// The pixels of a resolved source, borrowed for the rest of the call.
struct Source {
  Bitmap* bitmap = nullptr;
  Size natural;
  /// Where the pixels come from, to compare with the context's document.
  Url origin;
  /// Pixels that may never be read back, whatever the origin.
  bool not_origin_clean = false;
  ImageUse image;
  /// A drawing rendered for this call.
  std::unique_ptr<Bitmap> rendered;
};

/// Whether a source gave pixels to draw; a call that waits or throws fails instead.
enum class Resolved { Ready, NoPixels };

/// A data: address counts as the document's own; elsewhere scheme, host and port of the final address must match,
/// and two local files count as one origin.
bool SameOrigin(const Url& source, const DocumentParts* document) {
  if (source.GetScheme() == SchemeType::Data) return true;
  if (!document) return false;
  const Url page = document->GetUrl().Final(), final = source.Final();
  if (final.GetScheme() == SchemeType::File && page.GetScheme() == SchemeType::File) return true;
  return final.IsSameOrigin(page);
}

HtmlElement* TreeElementOf(DomObject& object) {
  auto* node = dynamic_cast<DomNode*>(&object);
  return node ? node->GetTreeElement() : nullptr;
}

/// Blocks the calling thread until the image's address has loaded; the call is then made again. Without a document
/// or a thread to wait in, nothing is drawn.
DomResult<Resolved> Wait(Context& context, const DomCall& call, DomObject& element, const Url& url,
                         const CanvasImageArguments& arguments) {
  FramesDocument* document = context.GetFramesDocument();
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  DomRuntime* runtime = context.GetDomRuntime();
  if (!document || !thread || !runtime) return Resolved::NoPixels;
  DomCanvasImageWait* wait = DomObject::BindPlain(
      std::unique_ptr<DomCanvasImageWait>(new (std::nothrow) DomCanvasImageWait(element, arguments, *thread)),
      *runtime);
  if (!wait || !wait->Listen(*thread)) return DomFailure::NoMemory();
  // Blocked first: a load that is complete already unblocks it again at once.
  thread->Block(EsThread::BlockType::ExternalOperation);
  const InlineLoadResult attached = document->GetInlineLoader().AddListener(url, *wait);
  if (attached == InlineLoadResult::NotLoaded || attached == InlineLoadResult::Refused) wait->Unblock();
  return DomFailure::Suspend(*wait->GetEngineObject());
}

/// The largest picture that a drawing is rendered to for drawImage.
constexpr Size kLargestRenderedDrawing{4000, 2000};

/// An outermost svg element gives its drawing, rendered at the size it is drawn at (no larger than
/// kLargestRenderedDrawing), or at its own size for a pattern.
Resolved RenderDrawing(HtmlElement& svg, DomObject& element, const CanvasImageArguments& arguments, Source& source) {
  SvgImage* image = SvgEngine::Get().GetSvgImage(svg);
  if (!image) return Resolved::NoPixels;
  const auto side = [](double given, int most) {
    return given < 0 ? -1 : static_cast<int>(std::min<double>(given, most));
  };
  source.rendered = image->RenderToBitmap(
      {side(arguments.dw, kLargestRenderedDrawing.width), side(arguments.dh, kLargestRenderedDrawing.height)});
  if (!source.rendered) return Resolved::NoPixels;
  source.bitmap = source.rendered.get();
  source.natural = source.bitmap->GetSize();
  const DocumentParts* document = DomEnvironment::DocumentPartsOf(element);
  source.origin = document ? document->GetUrl() : Url();
  source.not_origin_clean = !image->IsOriginClean();
  return Resolved::Ready;
}

/// Finds the pixels of the first argument. `may_wait` is false for a call made again after a wait, so that a load
/// that ended without an image ends the call too.
DomResult<Resolved> Resolve(Context& context, const DomCall& call, DomObject& element,
                            const CanvasImageArguments& arguments, bool may_wait, Source& source) {
  if (element.Is(DomKind::HtmlCanvasElement)) {
    CanvasBackend* backend = DomCanvasBackendOf(element);
    if (!backend) return Resolved::NoPixels;
    // Drawing that has not been shown yet belongs to the picture too.
    backend->Invalidate(nullptr, nullptr);
    source.bitmap = const_cast<Bitmap*>(backend->GetBitmap());
    if (!source.bitmap) return Resolved::NoPixels;
    source.natural = backend->GetSize();
    const DocumentParts* document = DomEnvironment::DocumentPartsOf(element);
    source.origin = document ? document->GetUrl() : Url();
    source.not_origin_clean = !backend->IsOriginClean();
    return Resolved::Ready;
  }
  HtmlElement* tree = TreeElementOf(element);
  // Only an outermost svg element has a drawing; any other SVG element gives no pixels and so draws nothing.
  if (element.Is(DomKind::SvgElement)) {
    if (!tree) return Resolved::NoPixels;
    return RenderDrawing(*tree, element, arguments, source);
  }
  if (!element.Is(DomKind::HtmlElement) || !tree) return DomExceptionCode::TypeMismatch;
  const Url url = tree->GetImageUrl();
  if (url.IsEmpty()) return DomExceptionCode::TypeMismatch;
  const LoadStatus status = url.GetLoadStatus();
  if (may_wait && status != LoadStatus::Loaded && status != LoadStatus::Failed && status != LoadStatus::Aborted)
    return Wait(context, call, element, url, arguments);
  if (DocumentParts* document = DomEnvironment::DocumentPartsOf(context))
    static_cast<void>(document->LoadInline(url, InlineKind::Image, *tree));
  Image image = ImageLoader::GetImageForUrl(url);
  // An SVG file is drawn into its loader's image, at its own size within SvgLimitImageSize, the first time a canvas
  // asks for its pixels.
  if (image.IsEmpty() || image.GetSize().IsEmpty()) {
    const Url final = url.Final();
    if (final.IsLoaded() && final.GetContentType() == ContentType::Svg) {
      Ref<ImageLoader> loader = ImageLoader::ForUrl(url);
      if (loader && SvgCssPicture::Serve(*loader, context.GetFramesDocument())) image = loader->GetImage();
    }
  }
  source.bitmap = source.image.Take(image);
  if (!source.bitmap) return Resolved::NoPixels;
  source.natural = source.bitmap->GetSize();
  source.origin = url.Final();
  return Resolved::Ready;
}

/// No text, like the empty one, repeats both ways.
std::optional<SpreadMethod> RepeatOf(std::optional<WideView> text, bool horizontal) {
  if (!text || text->empty() || *text == u"repeat") return SpreadMethod::Repeat;
  if (*text == u"no-repeat") return SpreadMethod::None;
  if (*text == u"repeat-x") return horizontal ? SpreadMethod::Repeat : SpreadMethod::None;
  if (*text == u"repeat-y") return horizontal ? SpreadMethod::None : SpreadMethod::Repeat;
  return std::nullopt;
}

}  // namespace

DomCanvasPattern* DomCanvasPattern::Make(DomRuntime& runtime, const Url& origin, bool not_origin_clean) {
  return Bind(std::unique_ptr<DomCanvasPattern>(new (std::nothrow) DomCanvasPattern(origin, not_origin_clean)), runtime,
              runtime.GetPrototype(DomPrototype::CanvasPattern), "CanvasPattern");
}

bool DomCanvasIsSameOrigin(const Url& source, const DocumentParts* document) { return SameOrigin(source, document); }

namespace {

/// Draws the image's pixels by the rectangles; `first` is false for the call made again after a wait, so that a
/// load that ended without an image ends the call too.
DomResult<void> DrawImage(Context& context, const DomCall& call, DomObject& element, CanvasImageArguments arguments,
                          bool first) {
  Source source;
  DomResult<Resolved> resolved = Resolve(context, call, element, arguments, first, source);
  if (!resolved.ok()) return resolved.failure();
  if (resolved.value() == Resolved::NoPixels) return {};

  if (arguments.sw < 0) arguments.sw = source.natural.width;
  if (arguments.dw < 0) arguments.dw = arguments.sw;
  if (arguments.sh < 0) arguments.sh = source.natural.height;
  if (arguments.dh < 0) arguments.dh = arguments.sh;
  if (arguments.sx + arguments.sw > source.natural.width || arguments.sy + arguments.sh > source.natural.height)
    return DomExceptionCode::IndexSize;
  if (source.not_origin_clean || !SameOrigin(source.origin, DomEnvironment::DocumentPartsOf(context)))
    context.MarkNotOriginClean();
  const Status drawn =
      context.context().DrawImage(*source.bitmap, arguments.sx, arguments.sy, arguments.sw, arguments.sh, arguments.dx,
                                  arguments.dy, arguments.dw, arguments.dh);
  // A rectangle that the context cannot draw leaves the canvas as it was.
  if (IsError(drawn)) return DomOnlyMemory(drawn, DomPassOver::NothingToDo);
  context.ScheduleUpdate();
  return {};
}

/// Makes the pattern of the image's pixels; undefined where there are none.
DomResult<EsExportedValue> CreatePattern(Context& context, const DomCall& call, DomObject& element,
                                         const CanvasImageArguments& arguments, bool first) {
  Source source;
  DomResult<Resolved> resolved = Resolve(context, call, element, arguments, first, source);
  if (!resolved.ok()) return resolved.failure();
  if (resolved.value() == Resolved::NoPixels) return EsExportedValue();
  DomRuntime* runtime = context.GetDomRuntime();
  DomCanvasPattern* pattern =
      runtime ? DomCanvasPattern::Make(*runtime, source.origin, source.not_origin_clean) : nullptr;
  if (!pattern) return DomFailure::NoMemory();
  if (IsError(pattern->fill().SetImage(*source.bitmap, arguments.repeat_x, arguments.repeat_y)))
    return EsExportedValue();
  return EsExportedValue(pattern->GetEngineObject());
}

}  // namespace

DomResult<void> DomCanvasDrawImage(Context& context, const DomCall& call, EsObject& image, double x, double y,
                                   std::optional<double> width, std::optional<double> height, std::optional<double> dx,
                                   std::optional<double> dy, std::optional<double> dw, std::optional<double> dh) {
  CanvasImageArguments arguments;
  if (!width) {
    arguments.dx = x, arguments.dy = y;
  } else if (!dx) {
    arguments.dx = x, arguments.dy = y, arguments.dw = *width, arguments.dh = *height;
    if (arguments.dw < 0 || arguments.dh < 0) return DomExceptionCode::IndexSize;
  } else {
    arguments.sx = x, arguments.sy = y, arguments.sw = *width, arguments.sh = *height;
    arguments.dx = *dx, arguments.dy = *dy, arguments.dw = *dw, arguments.dh = *dh;
    if (arguments.sx < 0 || arguments.sy < 0 || arguments.sw < 0 || arguments.sh < 0 || arguments.dw < 0 ||
        arguments.dh < 0)
      return DomExceptionCode::IndexSize;
  }
  DomObject* element = DomObject::FromEngineObject(&image);
  if (!element) return DomExceptionCode::TypeMismatch;
  return DrawImage(context, call, *element, arguments, true);
}

DomResult<void> DomCanvasResumeDrawImage(Context& context, const DomCall& call, DomCanvasImageWait& wait) {
  return DrawImage(context, call, wait.element(), wait.arguments(), false);
}

DomResult<EsExportedValue> DomCanvasCreatePattern(Context& context, const DomCall& call, EsObject& image,
                                                  std::optional<WideView> repetition) {
  const auto repeat_x = RepeatOf(repetition, true), repeat_y = RepeatOf(repetition, false);
  if (!repeat_x || !repeat_y) return DomExceptionCode::Syntax;
  CanvasImageArguments arguments;
  arguments.repeat_x = *repeat_x, arguments.repeat_y = *repeat_y;
  DomObject* element = DomObject::FromEngineObject(&image);
  if (!element) return DomExceptionCode::TypeMismatch;
  return CreatePattern(context, call, *element, arguments, true);
}

DomResult<EsExportedValue> DomCanvasResumeCreatePattern(Context& context, const DomCall& call,
                                                        DomCanvasImageWait& wait) {
  return CreatePattern(context, call, wait.element(), wait.arguments(), false);
}

}  // namespace torvi
