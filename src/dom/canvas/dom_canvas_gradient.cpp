#include <cmath>

#include "dom/canvas/dom_canvas_context_2d.h"
#include "dom/canvas/dom_canvas_paints.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"
#include "dom/nodes/node_values.h"

namespace torvi {
namespace {

using Context = DomCanvasRenderingContext2D;

double Number(const DomCall& call, size_t index) { return std::get<double>(call.Argument(index)); }

EsCallResult addColorStop(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, DomCanvasGradient::kKind, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "ns", result)) return *refused;
  auto& gradient = static_cast<DomCanvasGradient&>(*call.This());
  // A bad colour is reported before a bad offset.
  const std::optional<uint32_t> colour = CanvasParseColor(*AsString(call.Argument(1)));
  if (!colour) return gradient.CallThrowDomException(DomExceptionCode::Syntax, result);
  const double offset = Number(call, 0);
  if (offset < 0 || offset > 1) return gradient.CallThrowDomException(DomExceptionCode::IndexSize, result);
  if (IsError(gradient.fill().AddColorStop(offset, *colour))) return EsCallResult::NoMemory;
  result = std::monostate{};
  return EsCallResult::Value;
}

constexpr DomMethod kGradientMethods[] = {
    {addColorStop, "addColorStop", "ns-"},
};

/// A new gradient for the context's runtime, with its geometry set by `init`.
template <class Init>
EsCallResult MakeGradient(const DomCall& call, EsExportedValue& result, Init init) {
  DomRuntime* runtime = call.This()->GetDomRuntime();
  DomCanvasGradient* gradient = runtime ? DomCanvasGradient::Make(*runtime) : nullptr;
  if (!gradient) return EsCallResult::NoMemory;
  init(gradient->fill());
  result = gradient->GetEngineObject();
  return EsCallResult::Value;
}

}  // namespace

DomCanvasGradient* DomCanvasGradient::Make(DomRuntime& runtime) {
  return Bind(std::unique_ptr<DomCanvasGradient>(new (std::nothrow) DomCanvasGradient), runtime,
              runtime.GetPrototype(DomPrototype::CanvasGradient), "CanvasGradient");
}

DomPrototypeMethods DomCanvasGradient::PrototypeMethods() { return {kGradientMethods, {}}; }

DomObject* DomCanvasPaintObject(CanvasPaintOwner* owner) { return owner ? dynamic_cast<DomObject*>(owner) : nullptr; }

EsCallResult DomCanvasCreateLinearGradient(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, Context::kKind, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "nnnn", result)) return *refused;
  return MakeGradient(call, result, [&](CanvasGradientData& fill) {
    fill.SetLinear(static_cast<float>(Number(call, 0)), static_cast<float>(Number(call, 1)),
                   static_cast<float>(Number(call, 2)), static_cast<float>(Number(call, 3)));
  });
}

EsCallResult DomCanvasCreateRadialGradient(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, Context::kKind, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "nnnnnn", result)) return *refused;
  if (Number(call, 2) < 0 || Number(call, 5) < 0)
    return call.This()->CallThrowDomException(DomExceptionCode::IndexSize, result);
  return MakeGradient(call, result, [&](CanvasGradientData& fill) {
    fill.SetRadial(static_cast<float>(Number(call, 0)), static_cast<float>(Number(call, 1)),
                   static_cast<float>(Number(call, 2)), static_cast<float>(Number(call, 3)),
                   static_cast<float>(Number(call, 4)), static_cast<float>(Number(call, 5)));
  });
}

}  // namespace torvi
