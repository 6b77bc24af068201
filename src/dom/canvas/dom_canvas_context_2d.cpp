/*
 * Puts a canvas's 2D drawing engine within reach of scripts: arguments are checked here, passed to
 * the engine's context, and its state is read back in the text forms scripts expect. The first
 * getContext call makes the script object and keeps it in a private slot of the canvas element's
 * object, so later calls get the same one. Rectangles, fills and strokes end in Drawn, which marks
 * an update as pending and hangs one listener on the outermost running thread; when that thread
 * ends, FlushUpdate invalidates the backing store. The store also carries the origin-clean flag,
 * which a foreign pattern clears and toDataURL reads before it exports.
 */
#include "dom/canvas/dom_canvas_context_2d.h"

#include <cmath>
#include <cstdio>

#include "document/document_parts.h"
#include "document/document_view.h"
#include "document/html_element.h"
#include "document/tree/canvas_backend.h"
#include "dom/canvas/canvas_image_wait.h"
#include "dom/canvas/dom_canvas_game_context.h"
#include "dom/canvas/dom_canvas_paints.h"
#include "dom/canvas/dom_canvas_pixels.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_values.h"
#include "dom/threads/es_thread.h"
#include "script/heap/es_heap.h"
#include "style/css_parser.h"
#include "vector/canvas/canvas_context_2d.h"
#include "vector/canvas/canvas_paint_data.h"

namespace torvi {
namespace {

/// Where the canvas element's object keeps its context objects, which also keeps them alive.
constexpr DomPrivateSlot kContextSlot = DomPrivateSlot::CanvasContext;
// A slot of its own, so one canvas element can hold a 2D context and a game context side by side.
constexpr DomPrivateSlot kGameContextSlot = DomPrivateSlot::CanvasGameContext;

using Context = DomCanvasRenderingContext2D;

using Engine = CanvasContext2D;

/// A first argument that is given and is no object is a type mismatch, before the other arguments count.
constexpr DomCheckRule kImageCall{.first_object_or_type_mismatch = true};

// Each row ties a script name to a member function, with an n in the argument strings for each
// double it takes. The PathStep rows call the engine directly: they report success whatever the
// step does and schedule no repaint, because a transform or a path segment changes no pixels until
// something is drawn with it.
constexpr DomMethod kMethods[] = {
    DomBind<&Context::save, "", "">("save"),
    DomBind<&Context::restore, "", "">("restore"),
    DomBind<&Context::PathStep<&Engine::Scale, double, double>, "nn-", "nn">("scale"),
    DomBind<&Context::PathStep<&Engine::Rotate, double>, "n-", "n">("rotate"),
    DomBind<&Context::PathStep<&Engine::Translate, double, double>, "nn-", "nn">("translate"),
    DomBind<&Context::PathStep<&Engine::Transform, double, double, double, double, double, double>, "nnnnnn-",
            "nnnnnn">("transform"),
    DomBind<&Context::PathStep<&Engine::SetTransform, double, double, double, double, double, double>, "nnnnnn-",
            "nnnnnn">("setTransform"),
    DomBind<&Context::beginPath, "", "">("beginPath"),
    DomBind<&Context::closePath, "", "">("closePath"),
    DomBind<&Context::PathStep<&Engine::MoveTo, double, double>, "nn-", "nn">("moveTo"),
    DomBind<&Context::PathStep<&Engine::LineTo, double, double>, "nn-", "nn">("lineTo"),
    DomBind<&Context::PathStep<&Engine::QuadraticCurveTo, double, double, double, double>, "nnnn-", "nnnn">(
        "quadraticCurveTo"),
    DomBind<&Context::PathStep<&Engine::BezierCurveTo, double, double, double, double, double, double>, "nnnnnn-",
            "nnnnnn">("bezierCurveTo"),
    DomBind<&Context::arcTo, "nnnnn-", "nnnnn">("arcTo"),
    DomBind<&Context::arc, "nnnnnn-", "nnnnnn">("arc"),
    DomBind<&Context::clip, "", "">("clip"),
    DomBind<&Context::isPointInPath, "nn-", "nn">("isPointInPath"),
    DomBind<&Context::createLinearGradient, "nnnn-", "nnnn">("createLinearGradient"),
    DomBind<&Context::createRadialGradient, "nnnnnn-", "nnnnnn">("createRadialGradient"),
    // The image may be a DOM object of any kind, which the methods tell apart. drawImage has three forms, by the
    // count of arguments, and does nothing for any other count.
    DomBind<&DomCanvasCreatePattern, "-S-", "oS", DomOrigin::Unchecked, &DomCanvasResumeCreatePattern, nullptr,
            kImageCall>("createPattern"),
    DomBind<&DomCanvasDrawImage, "", "onnnnnnnn", DomOrigin::Unchecked, &DomCanvasResumeDrawImage, nullptr,
            DomCheckRule{.check_as_given = true, .form_counts = {3, 5, 9}, .first_object_or_type_mismatch = true}>(
        "drawImage"),
    DomBind<&Context::getImageData, "nnnn-", "nnnn">("getImageData"),
    DomBind<&Context::putImageData, "onn-", "onn", DomOrigin::Checked, &Context::ResumePutImageData>("putImageData"),
    // Once shared by selector, in the order in which scripts have always found them.
    DomBind<&Context::clearRect, "nnnn-", "nnnn">("clearRect"),
    DomBind<&Context::fillRect, "nnnn-", "nnnn">("fillRect"),
    DomBind<&Context::strokeRect, "nnnn-", "nnnn">("strokeRect"),
    DomBind<&Context::rect, "nnnn-", "nnnn">("rect"),
    DomBind<&Context::fill, "", "">("fill"),
    DomBind<&Context::stroke, "", "">("stroke"),
};

// False for NaN as well as for both infinities.
bool IsFinite(double number) { return std::isfinite(number); }

}  // namespace

// The form depends on alpha alone. 0xff0000ff has alpha 255 and red 255 and gives "#ff0000";
// 0x800000ff has alpha 128 and gives "rgba(255, 0, 0, 0.501961)", since 128 / 255 is printed with
// %g's six significant digits.
WideString CanvasColorToText(uint32_t colour) {
  const unsigned red = colour & 0xff, green = (colour >> 8) & 0xff, blue = (colour >> 16) & 0xff;
  const unsigned alpha = colour >> 24;
  // The longest result, such as "rgba(255, 255, 255, 0.00392157)" for alpha 1, takes 31 characters
  // and the terminator.
  char text[64];
  // Alpha 0 has a branch of its own because %g would print it as "0", not "0.0".
  if (alpha == 255)
    std::snprintf(text, sizeof text, "#%02x%02x%02x", red, green, blue);
  else if (alpha == 0)
    std::snprintf(text, sizeof text, "rgba(%u, %u, %u, 0.0)", red, green, blue);
  else
    std::snprintf(text, sizeof text, "rgba(%u, %u, %u, %g)", red, green, blue, alpha * (1.0 / 255));
  WideString wide;
  // Widening one char at a time is enough because the formats above produce nothing but ASCII.
  for (const char* c = text; *c; ++c) wide.push_back(static_cast<char16_t>(*c));
  return wide;
}

// Packs the channels the way CanvasColorToText unpacks them, so opaque red becomes 0xff0000ff. The
// callers here and in the game context treat an empty result as "change nothing", not as an error.
std::optional<uint32_t> CanvasParseColor(WideView text) {
  const std::optional<CssColor> colour = CssParseSimpleToken(text);
  if (!colour) return std::nullopt;
  // Each channel is widened before its shift: an alpha of 255 shifted by 24 as a plain int would
  // not fit a 32-bit signed value.
  return uint32_t{colour->red} | uint32_t{colour->green} << 8 | uint32_t{colour->blue} << 16 |
         uint32_t{colour->alpha} << 24;
}

DomCanvasRenderingContext2D::DomCanvasRenderingContext2D(DomObject& canvas_element, CanvasContext2D& context)
    : canvas_element_(canvas_element), context_(&context) {
  // Paired with the Release in the destructor. The element, in contrast, is held by a plain
  // reference that GCTrace keeps valid.
  context_->AddRef();
}

/// Hears the end of the outermost script that drew: the canvas is repainted once then.
class DomCanvasRenderingContext2D::UpdateListener final : public EsThreadListener {
 public:
  explicit UpdateListener(Context& owner) : owner_(&owner) {}
  // A thread may be deleted without a last signal.
  ~UpdateListener() override {
    // Without this the context would keep a pointer to a deleted listener and call Forget on it.
    // The pending flag stays set, and the next ScheduleUpdate can attach a new listener.
    if (owner_) owner_->update_listener_ = nullptr;
  }
  Status OnSignal(EsThread&, int signal) override {
    // A Notice does not end the thread, so the listener goes on waiting; any other signal counts
    // as the end. A null owner means that the context went first or that the flush has already
    // been made.
    if (signal == static_cast<int>(EsThread::Signal::Notice) || !owner_) return STATUS_OK;
    // Both links are cut before the flush. A second signal or the listener's destructor then finds
    // no owner, and drawing done later attaches a new listener instead of relying on this spent
    // one.
    Context* owner = std::exchange(owner_, nullptr);
    owner->update_listener_ = nullptr;
    owner->FlushUpdate();
    return STATUS_OK;
  }
  // For the context's destructor: the thread owns the listener and may still signal it, so it has
  // to stay, without its owner.
  void Forget() { owner_ = nullptr; }

 private:
  // Null once the context is gone or the end of the thread has been handled.
  Context* owner_;
};

DomCanvasRenderingContext2D::~DomCanvasRenderingContext2D() {
  // The listener must not be deleted here, because the thread it hangs on still refers to it.
  if (update_listener_) update_listener_->Forget();
  // The engine's context may outlive this object, and with it the gradients and patterns its states name.
  context_->ForgetPaints();
  // Comes last: it may drop the final reference, and ForgetPaints above still needs the engine's
  // context.
  context_->Release();
}

// Goes from the script object to its DOM node, from there to the tree element and then to the
// attribute that holds the store. Any missing link ends in null, so callers need a single test.
CanvasBackend* DomCanvasBackendOf(DomObject& canvas_element) {
  auto* node = dynamic_cast<DomNode*>(&canvas_element);
  HtmlElement* element = node ? node->GetTreeElement() : nullptr;
  return element ? element->GetObjectAttr<CanvasBackend>(InternalAttr::CanvasBackend) : nullptr;
}

// `made` is null on every failure, which KeptContext relies on to tell a canvas without a context
// from one that has it.
Status DomCanvasRenderingContext2D::Make(DomRuntime& runtime, DomObject& canvas_element, Context*& made) {
  made = nullptr;
  CanvasBackend* backend = DomCanvasBackendOf(canvas_element);
  if (!backend) return STATUS_ERROR;
  // The store has no pixels until something asks for them; it gets them at the element's size.
  // Without them there is no context, which the script sees.
  if (!backend->GetBitmap()) IgnoreStatus(backend->Resize(backend->GetSize()));
  // The bitmap is asked for a second time because the status of Resize was ignored; this test
  // decides whether there are pixels to draw on.
  CanvasContext2D* context = backend->GetBitmap() ? backend->GetContext2D() : nullptr;
  if (!context) return STATUS_ERROR;
  // With nothrow a failed allocation gives null and is reported as a status instead of an
  // exception. The constructor has taken a reference to the engine's context, which the destructor
  // gives back should the object be dropped.
  std::unique_ptr<Context> object(new (std::nothrow) Context(canvas_element, *context));
  if (!object) return STATUS_NO_MEMORY;
  made = Bind(std::move(object), runtime, runtime.GetPrototype(DomPrototype::CanvasRenderingContext2d),
              "CanvasRenderingContext2D");
  return made ? STATUS_OK : STATUS_NO_MEMORY;
}

void DomCanvasRenderingContext2D::GCTrace(EsHeap& heap) {
  // The element is held by a plain reference, so this mark is what keeps it valid while a script
  // can still reach the context.
  heap.Mark(canvas_element_.GetEngineObject());
  // Gradients and patterns that only a state, saved or current, still names.
  for (int i = 0; i < context_->GetStateCount(); ++i) {
    const CanvasState* state = context_->GetState(i);
    // After a script sets fillStyle to a gradient and drops its own variable, the state alone
    // leads back to the gradient's object. The saved states count too, since restore() can make
    // any of them current again, and GetStyle must then still find the object. Unset paints give a
    // null owner.
    for (CanvasPaintOwner* owner : {state->fill_gradient ? state->fill_gradient->owner() : nullptr,
                                    state->fill_pattern ? state->fill_pattern->owner() : nullptr,
                                    state->stroke_gradient ? state->stroke_gradient->owner() : nullptr,
                                    state->stroke_pattern ? state->stroke_pattern->owner() : nullptr}) {
      if (DomObject* object = DomCanvasPaintObject(owner)) heap.Mark(object->GetEngineObject());
    }
  }
}

void DomCanvasRenderingContext2D::ScheduleUpdate() {
  // Set before any of the returns below, because FlushUpdate does nothing when the flag is clear.
  update_pending_ = true;
  // One listener serves any number of drawings: a script that calls fillRect a hundred times
  // attaches it on the first call and only sets the flag on the rest.
  if (update_listener_) return;
  DomRuntime* runtime = GetDomRuntime();
  EsThread* thread = runtime ? runtime->GetCurrentThread() : nullptr;
  // Drawing outside any script is shown at once.
  if (!thread) return FlushUpdate();
  while (EsThread* outer = thread->GetInterruptedThread()) thread = outer;
  // `thread` is now the outermost one. A handler that interrupted another script therefore does
  // not repaint when it ends; the canvas waits for the interrupted script as well. When the
  // listener cannot be allocated, the canvas is repainted at once so that the drawing is not lost.
  auto* listener = new (std::nothrow) UpdateListener(*this);
  if (!listener) return FlushUpdate();
  thread->AddListener(*listener);
  update_listener_ = listener;
}

void DomCanvasRenderingContext2D::FlushUpdate() {
  // Tests and clears the flag in one step. When toDataURL has flushed in the middle of a script,
  // the flush at the end of the thread does nothing unless more was drawn in between.
  if (!std::exchange(update_pending_, false)) return;
  CanvasBackend* backend = context_->GetCanvas();
  const DocumentParts* document = DomEnvironment::DocumentPartsOf(canvas_element_);
  if (!backend) return;
  // An element without a document still has its store invalidated, with null for both the document
  // and the device.
  backend->Invalidate(document ? document->GetLogicalDocument() : nullptr,
                      document ? document->GetView().GetVisualDevice() : nullptr);
}

// The flag sits on the backing store and not on this object, so it also stops toDataURL and the
// game context's getPixel for the same canvas.
void DomCanvasRenderingContext2D::MarkNotOriginClean() {
  if (CanvasBackend* backend = context_->GetCanvas()) backend->SetOriginClean(false);
}

EsGetResult DomCanvasRenderingContext2D::GetStyle(bool fill, EsExportedValue* value) const {
  const CanvasState& state = context_->state();
  CanvasGradientData* gradient = fill ? state.fill_gradient : state.stroke_gradient;
  CanvasPatternData* pattern = fill ? state.fill_pattern : state.stroke_pattern;
  // A gradient goes before a pattern, and a pattern before the plain colour. The owner leads back
  // to the script's own object, so reading fillStyle gives the very object that was assigned; when
  // no object is found, the colour is given as text.
  if (DomObject* object = DomCanvasPaintObject(gradient ? gradient->owner() : pattern ? pattern->owner() : nullptr))
    return FoundObject(value, object->GetEngineObject());
  return FoundValue(value, CanvasColorToText(fill ? context_->GetFillColor() : context_->GetStrokeColor()));
}

// Takes colour text, a gradient or a pattern. Any other value changes nothing and still answers
// Done, so the script sees no error and the old style stays.
EsPutResult DomCanvasRenderingContext2D::PutStyle(bool fill, EsExportedValue& value) {
  if (const WideString* text = AsString(value)) {
    // Text that is no colour leaves the style as it was.
    if (const std::optional<uint32_t> colour = CanvasParseColor(*text))
      fill ? context_->SetFillColor(*colour) : context_->SetStrokeColor(*colour);
    return EsPutResult::Done;
  }
  DomObject* object = DomObject::FromEngineObject(AsObject(value));
  if (auto* gradient = dynamic_cast<DomCanvasGradient*>(object)) {
    // The engine is given the address of the gradient's data, not the script object. GCTrace keeps
    // that object alive while a state names it, and ForgetPaints ends the link when this context
    // goes.
    fill ? context_->SetFillGradient(&gradient->fill()) : context_->SetStrokeGradient(&gradient->fill());
  } else if (auto* pattern = dynamic_cast<DomCanvasPattern*>(object)) {
    // A pattern of another origin's pixels taints the canvas once it can be drawn with.
    if (pattern->not_origin_clean() ||
        !DomCanvasIsSameOrigin(pattern->origin(), DomEnvironment::DocumentPartsOf(*this)))
      MarkNotOriginClean();
    // By now a foreign pattern has already tainted the canvas, even if nothing is ever drawn with
    // it.
    fill ? context_->SetFillPattern(&pattern->fill()) : context_->SetStrokePattern(&pattern->fill());
  }
  return EsPutResult::Done;
}

// Nothing is cached here: values come from the engine's current state, so a restore() shows in the
// next read. Names that are not the context's own go on to DomObject.
EsGetResult DomCanvasRenderingContext2D::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  const CanvasState& state = context_->state();
  switch (atom) {
    case DomAtom::Canvas: return FoundObject(value, canvas_element_.GetEngineObject());
    case DomAtom::FillStyle: return GetStyle(true, value);
    case DomAtom::StrokeStyle: return GetStyle(false, value);
    case DomAtom::ShadowColor: return FoundValue(value, CanvasColorToText(context_->GetShadowColour()));
    case DomAtom::GlobalAlpha: return FoundNumber(value, context_->GetGlobalAlpha());
    case DomAtom::GlobalCompositeOperation: return FoundText(value, context_->GetCompositeOperation());
    case DomAtom::LineCap: return FoundText(value, context_->GetLineCap());
    case DomAtom::LineJoin: return FoundText(value, context_->GetLineJoin());
    case DomAtom::LineWidth: return FoundNumber(value, state.line_width);
    case DomAtom::MiterLimit: return FoundNumber(value, state.miter_limit);
    case DomAtom::ShadowOffsetX: return FoundNumber(value, state.shadow_offset_x);
    case DomAtom::ShadowOffsetY: return FoundNumber(value, state.shadow_offset_y);
    case DomAtom::ShadowBlur: return FoundNumber(value, state.shadow_blur);
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

// A value in the wrong form is not converted here; the answer NeedNumber or NeedString asks the
// caller for it in the right one.
EsPutResult DomCanvasRenderingContext2D::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  const double* number = std::get_if<double>(&value);
  const WideString* text = AsString(value);
  // Numbers: anything else is converted first, and a value that is not finite is refused.
  CanvasContext2D* const context = context_;
  // Checks only that the number is finite. A globalAlpha of 2 is handed on as it is, and what
  // becomes of it is up to the engine's setter; NaN raises NotSupported and never reaches the
  // setter.
  auto number_put = [this, context, number, &value](void (CanvasContext2D::*setter)(double)) {
    if (!number) return EsPutResult::NeedNumber;
    if (!IsFinite(*number)) return PutThrowDomException(DomExceptionCode::NotSupported, value);
    (context->*setter)(*number);
    return EsPutResult::Done;
  };
  // The keyword is passed on unchecked, and the script gets Done whether or not the engine knows
  // it.
  auto keyword_put = [context, text](void (CanvasContext2D::*setter)(std::u16string_view)) {
    if (!text) return EsPutResult::NeedString;
    (context->*setter)(*text);
    return EsPutResult::Done;
  };
  // As with the styles, text that is no colour answers Done and leaves the old value in place.
  auto colour_put = [context, text](void (CanvasContext2D::*setter)(Pixel)) {
    if (!text) return EsPutResult::NeedString;
    if (const std::optional<uint32_t> colour = CanvasParseColor(*text)) (context->*setter)(*colour);
    return EsPutResult::Done;
  };
  switch (atom) {
    // Read-only without an error: the assignment is swallowed here and does not reach DomObject.
    case DomAtom::Canvas: return EsPutResult::Done;
    // The two styles bypass the helpers above because they take objects as well as text.
    case DomAtom::FillStyle: return PutStyle(true, value);
    case DomAtom::StrokeStyle: return PutStyle(false, value);
    case DomAtom::ShadowColor: return colour_put(&CanvasContext2D::SetShadowColour);
    case DomAtom::GlobalAlpha: return number_put(&CanvasContext2D::SetGlobalAlpha);
    case DomAtom::LineWidth: return number_put(&CanvasContext2D::SetLineWidth);
    case DomAtom::MiterLimit: return number_put(&CanvasContext2D::SetMiterLimit);
    case DomAtom::ShadowOffsetX: return number_put(&CanvasContext2D::SetShadowOffsetX);
    case DomAtom::ShadowOffsetY: return number_put(&CanvasContext2D::SetShadowOffsetY);
    case DomAtom::ShadowBlur: return number_put(&CanvasContext2D::SetShadowBlur);
    case DomAtom::GlobalCompositeOperation: return keyword_put(&CanvasContext2D::SetCompositeOperation);
    case DomAtom::LineCap: return keyword_put(&CanvasContext2D::SetLineCap);
    case DomAtom::LineJoin: return keyword_put(&CanvasContext2D::SetLineJoin);
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

DomPrototypeMethods DomCanvasRenderingContext2D::PrototypeMethods() { return {kMethods, {}}; }

// The drawing methods. The engine's drawing steps fail only when memory runs out.

DomResult<void> Context::Drawn(Status status) {
  // Returns early when memory has run out, so a drawing that failed asks for no repaint.
  DOM_RETURN_IF_FAILED(DomOnlyMemory(status, DomPassOver::CannotFail));
  ScheduleUpdate();
  return {};
}

// Running out of memory is the one failure a script can see here. No repaint is scheduled, since
// saving changes no pixels.
DomResult<void> Context::save() { return DomOnlyMemory(context().Save(), DomPassOver::CannotFail); }

// Succeeds whatever the engine does, so a call without a matching save() raises no script error.
DomResult<void> Context::restore() {
  context().Restore();
  return {};
}

DomResult<void> Context::beginPath() {
  context().BeginPath();
  return {};
}

DomResult<void> Context::closePath() {
  context().ClosePath();
  return {};
}

// A radius of zero is refused like a negative one, before the engine is called, so the path keeps
// its earlier segments unchanged.
DomResult<void> Context::arcTo(double x1, double y1, double x2, double y2, double radius) {
  if (radius <= 0) return DomExceptionCode::IndexSize;
  context().ArcTo(x1, y1, x2, y2, radius);
  return {};
}

DomResult<void> Context::arc(double x, double y, double radius, double start, double end, double anticlockwise) {
  if (radius <= 0) return DomExceptionCode::IndexSize;
  // The flag arrives as a number, as its row in the table declares, and any value other than zero
  // means anticlockwise.
  context().Arc(x, y, radius, start, end, anticlockwise != 0);
  return {};
}

// Negative sizes raise IndexSize, while a width or height of zero is passed on. Nothing is
// repainted, since this only adds to the path.
DomResult<void> Context::rect(double x, double y, double w, double h) {
  if (w < 0 || h < 0) return DomExceptionCode::IndexSize;
  context().Rect(x, y, w, h);
  return {};
}

// Does not go through Drawn: a clip limits later drawing but changes no pixels itself.
DomResult<void> Context::clip() { return DomOnlyMemory(context().Clip(), DomPassOver::CannotFail); }

DomResult<bool> Context::isPointInPath(double x, double y) { return context().IsPointInPath(x, y); }

// The size is checked first, so a refused rectangle neither touches the bitmap nor schedules a
// repaint. Clearing changes pixels, so it ends in Drawn just as filling does.
DomResult<void> Context::clearRect(double x, double y, double w, double h) {
  if (w < 0 || h < 0) return DomExceptionCode::IndexSize;
  return Drawn(context().ClearRect(x, y, w, h));
}

DomResult<void> Context::fillRect(double x, double y, double w, double h) {
  if (w < 0 || h < 0) return DomExceptionCode::IndexSize;
  return Drawn(context().FillRect(x, y, w, h));
}

DomResult<void> Context::strokeRect(double x, double y, double w, double h) {
  if (w < 0 || h < 0) return DomExceptionCode::IndexSize;
  return Drawn(context().StrokeRect(x, y, w, h));
}

DomResult<void> Context::fill() { return Drawn(context().Fill()); }

DomResult<void> Context::stroke() { return Drawn(context().Stroke()); }

namespace {

/// The context object of the id kept in `slot`, made on the first call; null for a canvas that gives none.
template <class T>
DomResult<EsExportedValue> KeptContext(DomObject& element, DomPrivateSlot slot) {
  // Repeated calls give the same object, so styles and other state set through an earlier
  // getContext are still there.
  if (const std::optional<EsExportedValue> kept = element.GetPrivate(slot)) return *kept;
  DomRuntime* runtime = element.GetDomRuntime();
  if (!runtime) return EsExportedValue(nullptr);
  T* context = nullptr;
  // A canvas without a backing store, or whose store has no context, gives none.
  DOM_RETURN_IF_FAILED(DomOnlyMemory(T::Make(*runtime, element, context), DomPassOver::NothingToDo));
  // The error status for a missing store or context was passed over above, so the null pointer is
  // the sign of it here.
  if (!context) return EsExportedValue(nullptr);
  // Reached only after Make has succeeded. A failed attempt leaves the slot empty, and the next
  // getContext tries again.
  element.PutPrivate(slot, context->GetEngineObject());
  // The context keeps what the tree cannot give back (its styles' gradients and patterns, the same object for the
  // next getContext), so the element's object must outlive the scripts that hold it.
  if (auto* node = dynamic_cast<DomNode*>(&element)) node->SetKeepAlive();
  return EsExportedValue(context->GetEngineObject());
}

}  // namespace

// Ids are compared exactly, including case: "2D" gives null, as does any unknown id.
DomResult<EsExportedValue> DomCanvasGetContext(DomObject& element, WideView id) {
  if (id == u"2d") return KeptContext<Context>(element, kContextSlot);
  if (id == u"torvi-2dgame") return KeptContext<DomCanvasRenderingContext2DGame>(element, kGameContextSlot);
  return EsExportedValue(nullptr);
}

DomResult<EsExportedValue> DomCanvasToDataUrl(DomObject& element) {
  CanvasBackend* backend = DomCanvasBackendOf(element);
  if (!backend) return EsExportedValue();
  // A canvas that shows another origin's pixels must not give them away.
  if (!backend->IsOriginClean()) return DomFailure::Failed();
  // Drawing by the running script may still be pending, since its flush normally waits for the end
  // of the thread. It is flushed now so that the export includes it; a canvas that never gave a 2D
  // context has nothing to flush.
  if (const std::optional<EsExportedValue> kept = element.GetPrivate(kContextSlot))
    if (auto* context = dynamic_cast<Context*>(DomObject::FromEngineObject(AsObject(*kept)))) context->FlushUpdate();
  WideString text;
  // The status is used twice: running out of memory fails the call, while any other error goes on
  // to the test below.
  const Status exported = backend->ExportDataUrl(&text);
  DOM_RETURN_IF_FAILED(DomOnlyMemory(exported, DomPassOver::NothingToDo));
  // A picture that cannot be written answers undefined.
  if (IsError(exported)) return EsExportedValue();
  return EsExportedValue(std::move(text));
}

}  // namespace torvi
