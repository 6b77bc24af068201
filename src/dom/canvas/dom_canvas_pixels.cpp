#include "dom/canvas/dom_canvas_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "dom/canvas/dom_canvas_context_2d.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"
#include "dom/nodes/node_values.h"
#include "script/heap/es_heap.h"
#include "vector/canvas/canvas_context_2d.h"
#include "vector/canvas_backend.h"

namespace torvi {
namespace {

using Context = DomCanvasRenderingContext2D;

/// The four bytes of a canvas colour, red first: the word in little-endian order.
void StoreWord(uint8_t* bytes, uint32_t word) {
  bytes[0] = static_cast<uint8_t>(word);
  bytes[1] = static_cast<uint8_t>(word >> 8);
  bytes[2] = static_cast<uint8_t>(word >> 16);
  bytes[3] = static_cast<uint8_t>(word >> 24);
}

uint32_t LoadWord(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

/// The ImageData constructor: new ImageData(w, h) and ImageData(w, h) both give cleared pixels.
class DomImageDataConstructor final : public DomObject {
 public:
  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override { return Construct(call, result); }
  EsCallResult Construct(const EsHostCall& host_call, EsExportedValue& result) override {
    const DomCall call(this, host_call);
    if (auto refused = DomCheckArguments(call, "nn", result)) return *refused;
    result = std::monostate{};
    const double width = std::get<double>(call.Argument(0)), height = std::get<double>(call.Argument(1));
    if (std::trunc(width) <= 0 || std::trunc(height) <= 0) return EsCallResult::Value;
    DomRuntime* runtime = GetDomRuntime();
    if (!runtime) return EsCallResult::Value;
    DomImageData* data =
        DomImageData::Make(*runtime, call.IntegerArgument<uint32_t>(0), call.IntegerArgument<uint32_t>(1));
    if (!data) return EsCallResult::NoMemory;
    std::fill_n(data->data().bytes(), data->data().size(), uint8_t{0});
    result = data->GetEngineObject();
    return EsCallResult::Value;
  }
  void Initialize(EsHostRuntime& runtime) override {
    if (EsObject* prototype = DomRuntime::From(&runtime)->GetPrototype(DomPrototype::ImageData))
      DomAddConstant(*this, "prototype", prototype, kEsConstant);
  }
};

/// Whether the context's canvas may be read back; a context whose canvas has gone reads nothing anyway.
bool MayRead(const CanvasContext2D& context) {
  const CanvasBackend* backend = context.GetCanvas();
  return !backend || backend->IsOriginClean();
}

}  // namespace

EsGetResult DomCanvasPixelArray::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return FoundNumber(value, static_cast<double>(size_));
  return DomObject::GetByAtom(atom, value, access);
}

EsPutResult DomCanvasPixelArray::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return EsPutResult::Done;
  return DomObject::PutByAtom(atom, value, access);
}

EsGetResult DomCanvasPixelArray::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) {
  if (index >= size_) return EsGetResult::NotFound;
  return FoundNumber(value, bytes_[index]);
}

EsPutResult DomCanvasPixelArray::PutIndex(uint32_t index, EsExportedValue& value, const EsHostAccess&) {
  if (index >= size_) return EsPutResult::NotHandled;
  const double* number = std::get_if<double>(&value);
  if (!number) return EsPutResult::NeedNumber;
  // Toward zero, then clamped; NaN stores 0.
  bytes_[index] = std::isnan(*number) ? 0 : static_cast<uint8_t>(std::clamp(std::trunc(*number), 0.0, 255.0));
  return EsPutResult::Done;
}

DomImageData* DomImageData::Make(DomRuntime& runtime, uint32_t width, uint32_t height) {
  const uint64_t size = uint64_t{width} * height * 4;
  if (size > std::numeric_limits<uint32_t>::max()) return nullptr;
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[size]);
  if (!bytes) return nullptr;
  DomCanvasPixelArray* array =
      Bind(std::unique_ptr<DomCanvasPixelArray>(new DomCanvasPixelArray(std::move(bytes), size)), runtime,
           runtime.GetPrototype(DomPrototype::CanvasPixelArray), "CanvasPixelArray");
  if (!array) return nullptr;
  return Bind(std::unique_ptr<DomImageData>(new DomImageData(width, height, *array)), runtime,
              runtime.GetPrototype(DomPrototype::ImageData), "ImageData");
}

void DomImageData::InstallConstructor(DomObject& window) {
  DomAddFunctionObject(window, "ImageData", std::make_unique<DomImageDataConstructor>(), "ImageData", "nn-", false);
}

EsGetResult DomImageData::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Width: return FoundNumber(value, width_);
    case DomAtom::Height: return FoundNumber(value, height_);
    case DomAtom::Data: return FoundObject(value, data_->GetEngineObject());
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

EsPutResult DomImageData::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::Width || atom == DomAtom::Height || atom == DomAtom::Data) return EsPutResult::Done;
  return DomObject::PutByAtom(atom, value, access);
}

void DomImageData::GCTrace(EsHeap& heap) { heap.Mark(data_->GetEngineObject()); }

EsCallResult DomCanvasGetImageData(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, static_cast<DomKind>(Context::kKind), result)) return *refused;
  if (auto refused = DomCheckArguments(call, "nnnn", result)) return *refused;
  auto& object = static_cast<Context&>(*call.This());
  const int x0 = call.IntegerArgument<int>(0), y0 = call.IntegerArgument<int>(1);
  const int width = call.IntegerArgument<int>(2), height = call.IntegerArgument<int>(3);
  if (width < 1 || height < 1)
    return object.CallThrowDomException(static_cast<int>(DomExceptionCode::IndexSize), result);
  CanvasContext2D& context = object.context();
  if (!MayRead(context)) return EsCallResult::Error;
  result = std::monostate{};
  if (!context.GetCanvas()) return EsCallResult::Value;
  DomRuntime* runtime = object.GetDomRuntime();
  if (!runtime) return EsCallResult::Value;
  DomImageData* data = DomImageData::Make(*runtime, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  if (!data) return EsCallResult::NoMemory;
  uint8_t* bytes = data->data().bytes();
  const size_t row_bytes = static_cast<size_t>(width) * 4;
  // Pixels outside the canvas read as transparent black; the arithmetic stays in 64 bits for far-off rectangles.
  for (int i = 0; i < height; ++i) {
    uint8_t* row = bytes + static_cast<size_t>(i) * row_bytes;
    const int64_t y = int64_t{y0} + i;
    if (y < 0 || y > std::numeric_limits<int>::max()) {
      std::memset(row, 0, row_bytes);
      continue;
    }
    for (int j = 0; j < width; ++j) {
      const int64_t x = int64_t{x0} + j;
      const bool inside = x >= 0 && x <= std::numeric_limits<int>::max();
      StoreWord(row + static_cast<size_t>(j) * 4,
                inside ? context.GetPixel(static_cast<int>(x), static_cast<int>(y)) : 0);
    }
  }
  result = data->GetEngineObject();
  return EsCallResult::Value;
}

EsCallResult DomCanvasPutImageData(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, static_cast<DomKind>(Context::kKind), result)) return *refused;
  auto& object = static_cast<Context&>(*call.This());
  result = std::monostate{};
  CanvasContext2D& context = object.context();
  if (!context.GetCanvas()) return EsCallResult::Value;
  if (auto refused = DomCheckArguments(call, "onn", result)) return *refused;
  auto* data = dynamic_cast<DomImageData*>(DomObject::FromEngineObject(AsObject(call.Argument(0))));
  if (!data) return object.CallThrowDomException(static_cast<int>(DomExceptionCode::TypeMismatch), result);
  const int64_t dx = call.IntegerArgument<int>(1), dy = call.IntegerArgument<int>(2);
  const CanvasBackend& backend = *context.GetCanvas();
  const Size size = backend.GetSize();
  // Only the rows and columns that land inside the canvas are visited.
  const int64_t first_row = std::max<int64_t>(0, -dy), last_row = std::min<int64_t>(data->height(), size.height - dy);
  const int64_t first_column = std::max<int64_t>(0, -dx),
                last_column = std::min<int64_t>(data->width(), size.width - dx);
  const uint8_t* bytes = data->data().bytes();
  for (int64_t i = first_row; i < last_row; ++i) {
    for (int64_t j = first_column; j < last_column; ++j) {
      const uint8_t* pixel = bytes + (static_cast<size_t>(i) * data->width() + static_cast<size_t>(j)) * 4;
      context.SetPixel(static_cast<int>(dx + j), static_cast<int>(dy + i), LoadWord(pixel));
    }
  }
  // The new pixels are shown when the script ends, as drawing is.
  if (first_row < last_row && first_column < last_column) object.ScheduleUpdate();
  return EsCallResult::Value;
}

}  // namespace torvi
