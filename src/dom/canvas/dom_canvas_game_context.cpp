#include "dom/canvas/dom_canvas_game_context.h"

#include "browsing/frames_document.h"
#include "document/tree/canvas_backend.h"
#include "dom/canvas/dom_canvas_context_2d.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/nodes/node_values.h"
#include "script/heap/es_heap.h"
#include "vector/canvas/canvas_context_2d.h"

namespace torvi {
namespace {

using Game = DomCanvasRenderingContext2DGame;

Game& GameOf(const DomCall& call) { return static_cast<Game&>(*call.This()); }

std::optional<EsCallResult> Check(const DomCall& call, std::string_view required, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, Game::kKind, result)) return refused;
  if (!required.empty()) return DomCheckArguments(call, required, result);
  return std::nullopt;
}

EsCallResult getPixel(const DomCall& call, EsExportedValue& result) {
  if (auto refused = Check(call, "nn", result)) return *refused;
  CanvasContext2D& context = GameOf(call).context();
  const CanvasBackend* backend = context.GetCanvas();
  if (!backend) return DomReturnUndefined(result);
  if (!backend->IsOriginClean()) return EsCallResult::Error;
  result = CanvasColorToText(context.GetPixel(call.IntegerArgument<int>(0), call.IntegerArgument<int>(1)));
  return EsCallResult::Value;
}

EsCallResult setPixel(const DomCall& call, EsExportedValue& result) {
  if (auto refused = Check(call, "nns", result)) return *refused;
  CanvasContext2D& context = GameOf(call).context();
  if (const std::optional<uint32_t> colour = CanvasParseColor(*AsString(call.Argument(2))))
    context.SetPixel(call.IntegerArgument<int>(0), call.IntegerArgument<int>(1), *colour);
  return DomReturnUndefined(result);
}

EsCallResult lockCanvasUpdates(const DomCall& call, EsExportedValue& result) {
  if (auto refused = Check(call, "b", result)) return *refused;
  if (CanvasBackend* backend = GameOf(call).context().GetCanvas())
    backend->SetUpdatesLocked(std::get<bool>(call.Argument(0)));
  return DomReturnUndefined(result);
}

EsCallResult updateCanvas(const DomCall& call, EsExportedValue& result) {
  if (auto refused = Check(call, {}, result)) return *refused;
  Game& game = GameOf(call);
  CanvasBackend* backend = game.context().GetCanvas();
  if (!backend) return DomReturnUndefined(result);
  // Shown now, whatever the lock; the lock stays as it was.
  const bool locked = backend->GetUpdatesLocked();
  backend->SetUpdatesLocked(false);
  FramesDocument* document = game.canvas_element().GetFramesDocument();
  backend->Invalidate(document ? document->GetLogicalDocument() : nullptr,
                      document ? document->GetVisualDevice() : nullptr);
  backend->SetUpdatesLocked(locked);
  return DomReturnUndefined(result);
}

EsCallResult checkCollision(const DomCall& call, EsExportedValue& result) {
  if (auto refused = Check(call, "nn", result)) return *refused;
  result = GameOf(call).context().IsPointInPath(call.IntegerArgument<int>(0), call.IntegerArgument<int>(1));
  return EsCallResult::Value;
}

constexpr DomMethod kMethods[] = {
    {getPixel, "getPixel", "nn-"},
    {setPixel, "setPixel", "nns-"},
    {lockCanvasUpdates, "lockCanvasUpdates", "b-"},
    {updateCanvas, "updateCanvas", {}},
    {checkCollision, "checkCollision", "nn-"},
};

}  // namespace

DomCanvasRenderingContext2DGame::DomCanvasRenderingContext2DGame(DomObject& canvas_element, CanvasContext2D& context)
    : canvas_element_(canvas_element), context_(&context) {
  context_->AddRef();
}

DomCanvasRenderingContext2DGame::~DomCanvasRenderingContext2DGame() { context_->Release(); }

Status DomCanvasRenderingContext2DGame::Make(DomRuntime& runtime, DomObject& canvas_element, Game*& made) {
  made = nullptr;
  CanvasBackend* backend = DomCanvasBackendOf(canvas_element);
  if (!backend) return STATUS_ERROR;
  // A store that cannot get its pixels gives no context, which the script sees.
  if (!backend->GetBitmap()) IgnoreStatus(backend->Resize(backend->GetSize()));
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
  if (atom == DomAtom::Canvas) return EsPutResult::Done;
  return DomObject::PutByAtom(atom, value, access);
}

void DomCanvasRenderingContext2DGame::GCTrace(EsHeap& heap) { heap.Mark(canvas_element_.GetEngineObject()); }

DomPrototypeMethods DomCanvasRenderingContext2DGame::PrototypeMethods() { return {kMethods, {}}; }

}  // namespace torvi
