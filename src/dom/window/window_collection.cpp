/*
 * Answers frame lookups on behalf of a window, both as properties and as a call with one text.
 * Names of frames and a few fixed names are read from the window, and other names fall back to the
 * object's own properties. The call form turns its text into an index or a name and then goes
 * through the same two getters, so both forms find the same things.
 */
#include "dom/window/window_collection.h"

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/nodes/node_values.h"
#include "dom/window/dom_window.h"
#include "script/es_runtime.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

/// frames("2") is the third frame, as frames[2] is; "02" and "2x" are names.
std::optional<uint32_t> FrameIndexOf(WideView text) {
  // Nine digits at most keep the sum within 32 bits: 999999999 fits, while a ten-digit text such
  // as 4294967296 would wrap to 0. Longer texts are therefore looked up as names.
  if (text.empty() || text.size() > 9 || (text.size() > 1 && text[0] == u'0')) return std::nullopt;
  uint32_t index = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    // For "12" the index goes from 0 to 1 and then to 1 * 10 + 2 = 12.
    index = index * 10 + (c - u'0');
  }
  return index;
}

/// The names that the collection answers by asking the window.
bool IsWindowName(DomAtom atom) {
  return atom == DomAtom::Document || atom == DomAtom::Location || atom == DomAtom::Name || atom == DomAtom::Length ||
         atom == DomAtom::Top;
}

}  // namespace

WindowCollection& WindowCollection::Make(DomWindow& window, DomRuntime& runtime) {
  auto made = std::make_unique<WindowCollection>(window);
  // The reference is taken first, because the pointer is moved into the engine's function object
  // just below.
  WindowCollection& collection = *made;
  // Callable, but an object to typeof and without the methods of a function.
  EsObject& object = runtime.GetEngineRuntime().CreateNativeFunction(std::move(made), runtime, "s-", "Window");
  object.SetPrototype(runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object));
  if (runtime.Register(collection) != STATUS_OK) RaiseOutOfMemory();
  return collection;
}

void WindowCollection::Initialize(EsHostRuntime&) { DomAddFunction(*this, toString, "toString"); }

// The collection holds the window by plain reference, so marking its engine object keeps it from
// being collected while a script holds only the collection.
void WindowCollection::GCTrace(EsHeap& heap) {
  if (EsObject* window = window_.GetEngineObject()) heap.Mark(window);
}

EsGetResult WindowCollection::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  // Frames are asked first, so a frame named "toString" hides the collection's own function of
  // that name.
  if (window_.FindFrameByName(name) || IsWindowName(DomAtomFromName(name))) return window_.GetName(name, value, access);
  return DomObject::GetName(name, value, access);
}

EsGetResult WindowCollection::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) {
  return window_.GetIndex(index, value, access);
}

EsPutResult WindowCollection::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  // Location is the one name whose writes are passed on to the window.
  if (DomAtomFromName(name) == DomAtom::Location) return window_.PutName(name, value, access);
  return DomObject::PutName(name, value, access);
}

std::vector<uint32_t> WindowCollection::GetIndexes(EsHostRuntime& caller) { return window_.GetIndexes(caller); }

EsCallResult WindowCollection::Call(const EsHostCall& host_call, EsExportedValue& result) {
  // The window makes its own checks of who may reach its frames.
  static constexpr DomMethod kFrame =
      DomBind<&WindowCollection::Frame, "s-", "s", DomOrigin::Unchecked, nullptr, DomKind::Object>("frames");
  return kFrame.routine(DomCall(this, host_call), result);
}

DomResult<EsExportedValue> WindowCollection::Frame(const DomCall& call, WideView name_or_index) {
  // Access is judged for the calling runtime; without one there is nobody to judge it for, and the
  // answer is undefined.
  if (!call.EngineCaller()) return EsExportedValue();
  const EsHostAccess access{*call.EngineCaller(), *GetEngineObject()};
  const std::optional<uint32_t> index = FrameIndexOf(name_or_index);
  EsExportedValue frame;
  // "2" goes to GetIndex(2), while "02" gives no index and goes to GetName. A refused access fails
  // the call, but a frame that is not found is merely undefined.
  switch (index ? GetIndex(*index, &frame, access) : GetName(name_or_index, &frame, access)) {
    case EsGetResult::NoMemory: return DomFailure::NoMemory();
    case EsGetResult::SecurityError: return DomFailure::Failed();
    case EsGetResult::NotFound: return EsExportedValue();
    default: return frame;
  }
}

EsCallResult WindowCollection::toString(const DomCall&, EsExportedValue& result) {
  result = WideString(u"[object Window]");
  return EsCallResult::Value;
}

}  // namespace torvi
