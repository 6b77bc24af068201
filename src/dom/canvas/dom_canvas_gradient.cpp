/*
 * Makes the gradient objects that scripts get from a 2D context and adds colour stops to them.
 * Both create methods pass a small function to MakeGradient, which binds a new object to the
 * context's runtime and lets that function set the geometry in the object's fill. Stops go into
 * the same fill afterwards through addColorStop, so geometry is in place before a script can add
 * one.
 */
#include <cmath>

#include "dom/canvas/dom_canvas_context_2d.h"
#include "dom/canvas/dom_canvas_paints.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"
#include "dom/nodes/node_values.h"

namespace torvi {
namespace {

using Context = DomCanvasRenderingContext2D;

constexpr DomMethod kGradientMethods[] = {
    DomBind<&DomCanvasGradient::addColorStop, "ns-", "ns">("addColorStop"),
};

/// A new gradient for the context's runtime, with its geometry set by `init`.
template <class Init>
DomResult<EsObject*> MakeGradient(Context& context, Init init) {
  DomRuntime* runtime = context.GetDomRuntime();
  DomCanvasGradient* gradient = runtime ? DomCanvasGradient::Make(*runtime) : nullptr;
  // A context without a runtime ends here too, so it is reported in the same way as a failed
  // allocation.
  if (!gradient) return DomFailure::NoMemory();
  init(gradient->fill());
  return gradient->GetEngineObject();
}

}  // namespace

DomCanvasGradient* DomCanvasGradient::Make(DomRuntime& runtime) {
  return Bind(std::unique_ptr<DomCanvasGradient>(new (std::nothrow) DomCanvasGradient), runtime,
              runtime.GetPrototype(DomPrototype::CanvasGradient), "CanvasGradient");
}

DomPrototypeMethods DomCanvasGradient::PrototypeMethods() { return {kGradientMethods, {}}; }

// CanvasPaintOwner and DomObject are separate bases of the gradient and pattern classes, so
// getting from one to the other needs a dynamic cast.
DomObject* DomCanvasPaintObject(CanvasPaintOwner* owner) { return owner ? dynamic_cast<DomObject*>(owner) : nullptr; }

DomResult<void> DomCanvasGradient::addColorStop(double offset, WideView colour_text) {
  // A bad colour is reported before a bad offset.
  const std::optional<uint32_t> colour = CanvasParseColor(colour_text);
  if (!colour) return DomExceptionCode::Syntax;
  // Both ends are allowed: 0 and 1 pass, while 1.5 gives IndexSize.
  if (offset < 0 || offset > 1) return DomExceptionCode::IndexSize;
  if (IsError(fill().AddColorStop(offset, *colour))) return DomFailure::NoMemory();
  return {};
}

DomResult<EsObject*> Context::createLinearGradient(double x0, double y0, double x1, double y1) {
  return MakeGradient(*this, [&](CanvasGradientData& fill) {
    fill.SetLinear(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1), static_cast<float>(y1));
  });
}

DomResult<EsObject*> Context::createRadialGradient(double x0, double y0, double r0, double x1, double y1, double r1) {
  // A radius of 0 is accepted. The check comes first, so a refused call makes no object.
  if (r0 < 0 || r1 < 0) return DomExceptionCode::IndexSize;
  return MakeGradient(*this, [&](CanvasGradientData& fill) {
    fill.SetRadial(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(r0), static_cast<float>(x1),
                   static_cast<float>(y1), static_cast<float>(r1));
  });
}

}  // namespace torvi
