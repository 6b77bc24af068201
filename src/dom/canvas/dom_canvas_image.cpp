// drawImage and createPattern: finding the pixels of an image or a canvas, waiting for an image that is still
// loading, and keeping track of whether the canvas may still be read back.

#include <cmath>

#include "browsing/frames_document.h"
#include "browsing/inline_load.h"
#include "browsing/inlines/inline_loader.h"
#include "document/html_element.h"
#include "document/svg_image.h"
#include "document/tree/canvas_backend.h"
#include "dom/canvas/dom_canvas_context_2d.h"
#include "dom/canvas/dom_canvas_paints.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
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
namespace {

using Context = DomCanvasRenderingContext2D;

/// What a call that waits for an image keeps until it is made again.
struct SavedArguments {
  double sx = 0, sy = 0, sw = -1, sh = -1;
  double dx = 0, dy = 0, dw = -1, dh = -1;
  SpreadMethod repeat_x = SpreadMethod::Repeat, repeat_y = SpreadMethod::Repeat;
};

class DomCanvasImageWait;

/// Hears the end of the waiting thread, which owns it; the wait object may go first, and the thread may be deleted
/// without a last signal.
class ImageWaitThreadListener final : public EsThreadListener {
 public:
  explicit ImageWaitThreadListener(DomCanvasImageWait& wait) : wait_(&wait) {}
  ~ImageWaitThreadListener() override;
  Status OnSignal(EsThread& thread, int signal) override;
  void Forget() { wait_ = nullptr; }

 private:
  DomCanvasImageWait* wait_;
};

/// The restart state of a call that waits for its image: it hears the end of the load, which lets the thread run
/// again, and through its thread listener the end of the thread, after which the load no longer needs it.
class DomCanvasImageWait final : public DomObject, public InlineLoadListener {
 public:
  DomCanvasImageWait(DomObject& element, const SavedArguments& arguments, EsThread& thread)
      : element_(element), arguments_(arguments), thread_(&thread) {}
  ~DomCanvasImageWait() override {
    if (listener_) listener_->Forget();
    InlineLoadListener::Unlink();
  }

  /// False when memory runs out.
  bool Listen(EsThread& thread) {
    listener_ = new (std::nothrow) ImageWaitThreadListener(*this);
    if (!listener_) return false;
    thread.AddListener(*listener_);
    return true;
  }
  /// The thread has ended or its listener is gone: the load no longer needs this.
  void OnThreadGone() {
    listener_ = nullptr;
    thread_ = nullptr;
    InlineLoadListener::Unlink();
  }

  void OnFinished(const Url&) override { Unblock(); }
  void GCTrace(EsHeap& heap) override { heap.Mark(element_.GetEngineObject()); }

  /// Once only: the load may end while the listener is being attached, before the call has suspended.
  void Unblock() {
    EsThread* thread = thread_.get();
    thread_ = nullptr;
    if (thread && thread->GetBlockType() == EsThread::BlockType::ExternalOperation)
      IgnoreStatus(thread->Unblock(EsThread::BlockType::ExternalOperation));
  }

  DomObject& element() const { return element_; }
  const SavedArguments& arguments() const { return arguments_; }

 private:
  DomObject& element_;  ///< Kept alive by the trace.
  SavedArguments arguments_;
  Weak<EsThread> thread_;
  ImageWaitThreadListener* listener_ = nullptr;  ///< Owned by the thread.
};

ImageWaitThreadListener::~ImageWaitThreadListener() {
  if (wait_) wait_->OnThreadGone();
}

Status ImageWaitThreadListener::OnSignal(EsThread&, int signal) {
  if (signal == static_cast<int>(EsThread::Signal::Notice) || !wait_) return STATUS_OK;
  std::exchange(wait_, nullptr)->OnThreadGone();
  return STATUS_OK;
}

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
  /// What the call answers when it waits.
  EsCallResult waiting = EsCallResult::Value;
};

enum class Resolved { Ready, NoPixels, Waiting, Thrown };

/// A data: address counts as the document's own; elsewhere scheme, host and port of the final address must match,
/// and two local files count as one origin.
bool SameOrigin(const Url& source, const FramesDocument* document) {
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

/// Blocks the calling thread until the image's address has loaded; the call is then made again.
EsCallResult Wait(const DomCall& call, DomObject& element, const Url& url, const SavedArguments& arguments,
                  EsExportedValue& result) {
  Context& object = *static_cast<Context*>(call.This());
  FramesDocument* document = object.GetFramesDocument();
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  DomRuntime* runtime = object.GetDomRuntime();
  result = std::monostate{};
  if (!document || !thread || !runtime) return EsCallResult::Value;
  DomCanvasImageWait* wait = DomObject::BindPlain(
      std::unique_ptr<DomCanvasImageWait>(new (std::nothrow) DomCanvasImageWait(element, arguments, *thread)),
      *runtime);
  if (!wait || !wait->Listen(*thread)) return EsCallResult::NoMemory;
  // Blocked first: a load that is complete already unblocks it again at once.
  thread->Block(EsThread::BlockType::ExternalOperation);
  const InlineLoadResult attached = document->GetInlineLoader().AddListener(url, *wait);
  if (attached == InlineLoadResult::NotLoaded || attached == InlineLoadResult::Refused) wait->Unblock();
  return DomCall::Suspend(result, *wait->GetEngineObject());
}

/// The largest picture that a drawing is rendered to for drawImage.
constexpr Size kLargestRenderedDrawing{4000, 2000};

/// An outermost svg element gives its drawing, rendered at the size it is drawn at (no larger than
/// kLargestRenderedDrawing), or at its own size for a pattern.
Resolved RenderDrawing(HtmlElement& svg, DomObject& element, const SavedArguments& arguments, Source& source) {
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
  const FramesDocument* document = element.GetFramesDocument();
  source.origin = document ? document->GetUrl() : Url();
  source.not_origin_clean = !image->IsOriginClean();
  return Resolved::Ready;
}

/// Finds the pixels of the first argument. `may_wait` is false for a call made again after a wait, so that a load
/// that ended without an image ends the call too.
Resolved Resolve(const DomCall& call, DomObject& element, const SavedArguments& arguments, bool may_wait,
                 Source& source, EsExportedValue& result) {
  Context& object = *static_cast<Context*>(call.This());
  auto type_mismatch = [&] {
    object.CallThrowDomException(DomExceptionCode::TypeMismatch, result);
    return Resolved::Thrown;
  };
  if (element.Is(DomKind::HtmlCanvasElement)) {
    CanvasBackend* backend = DomCanvasBackendOf(element);
    if (!backend) return Resolved::NoPixels;
    // Drawing that has not been shown yet belongs to the picture too.
    backend->Invalidate(nullptr, nullptr);
    source.bitmap = const_cast<Bitmap*>(backend->GetBitmap());
    if (!source.bitmap) return Resolved::NoPixels;
    source.natural = backend->GetSize();
    const FramesDocument* document = element.GetFramesDocument();
    source.origin = document ? document->GetUrl() : Url();
    source.not_origin_clean = !backend->IsOriginClean();
    return Resolved::Ready;
  }
  HtmlElement* tree = TreeElementOf(element);
  if (tree && tree->IsMatchingType(SvgElementType::Svg)) return RenderDrawing(*tree, element, arguments, source);
  if (!element.Is(DomKind::HtmlElement) || !tree) return type_mismatch();
  const Url url = tree->GetImageUrl();
  if (url.IsEmpty()) return type_mismatch();
  const LoadStatus status = url.GetLoadStatus();
  if (may_wait && status != LoadStatus::Loaded && status != LoadStatus::Failed && status != LoadStatus::Aborted) {
    source.waiting = Wait(call, element, url, arguments, result);
    return Resolved::Waiting;
  }
  if (FramesDocument* document = object.GetFramesDocument())
    static_cast<void>(document->LoadInline(url, InlineKind::Image, *tree));
  Image image = ImageLoader::GetImageForUrl(url);
  // An SVG file is drawn into its loader's image, at its own size within SvgLimitImageSize, the first time a canvas
  // asks for its pixels.
  if (image.IsEmpty() || image.GetSize().IsEmpty()) {
    const Url final = url.Final();
    if (final.IsLoaded() && final.GetContentType() == ContentType::Svg) {
      Ref<ImageLoader> loader = ImageLoader::ForUrl(url);
      if (loader && SvgCssPicture::Serve(*loader, object.GetFramesDocument())) image = loader->GetImage();
    }
  }
  source.bitmap = source.image.Take(image);
  if (!source.bitmap) return Resolved::NoPixels;
  source.natural = source.bitmap->GetSize();
  source.origin = url.Final();
  return Resolved::Ready;
}

/// The first argument's DOM object; null when it is none.
DomObject* ImageArgument(const DomCall& call) { return DomObject::FromEngineObject(AsObject(call.Argument(0))); }

EsCallResult Throw(const DomCall& call, DomExceptionCode code, EsExportedValue& result) {
  return call.This()->CallThrowDomException(code, result);
}

/// The end of a resolution that gave no pixels to draw.
EsCallResult NotReady(Resolved resolved, const Source& source, EsExportedValue& result) {
  switch (resolved) {
    case Resolved::Waiting: return source.waiting;
    case Resolved::Thrown: return EsCallResult::Exception;
    default: return DomReturnUndefined(result);
  }
}

std::optional<SpreadMethod> RepeatOf(const EsExportedValue& value, bool horizontal) {
  const WideString* text = AsString(value);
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

bool DomCanvasIsSameOrigin(const Url& source, const FramesDocument* document) { return SameOrigin(source, document); }

EsCallResult DomCanvasDrawImage(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, Context::kKind, result)) return *refused;
  Context& object = *static_cast<Context*>(call.This());
  SavedArguments arguments;
  DomObject* element = nullptr;
  if (auto* wait = call.RestartState<DomCanvasImageWait>()) {
    element = &wait->element();
    arguments = wait->arguments();
  } else {
    if (call.Count() >= 1 && !AsObject(call.Argument(0))) return Throw(call, DomExceptionCode::TypeMismatch, result);
    const auto number = [&](size_t i) { return std::get<double>(call.Argument(i)); };
    switch (call.Count()) {
      case 3:
        if (auto refused = DomCheckArguments(call, "onn", result)) return *refused;
        arguments.dx = number(1), arguments.dy = number(2);
        break;
      case 5:
        if (auto refused = DomCheckArguments(call, "onnnn", result)) return *refused;
        arguments.dx = number(1), arguments.dy = number(2), arguments.dw = number(3), arguments.dh = number(4);
        if (arguments.dw < 0 || arguments.dh < 0) return Throw(call, DomExceptionCode::IndexSize, result);
        break;
      case 9:
        if (auto refused = DomCheckArguments(call, "onnnnnnnn", result)) return *refused;
        arguments.sx = number(1), arguments.sy = number(2), arguments.sw = number(3), arguments.sh = number(4);
        arguments.dx = number(5), arguments.dy = number(6), arguments.dw = number(7), arguments.dh = number(8);
        if (arguments.sx < 0 || arguments.sy < 0 || arguments.sw < 0 || arguments.sh < 0 || arguments.dw < 0 ||
            arguments.dh < 0)
          return Throw(call, DomExceptionCode::IndexSize, result);
        break;
      default: return DomReturnUndefined(result);
    }
    element = ImageArgument(call);
    if (!element) return Throw(call, DomExceptionCode::TypeMismatch, result);
  }
  Source source;
  const Resolved resolved = Resolve(call, *element, arguments, !call.IsRestart(), source, result);
  if (resolved != Resolved::Ready) return NotReady(resolved, source, result);

  if (arguments.sw < 0) arguments.sw = source.natural.width;
  if (arguments.dw < 0) arguments.dw = arguments.sw;
  if (arguments.sh < 0) arguments.sh = source.natural.height;
  if (arguments.dh < 0) arguments.dh = arguments.sh;
  if (arguments.sx + arguments.sw > source.natural.width || arguments.sy + arguments.sh > source.natural.height)
    return Throw(call, DomExceptionCode::IndexSize, result);
  if (source.not_origin_clean || !SameOrigin(source.origin, object.GetFramesDocument())) object.MarkNotOriginClean();
  CanvasContext2D& context = object.context();
  const Status drawn = context.DrawImage(*source.bitmap, arguments.sx, arguments.sy, arguments.sw, arguments.sh,
                                         arguments.dx, arguments.dy, arguments.dw, arguments.dh);
  if (drawn == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
  if (IsOk(drawn)) object.ScheduleUpdate();
  return DomReturnUndefined(result);
}

EsCallResult DomCanvasCreatePattern(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, Context::kKind, result)) return *refused;
  Context& object = *static_cast<Context*>(call.This());
  SavedArguments arguments;
  DomObject* element = nullptr;
  if (auto* wait = call.RestartState<DomCanvasImageWait>()) {
    element = &wait->element();
    arguments = wait->arguments();
  } else {
    if (call.Count() >= 1 && !AsObject(call.Argument(0))) return Throw(call, DomExceptionCode::TypeMismatch, result);
    if (auto refused = DomCheckArguments(call, "oS", result)) return *refused;
    const auto repeat_x = RepeatOf(call.Argument(1), true), repeat_y = RepeatOf(call.Argument(1), false);
    if (!repeat_x || !repeat_y) return Throw(call, DomExceptionCode::Syntax, result);
    arguments.repeat_x = *repeat_x, arguments.repeat_y = *repeat_y;
    element = ImageArgument(call);
    if (!element) return Throw(call, DomExceptionCode::TypeMismatch, result);
  }
  Source source;
  const Resolved resolved = Resolve(call, *element, arguments, !call.IsRestart(), source, result);
  if (resolved != Resolved::Ready) return NotReady(resolved, source, result);
  DomRuntime* runtime = object.GetDomRuntime();
  DomCanvasPattern* pattern =
      runtime ? DomCanvasPattern::Make(*runtime, source.origin, source.not_origin_clean) : nullptr;
  if (!pattern) return EsCallResult::NoMemory;
  if (IsError(pattern->fill().SetImage(*source.bitmap, arguments.repeat_x, arguments.repeat_y)))
    return DomReturnUndefined(result);
  result = pattern->GetEngineObject();
  return EsCallResult::Value;
}

}  // namespace torvi
