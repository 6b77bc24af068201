/*
 * Lets scripts work on a canvas pixel by pixel, hold back or force its updates, and test a point
 * against the current path. It uses the engine context of the canvas's backing store and schedules
 * no repaint of its own, so a script calls updateCanvas to have its pixels shown. The update lock
 * and the origin-clean flag belong to the store, not to this object.
 */
#include "dom/canvas/dom_canvas_game_context.h"

#include "document/document_parts.h"
#include "document/document_view.h"
#include "document/tree/canvas_backend.h"
#include "dom/canvas/dom_canvas_context_2d.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/node_values.h"
#include "script/heap/es_heap.h"
#include "vector/canvas/canvas_context_2d.h"

namespace torvi {
namespace {

using Game = DomCanvasRenderingContext2DGame;

// The letters follow the parameters in order: n for a double, s for text, b for a bool, so "nns"
// fits setPixel's two coordinates and colour.
constexpr DomMethod kMethods[] = {
    DomBind<&Game::getPixel, "nn-", "nn">("getPixel"),
    DomBind<&Game::setPixel, "nns-", "nns">("setPixel"),
    DomBind<&Game::lockCanvasUpdates, "b-", "b">("lockCanvasUpdates"),
    DomBind<&Game::updateCanvas, "", "">("updateCanvas"),
    DomBind<&Game::checkCollision, "nn-", "nn">("checkCollision"),
};

}  // namespace

DomCanvasRenderingContext2DGame::DomCanvasRenderingContext2DGame(DomObject& canvas_element, CanvasContext2D& context)
    : canvas_element_(canvas_element), context_(&context) {
  // Given back by the Release in the destructor.
  context_->AddRef();
}

DomCanvasRenderingContext2DGame::~DomCanvasRenderingContext2DGame() { context_->Release(); }

// Takes the same steps as the 2D context's Make, because either kind may be the first to be asked
// for and must then get the store its pixels.
Status DomCanvasRenderingContext2DGame::Make(DomRuntime& runtime, DomObject& canvas_element, Game*& made) {
  made = nullptr;
  CanvasBackend* backend = DomCanvasBackendOf(canvas_element);
  if (!backend) return STATUS_ERROR;
  // A store that cannot get its pixels gives no context, which the script sees.
  if (!backend->GetBitmap()) IgnoreStatus(backend->Resize(backend->GetSize()));
  // Resize may have failed and its status was ignored, so the bitmap is tested again.
  CanvasContext2D* context = backend->GetBitmap() ? backend->GetContext2D() : nullptr;
  if (!context) return STATUS_ERROR;
  std::unique_ptr<Game> object(new (std::nothrow) Game(canvas_element, *context));
  if (!object) return STATUS_NO_MEMORY;
  made = Bind(std::move(object), runtime, runtime.GetPrototype(DomPrototype::CanvasRenderingContext2dGame),
              "CanvasRenderingContext2DGame");
  return made ? STATUS_OK : STATUS_NO_MEMORY;
}

EsGetResult DomCanvasRenderingContext2DGame::GetByAtom(DomAtom atom, EsExportedValue* value,
                                                       const EsHostAccess& access) {
  if (atom == DomAtom::Canvas) return FoundObject(value, canvas_element_.GetEngineObject());
  return DomObject::GetByAtom(atom, value, access);
}

EsPutResult DomCanvasRenderingContext2DGame::PutByAtom(DomAtom atom, EsExportedValue& value,
                                                       const EsHostAccess& access) {
  // Assigning to canvas is accepted and has no effect.
  if (atom == DomAtom::Canvas) return EsPutResult::Done;
  return DomObject::PutByAtom(atom, value, access);
}

// The element is held by a plain reference, which stays valid only because of this mark.
void DomCanvasRenderingContext2DGame::GCTrace(EsHeap& heap) { heap.Mark(canvas_element_.GetEngineObject()); }

DomPrototypeMethods DomCanvasRenderingContext2DGame::PrototypeMethods() { return {kMethods, {}}; }

DomResult<EsExportedValue> Game::getPixel(double x, double y) {
  const CanvasBackend* backend = context().GetCanvas();
  if (!backend) return EsExportedValue();
  // Reading a pixel gives content away just as toDataURL does, so it is refused under the same
  // flag.
  if (!backend->IsOriginClean()) return DomFailure::Failed();
  // A plain cast of a double beyond int's range, such as 1e12, would be undefined in C++.
  return EsExportedValue(CanvasColorToText(context().GetPixel(SaturateCast<int>(x), SaturateCast<int>(y))));
}

// Text that is no colour is ignored without an error, and the pixel stays as it was.
DomResult<void> Game::setPixel(double x, double y, WideView colour_text) {
  if (const std::optional<uint32_t> colour = CanvasParseColor(colour_text))
    context().SetPixel(SaturateCast<int>(x), SaturateCast<int>(y), *colour);
  return {};
}

DomResult<void> Game::lockCanvasUpdates(bool locked) {
  if (CanvasBackend* backend = context().GetCanvas()) backend->SetUpdatesLocked(locked);
  return {};
}

DomResult<void> Game::updateCanvas() {
  CanvasBackend* backend = context().GetCanvas();
  if (!backend) return {};
  // Shown now, whatever the lock; the lock stays as it was.
  const bool locked = backend->GetUpdatesLocked();
  // Lifted just around the Invalidate call, so a script can lock once and then show each finished
  // frame with updateCanvas.
  backend->SetUpdatesLocked(false);
  const DocumentParts* document = DomEnvironment::DocumentPartsOf(canvas_element());
  backend->Invalidate(document ? document->GetLogicalDocument() : nullptr,
                      document ? document->GetView().GetVisualDevice() : nullptr);
  backend->SetUpdatesLocked(locked);
  return {};
}

// Tests the path held by the engine's context; this object has no methods to build one.
DomResult<bool> Game::checkCollision(double x, double y) {
  return context().IsPointInPath(SaturateCast<int>(x), SaturateCast<int>(y));
}

}  // namespace torvi
