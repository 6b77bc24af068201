/*
 * Lets scripts copy canvas pixels out, change them as an array of bytes and put them back. An
 * ImageData holds the size and refers to a separate array object that owns the bytes, four to a
 * pixel. getImageData fills such an object from the canvas, and putImageData writes one back at
 * once. Any other object given to putImageData is first copied into an ImageData by a script: the
 * call is suspended on a converter, which keeps the position and the outcome until
 * ResumePutImageData finishes the work.
 */
#include "dom/canvas/dom_canvas_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "document/tree/canvas_backend.h"
#include "dom/canvas/dom_canvas_context_2d.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/node_values.h"
#include "dom/threads/es_async_interface.h"
#include "script/heap/es_heap.h"
#include "vector/canvas/canvas_context_2d.h"

namespace torvi {
namespace {

using Context = DomCanvasRenderingContext2D;

/// The four bytes of a canvas colour, red first: the word in little-endian order.
void StoreWord(uint8_t* bytes, uint32_t word) {
  // Shifting makes the order independent of the machine: 0x80402010 is stored as 10 20 40 80.
  bytes[0] = static_cast<uint8_t>(word);
  bytes[1] = static_cast<uint8_t>(word >> 8);
  bytes[2] = static_cast<uint8_t>(word >> 16);
  bytes[3] = static_cast<uint8_t>(word >> 24);
}

// The inverse of StoreWord. Each byte is widened to unsigned before it is shifted; as a plain int,
// a last byte of 0x80 or more would be shifted into the sign bit.
uint32_t LoadWord(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
}

/// The ImageData constructor: new ImageData(w, h) and ImageData(w, h) both give cleared pixels.
class DomImageDataConstructor final : public DomObject {
 public:
  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override { return Construct(call, result); }
  EsCallResult Construct(const EsHostCall& host_call, EsExportedValue& result) override {
    static constexpr DomMethod kConstruct =
        DomBind<&DomImageDataConstructor::Cleared, "nn-", "nn", DomOrigin::Unchecked, nullptr, DomKind::Object>(
            "ImageData");
    return kConstruct.routine(DomCall(this, host_call), result);
  }
  /// Sizes whose whole parts are not positive give undefined.
  DomResult<EsExportedValue> Cleared(double width, double height) {
    // A width of 0.9 has the whole part 0, so the result is undefined and no exception is raised.
    if (std::trunc(width) <= 0 || std::trunc(height) <= 0) return EsExportedValue();
    DomRuntime* runtime = GetDomRuntime();
    if (!runtime) return EsExportedValue();
    DomImageData* data = DomImageData::Make(*runtime, SaturateCast<uint32_t>(width), SaturateCast<uint32_t>(height));
    if (!data) return DomFailure::NoMemory();
    // Make leaves the bytes uninitialised, so they must be cleared before the script can see them.
    // getImageData needs no such step because it writes every byte itself.
    std::fill_n(data->data().bytes(), data->data().size(), uint8_t{0});
    return EsExportedValue(data->GetEngineObject());
  }
  // Gives the constructor its "prototype" property, the same prototype object that Make binds new
  // ImageData objects to.
  void Initialize(EsHostRuntime& runtime) override {
    if (EsObject* prototype = DomRuntime::From(&runtime)->GetPrototype(DomPrototype::ImageData))
      DomAddConstant(*this, "prototype", prototype, kEsConstant);
  }
};

// A missing canvas counts as readable here, so that getImageData goes on to its own canvas check
// and returns undefined where it would otherwise fail.
bool MayRead(const CanvasContext2D& context) {
  const CanvasBackend* backend = context.GetCanvas();
  return !backend || backend->IsOriginClean();
}

}  // namespace

/// Copies what the object holds into a new ImageData; null when it does not look like pixel data.
constexpr char16_t kConversionScript[] =
    u"(function () {"
    u"if (typeof(dataobj.width)!='number'||dataobj.width<=0||typeof(dataobj.height)!='number'||dataobj.height<=0||"
    u"!dataobj.data||typeof(dataobj.data.length)!='number') return null; var idata = new ImageData(dataobj.width, "
    u"dataobj.height); if(dataobj.data.length!=idata.data.length) return null; for (var i=0;i<idata.data.length;++i)"
    u"idata.data[i] = dataobj.data[i];return idata;"
    u"})()";

/// Whether the context's canvas may be read back; a context whose canvas has gone reads nothing anyway.

EsGetResult DomCanvasPixelArray::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  if (atom == DomAtom::Length) return FoundNumber(value, static_cast<double>(size_));
  return DomObject::GetByAtom(atom, value, access);
}

EsPutResult DomCanvasPixelArray::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  // The write is reported as done but dropped, so the length scripts see stays equal to size_,
  // which the index checks use as their bound.
  if (atom == DomAtom::Length) return EsPutResult::Done;
  return DomObject::PutByAtom(atom, value, access);
}

EsGetResult DomCanvasPixelArray::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) {
  if (index >= size_) return EsGetResult::NotFound;
  return FoundNumber(value, bytes_[index]);
}

// An index past the end is left unhandled and the array never grows. For numbers, 300 stores 255,
// -5 stores 0 and 3.7 stores 3.
EsPutResult DomCanvasPixelArray::PutIndex(uint32_t index, EsExportedValue& value, const EsHostAccess&) {
  if (index >= size_) return EsPutResult::NotHandled;
  const double* number = std::get_if<double>(&value);
  if (!number) return EsPutResult::NeedNumber;
  // Toward zero, then clamped; NaN stores 0.
  bytes_[index] = std::isnan(*number) ? 0 : static_cast<uint8_t>(std::clamp(std::trunc(*number), 0.0, 255.0));
  return EsPutResult::Done;
}

// The array is bound before the ImageData, whose constructor takes a reference to it. The bytes
// are not cleared, so a caller has to fill them before handing the object to a script.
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
  // The conversion script used by putImageData also makes its result through this name.
  DomAddFunctionObject(window, "ImageData", std::make_unique<DomImageDataConstructor>(), "ImageData", "nn-", false);
}

EsGetResult DomImageData::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Width: return FoundNumber(value, width_);
    case DomAtom::Height: return FoundNumber(value, height_);
    // The array object itself is handed out, not a copy, so what a script stores in it is what
    // PutPixels later reads.
    case DomAtom::Data: return FoundObject(value, data_->GetEngineObject());
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

EsPutResult DomImageData::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  // Writes to these names are swallowed. PutPixels works out byte positions from the width, so
  // width, height and the array's size have to keep agreeing.
  if (atom == DomAtom::Width || atom == DomAtom::Height || atom == DomAtom::Data) return EsPutResult::Done;
  return DomObject::PutByAtom(atom, value, access);
}

// The array is a script object of its own, held here through a C++ member. Without this mark it
// could be collected while the ImageData still uses its bytes.
void DomImageData::GCTrace(EsHeap& heap) { heap.Mark(data_->GetEngineObject()); }

DomResult<EsExportedValue> Context::getImageData(double sx, double sy, double sw, double sh) {
  const int x0 = SaturateCast<int>(sx), y0 = SaturateCast<int>(sy);
  const int width = SaturateCast<int>(sw), height = SaturateCast<int>(sh);
  // Zero and negative sizes both end here, which also makes the casts to unsigned below exact.
  if (width < 1 || height < 1) return DomExceptionCode::IndexSize;
  CanvasContext2D& context = this->context();
  // Reading is refused before anything is allocated. MayRead lets a context without a canvas
  // through, and the next line answers that case with undefined.
  if (!MayRead(context)) return DomFailure::Failed();
  if (!context.GetCanvas()) return EsExportedValue();
  DomRuntime* runtime = GetDomRuntime();
  if (!runtime) return EsExportedValue();
  DomImageData* data = DomImageData::Make(*runtime, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  if (!data) return DomFailure::NoMemory();
  uint8_t* bytes = data->data().bytes();
  const size_t row_bytes = static_cast<size_t>(width) * 4;
  // Pixels outside the canvas read as transparent black; the arithmetic stays in 64 bits for far-off rectangles.
  for (int i = 0; i < height; ++i) {
    uint8_t* row = bytes + static_cast<size_t>(i) * row_bytes;
    // With y0 at -2, rows 0 and 1 are cleared and row 2 reads canvas row 0. With y0 at the largest
    // int, row 1 would no longer fit an int, hence the wider type.
    const int64_t y = int64_t{y0} + i;
    if (y < 0 || y > std::numeric_limits<int>::max()) {
      std::memset(row, 0, row_bytes);
      continue;
    }
    for (int j = 0; j < width; ++j) {
      const int64_t x = int64_t{x0} + j;
      const bool inside = x >= 0 && x <= std::numeric_limits<int>::max();
      // Only columns that are negative or too large for an int are zeroed here; a column beyond
      // the right edge of the canvas still goes to GetPixel.
      StoreWord(row + static_cast<size_t>(j) * 4,
                inside ? context.GetPixel(static_cast<int>(x), static_cast<int>(y)) : 0);
    }
  }
  return EsExportedValue(data->GetEngineObject());
}

namespace {

/// Replaces the canvas pixels under the data, without transform, clip, alpha or compositing.
void PutPixels(DomCanvasRenderingContext2D& object, const DomImageData& data, int64_t dx, int64_t dy) {
  // The canvas is used without a check, so callers must have made sure that there is one, as
  // putImageData and ResumePutImageData do. The offsets are 64 bits wide so that negating the
  // smallest int, or subtracting it from the size, cannot overflow.
  CanvasContext2D& context = object.context();
  const Size size = context.GetCanvas()->GetSize();
  // Only the rows and columns that land inside the canvas are visited.
  const int64_t first_row = std::max<int64_t>(0, -dy), last_row = std::min<int64_t>(data.height(), size.height - dy);
  // On a canvas 100 wide, data 20 wide at dx -5 uses columns 5 to 19, which land on 0 to 14. At dx
  // 90 it uses columns 0 to 9, which land on 90 to 99. Data wholly outside gives an empty range,
  // so nothing is written.
  const int64_t first_column = std::max<int64_t>(0, -dx),
                last_column = std::min<int64_t>(data.width(), size.width - dx);
  const uint8_t* bytes = data.data().bytes();
  for (int64_t i = first_row; i < last_row; ++i) {
    for (int64_t j = first_column; j < last_column; ++j) {
      // Rows are stored one after another without padding: in data 20 wide, column 3 of row 2 is
      // pixel 43 and starts at byte 172.
      const uint8_t* pixel = bytes + (static_cast<size_t>(i) * data.width() + static_cast<size_t>(j)) * 4;
      context.SetPixel(static_cast<int>(dx + j), static_cast<int>(dy + i), LoadWord(pixel));
    }
  }
  // The new pixels are shown when the script ends, as drawing is.
  if (first_row < last_row && first_column < last_column) object.ScheduleUpdate();
}

/// Starts the conversion of an object that is no ImageData and suspends the call until it is done.
DomResult<void> Convert(const DomCall& call, DomCanvasRenderingContext2D& object, EsObject& source, int dx, int dy) {
  DomRuntime* runtime = object.GetDomRuntime();
  DomEnvironment* environment = object.GetEnvironment();
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  // Without a thread there is nothing to suspend, so the call ends quietly and puts nothing.
  if (!runtime || !environment || !thread) return {};
  DomImageDataConverter* converter = DomObject::BindPlain(
      std::unique_ptr<DomImageDataConverter>(new (std::nothrow) DomImageDataConverter(dx, dy)), *runtime);
  if (!converter) return DomFailure::NoMemory();
  // The script refers to the source object by the bare name "dataobj", so the property must be in
  // place before the script starts.
  if (IsError(TrapFrame::Run([&] { DomAddConstant(*converter, "dataobj", &source); }))) return DomFailure::NoMemory();
  EsAsyncInterface& async = environment->GetAsyncInterface();
  async.SetWantExceptions();
  // Putting the converter in the script's scope is what makes "dataobj" resolve to the property
  // added above.
  EsObject* const scope[] = {converter->GetEngineObject()};
  const Status started = async.EvalString(kConversionScript, scope, converter, thread);
  if (started == STATUS_NO_MEMORY) return DomFailure::NoMemory();
  // A conversion that cannot start puts nothing, as an object that converts to no pixels would.
  if (IsError(started)) return {};
  // The suspended call carries the converter, which already holds the position, so the resumed
  // call needs nothing else from the original arguments.
  return DomFailure::Suspend(*converter->GetEngineObject());
}

}  // namespace

// Null is the script's answer for an object that does not look like pixel data, and it sets the
// failure flag. An outcome other than Finished sets neither flag nor result, so the resumed call
// then puts nothing and throws nothing.
Status DomImageDataConverter::HandleResult(Source, Outcome outcome, const EsExportedValue& value) {
  if (outcome != Outcome::Finished) return STATUS_OK;
  if (std::holds_alternative<std::nullptr_t>(value)) failed_ = true;
  if (EsObject* const* object = std::get_if<EsObject*>(&value)) result_ = *object;
  return STATUS_OK;
}

// Between the end of the script and the resumed call the new ImageData is held by this member, so
// it has to be marked here.
void DomImageDataConverter::GCTrace(EsHeap& heap) { heap.Mark(result_); }

// The script looks ImageData up by name, so the object it returns is checked by the cast and not
// assumed to be one.
DomImageData* DomImageDataConverter::result() const {
  return dynamic_cast<DomImageData*>(DomObject::FromEngineObject(result_));
}

DomResult<void> Context::putImageData(const DomCall& call, EsObject& source, double dx, double dy) {
  if (!context().GetCanvas()) return {};
  const int x = SaturateCast<int>(dx), y = SaturateCast<int>(dy);
  // A real ImageData is written before the call returns; any other object takes the slower way
  // through the script.
  if (auto* data = dynamic_cast<DomImageData*>(DomObject::FromEngineObject(&source))) {
    PutPixels(*this, *data, x, y);
    return {};
  }
  return Convert(call, *this, source, x, y);
}

DomResult<void> Context::ResumePutImageData(const DomCall&, DomImageDataConverter& converter) {
  // The canvas is checked again because the call was suspended in between and PutPixels relies on
  // it.
  if (!context().GetCanvas()) return {};
  if (converter.failed()) return DomExceptionCode::TypeMismatch;
  if (const DomImageData* data = converter.result()) PutPixels(*this, *data, converter.dx(), converter.dy());
  return {};
}

}  // namespace torvi
