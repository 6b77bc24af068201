/*
 * Connects C++ routines to script: it wraps them in function objects, hangs them with constants
 * and constructors on prototypes and other objects, and makes the exceptions they answer with. A
 * name in a method table decides where its function goes: a '!' sends it to a separate holder
 * object in the InternalValues private slot, otherwise it becomes an ordinary property. The same
 * holder keeps the event handler values that scripts assign, and a mark on the name's atom tells
 * lookups whether searching a holder is worthwhile. Registration reports failure by raising, while
 * DomPutInternalValue catches what is raised and returns a Status.
 */
#include "dom/core/dom_native.h"

#include <cmath>

#include "dom/core/dom_exception.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_values.h"
#include "script/es_host_object.h"
#include "script/es_runtime.h"
#include "script/objects/es_hosted_object.h"

namespace torvi {
namespace {

/// A method's engine function. Checked methods refuse a this-object whose origin the caller may not reach.
class DomNativeFunction final : public DomObject {
 public:
  DomNativeFunction(DomNativeRoutine routine, bool checked) : routine_(routine), checked_(checked) {}

  bool IsA(DomKind kind) const override { return kind == DomKind::NativeFunction || DomObject::IsA(kind); }
  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override {
    DomObject* self = FromEngineObject(&call.this_object);
    // `self` is null when the this-object is not a DOM object; the check is then skipped and the
    // routine has to cope with a null this. With a DOM object, a call without a known caller is
    // refused, just as one from a caller without access.
    if (checked_ && self && (!call.caller || !self->CanAccess(*call.caller))) return EsCallResult::Error;
    return routine_(DomCall(self, call, checked_), result);
  }

 private:
  DomNativeRoutine routine_;
  bool checked_;
};

// Lets one routine serve several methods: the stored code is handed over on each call and tells
// the routine which of them was meant.
class DomSelectorFunction final : public DomObject {
 public:
  DomSelectorFunction(DomSelectorRoutine routine, int code, bool checked)
      : routine_(routine), code_(code), checked_(checked) {}

  bool IsA(DomKind kind) const override { return kind == DomKind::NativeFunction || DomObject::IsA(kind); }
  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override {
    DomObject* self = FromEngineObject(&call.this_object);
    // Here access is decided by comparing the two DOM runtimes, where DomNativeFunction asks the
    // object itself through CanAccess.
    if (checked_ && self && !CheckRuntimes(self->GetDomRuntime(), DomCallerOf(call.caller))) return EsCallResult::Error;
    return routine_(DomCall(self, call, checked_), result, code_);
  }

 private:
  DomSelectorRoutine routine_;
  int code_;
  bool checked_;
};

/// Where a constructor finds its prototype property.
enum class PrototypeSource { Main, HtmlElement, Exception };

/// Shows scripts a class: its prototype property is the class's prototype, and it makes no objects.
class DomConstructor final : public DomObject {
 public:
  DomConstructor(PrototypeSource source, size_t number, std::span<const DomIntegerConstant> constants = {})
      : source_(source), number_(number), constants_(constants) {}

  /// The constants of a prototype are the constructor's too, as Node.ELEMENT_NODE.
  void Initialize(EsHostRuntime&) override {
    // Only for Main is `number_` a DomPrototype, so the cast would be wrong for the other sources.
    // Constants given explicitly, such as the codes of an exception class, are added for whatever
    // source.
    if (source_ == PrototypeSource::Main) DomAddPrototypeConstants(static_cast<DomPrototype>(number_), *this);
    for (const DomIntegerConstant& constant : constants_) DomAddIntegerConstant(*this, constant.name, constant.value);
  }

  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess&) override {
    if (atom != DomAtom::Prototype) return EsGetResult::NotFound;
    // A null `value` only asks whether the property exists, so the answer comes without fetching
    // the prototype and cannot fail for memory.
    if (!value) return EsGetResult::Found;
    EsObject* prototype = Prototype();
    if (!prototype) return EsGetResult::NoMemory;
    *value = prototype;
    return EsGetResult::Found;
  }
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue&, const EsHostAccess&) override {
    // Claims the write to "prototype" and drops it. NotHandled would let the engine store an
    // ordinary property of that name.
    return atom == DomAtom::Prototype ? EsPutResult::Done : EsPutResult::NotHandled;
  }
  EsCallResult Construct(const EsHostCall&, EsExportedValue& result) override {
    return CallThrowDomException(DomExceptionCode::NotSupported, result);
  }
  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override {
    // With a this-object that is not a DOM object the call ends quietly and leaves `result` alone;
    // on a DOM object it throws NOT_SUPPORTED_ERR, as `new` does.
    if (!FromEngineObject(&call.this_object)) return EsCallResult::Value;
    return CallThrowDomException(DomExceptionCode::NotSupported, result);
  }

 private:
  // Looked up on each read instead of being kept, so the constructor holds no pointer to the
  // prototype. Null means no runtime or a failed lookup, and GetByAtom reports both as lack of
  // memory.
  EsObject* Prototype() const {
    DomRuntime* runtime = GetDomRuntime();
    if (!runtime) return nullptr;
    switch (source_) {
      case PrototypeSource::Main: return runtime->GetPrototype(static_cast<DomPrototype>(number_));
      case PrototypeSource::HtmlElement: return runtime->GetHtmlElementPrototype(number_);
      case PrototypeSource::Exception: return runtime->GetExceptionPrototype(static_cast<DomExceptionClass>(number_));
    }
    return nullptr;
  }

  PrototypeSource source_;
  // Its meaning depends on `source_`: a DomPrototype, an index of an HTML element prototype or a
  // DomExceptionClass. The two must be set together.
  size_t number_;
  // Does not own the constants: the array behind the span must live at least until Initialize has
  // read it.
  std::span<const DomIntegerConstant> constants_;
};

/// Holds an object's internal methods and the handler values that scripts assigned; anyone may read it.
class DomInternalValues final : public DomObject {
 public:
  bool CanAccess(EsHostRuntime&) override { return true; }
};

/// The name proper, after the leading '-' (not enumerated) and '!' (internal) marks.
struct MethodName {
  WideString name;
  bool dont_enum = false;
  bool internal = false;
};

// The marks may come in any order and number: "-!item" gives the name "item" with both flags set,
// "item" gives neither. Only leading marks count, so a '-' further on stays in the name.
// Characters are widened one by one, which suits ASCII names.
MethodName ParseMethodName(std::string_view text) {
  MethodName parsed;
  size_t start = 0;
  for (; start < text.size() && (text[start] == '-' || text[start] == '!'); ++start) {
    if (text[start] == '-') parsed.dont_enum = true;
    if (text[start] == '!') parsed.internal = true;
  }
  parsed.name.assign(text.begin() + static_cast<std::ptrdiff_t>(start), text.end());
  return parsed;
}

WideString Widen(std::string_view text) { return WideString(text.begin(), text.end()); }

// Registration needs both the DOM runtime and the engine object, so an object that has not been
// bound yet raises here before anything is created for it.
DomRuntime& RuntimeOrRaise(const DomObject& object) {
  DomRuntime* runtime = object.GetDomRuntime();
  if (!runtime || !object.GetEngineObject()) RaiseError(STATUS_ERROR);
  return *runtime;
}

void StoreMethod(DomObject& object, const MethodName& name, DomObject& function) {
  const EsExportedValue value = function.GetEngineObject();
  // An internal method goes to the holder, not among the object's own properties, and its '-' mark
  // then has no effect.
  if (name.internal) {
    RaiseIfError(DomPutInternalValue(object, name.name, value));
    return;
  }
  const EsPropertyAttributes attributes = name.dont_enum ? kEsHidden : EsPropertyAttributes();
  RaiseIfError(object.GetEngineObject()->PutName(name.name, value, attributes));
}

/// The runtime in which a native's exceptions are made: the caller's, else that of the object it was called on.
DomRuntime* ThrowingRuntime(const DomCall& call) {
  if (call.Caller()) return call.Caller();
  return call.This() ? call.This()->GetDomRuntime() : nullptr;
}

EsCallResult ThrowInternal(const DomCall& call, InternalExceptionIndex index, EsExportedValue& result) {
  DomRuntime* runtime = ThrowingRuntime(call);
  // Without a runtime there is nowhere to make the exception object, so the call fails with a
  // plain Error. If the object itself cannot be made, the script gets the out-of-memory result in
  // place of the exception.
  if (!runtime) return EsCallResult::Error;
  const Status status = DomThrowInternalException(*runtime, index, result);
  return status == STATUS_OK ? EsCallResult::Exception : EsCallResult::NoMemory;
}

EsCallResult ThrowDom(const DomCall& call, DomExceptionCode code, EsExportedValue& result) {
  DomRuntime* runtime = ThrowingRuntime(call);
  if (!runtime) return EsCallResult::Error;
  const Status status = DomThrowDomException(*runtime, code, result);
  return status == STATUS_OK ? EsCallResult::Exception : EsCallResult::NoMemory;
}

}  // namespace

// Prototypes.

void DomPrototypeObject::Initialize(EsHostRuntime&) {
  for (const DomMethod& method : methods_.methods) DomAddFunction(*this, method.routine, method.name, method.signature);
  for (const DomSelectorMethod& method : methods_.selector_methods) DomAddFunctionWithData(*this, method);
  for (const DomIntegerConstant& constant : methods_.constants)
    DomAddIntegerConstant(*this, constant.name, constant.value);
}

// The mark on the atom is a cheap filter: it says that some object has stored an internal value
// under this name, not that this one has. So a marked name is still looked up in this object's own
// holder, and an unmarked one is turned down without touching the slot.
bool DomPrototypeObject::MayFindName(EsAtom& name) {
  if (!(name.host_marks & kDomNamesInternalValue)) return false;
  EsObject* values = GetPrivateObject(DomPrivateSlot::InternalValues);
  return values && values->FindOwn(&name);
}

void DomAddPrototypeConstants(DomPrototype prototype, DomObject& object) {
  // The DOMException constants come from the list of codes and their names, from INDEX_SIZE_ERR =
  // 1 to TYPE_MISMATCH_ERR = 17; the other prototypes use their class constants.
  if (prototype == DomPrototype::DomException) {
    DomAddDomExceptionConstants(object);
    return;
  }
  DomAddClassConstants(prototype, object);
}

void DomAddDomExceptionConstants(DomObject& object) {
  for (const DomExceptionCode code : kDomExceptionCodes)
    DomAddIntegerConstant(object, DomExceptionName(code), static_cast<int>(code));
}

// Registration.

void DomAddFunction(DomObject& object, DomNativeRoutine routine, std::string_view name, std::string_view signature) {
  DomRuntime& runtime = RuntimeOrRaise(object);
  const MethodName parsed = ParseMethodName(name);
  // Internal methods are made unchecked: the '!' that keeps them off the object's properties also
  // turns off the access check in Call.
  auto& function = DomObject::BindFunctionOrRaise(std::make_unique<DomNativeFunction>(routine, !parsed.internal),
                                                  runtime, signature);
  StoreMethod(object, parsed, function);
}

void DomAddFunctionWithData(DomObject& object, const DomSelectorMethod& method) {
  DomRuntime& runtime = RuntimeOrRaise(object);
  const MethodName parsed = ParseMethodName(method.name);
  auto& function = DomObject::BindFunctionOrRaise(
      std::make_unique<DomSelectorFunction>(method.routine, method.code, !parsed.internal), runtime, method.signature);
  StoreMethod(object, parsed, function);
}

void DomAddConstant(DomObject& object, std::string_view name, const EsExportedValue& value,
                    EsPropertyAttributes attributes) {
  // Called only for its check, so that the engine object used on the next line is known to exist.
  RuntimeOrRaise(object);
  RaiseIfError(object.GetEngineObject()->PutName(Widen(name), value, attributes));
}

void DomAddIntegerConstant(DomObject& object, std::string_view name, int value) {
  DomAddConstant(object, name, static_cast<double>(value));
}

void DomAddPrivateObject(DomObject& object, DomPrivateSlot slot, EsHostObject& other) {
  // The slot stores the engine object, so `other` must have been bound before it is handed in.
  if (!other.GetEngineObject()) RaiseError(STATUS_ERROR);
  object.PutPrivate(slot, other.GetEngineObject());
}

void DomAddObject(DomObject& object, std::string_view name, std::unique_ptr<DomObject> host,
                  std::string_view class_name, bool as_function, EsPropertyAttributes attributes) {
  DomRuntime& runtime = RuntimeOrRaise(object);
  EsObject* object_prototype = runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object);
  // Binding takes over the host object. The Object prototype and `class_name` matter only for a
  // plain object; a function is bound without them, so the "Function" that the constructor helpers
  // pass plays no part in the binding.
  DomObject& bound = as_function ? DomObject::BindFunctionOrRaise(std::move(host), runtime)
                                 : DomObject::BindOrRaise(std::move(host), runtime, object_prototype, class_name);
  RaiseIfError(object.GetEngineObject()->PutName(Widen(name), bound.GetEngineObject(), attributes));
}

void DomAddConstructor(DomObject& object, std::string_view name, DomPrototype prototype) {
  DomAddObject(object, name, std::make_unique<DomConstructor>(PrototypeSource::Main, static_cast<size_t>(prototype)),
               "Function", true, kEsHidden);
}

void DomAddHtmlElementConstructor(DomObject& object, std::string_view name, size_t index) {
  DomAddObject(object, name, std::make_unique<DomConstructor>(PrototypeSource::HtmlElement, index), "Function", true,
               kEsHidden);
}

void DomAddExceptionConstructor(DomObject& object, DomExceptionClass exception_class,
                                std::span<const DomIntegerConstant> codes) {
  auto constructor =
      std::make_unique<DomConstructor>(PrototypeSource::Exception, static_cast<size_t>(exception_class), codes);
  DomAddObject(object, DomExceptionClassName(exception_class), std::move(constructor), "Function", true, kEsHidden);
}

void DomAddFunctionObject(DomObject& object, std::string_view name, std::unique_ptr<DomObject> host, std::string_view,
                          std::string_view signature, bool with_to_string) {
  DomRuntime& runtime = RuntimeOrRaise(object);
  DomObject& function = DomObject::BindFunctionOrRaise(std::move(host), runtime, signature);
  RaiseIfError(object.GetEngineObject()->PutName(Widen(name), function.GetEngineObject()));
  // The function gets a "toString" of its own, which is found before an inherited one and answers
  // in the "[object ...]" form.
  if (with_to_string) DomAddFunction(function, DomObjectToString, "toString");
}

// InternalValues.

std::optional<EsExportedValue> DomGetInternalValue(const DomObject& object, WideView name, EsAtom* engine_name) {
  // Most reads should end here, before the private slot is fetched; this relies on
  // DomPutInternalValue marking each name it stores.
  if (!DomMayNameInternalValue(engine_name)) return std::nullopt;
  EsObject* values = object.GetPrivateObject(DomPrivateSlot::InternalValues);
  if (!values) return std::nullopt;
  if (engine_name) {
    const EsSlot found = values->FindOwn(engine_name);
    return found ? std::optional(EsValueExport(*found.value)) : std::nullopt;
  }
  // Asked on every property read of the object, so the few names are compared as text rather than made into an
  // atom. The holder has no prototype and makes no property lazily.
  std::optional<EsExportedValue> found;
  values->Properties().ForEach([&](EsAtom* each, EsValue value, EsPropertyAttributes) {
    if (!found && each->Text() == name) found = EsValueExport(value);
  });
  return found;
}

Status DomPutInternalValue(DomObject& object, WideView name, const EsExportedValue& value) {
  constexpr DomPrivateSlot kSlot = DomPrivateSlot::InternalValues;
  DomRuntime* runtime = object.GetDomRuntime();
  if (!runtime || !object.GetEngineObject()) return STATUS_ERROR;
  const std::optional<EsExportedValue> slot = object.GetPrivate(kSlot);
  // A slot that is empty or holds something other than an object counts as having no holder, and a
  // new one is put there.
  EsObject* values = slot && std::holds_alternative<EsObject*>(*slot) ? std::get<EsObject*>(*slot) : nullptr;
  if (!values) {
    // Creating the holder can raise, and the trap turns that into a Status for callers that expect
    // one. `host` is taken before the move because `made` is empty afterwards. The slot is filled
    // last, so a failed Register leaves the object without a holder and a later call starts
    // afresh.
    RETURN_IF_ERROR(TrapFrame::Run([&] {
      auto made = std::make_unique<DomInternalValues>();
      DomInternalValues& host = *made;
      values = &runtime->GetEngineRuntime().CreateHostObject(std::move(made), *runtime, nullptr, "InternalValues");
      RaiseIfError(runtime->Register(host));
      object.PutPrivate(kSlot, values);
    }));
  }
  RETURN_IF_ERROR(TrapFrame::Run([&] {
    EsAtom* const atom = EsAtom::FromText(name);
    // A global read may have kept what the window answered for the name before it was a method kept apart.
    if (!(atom->host_marks & kDomNamesInternalValue)) EsHostObject::AnswersChanged();
    // Marked before the value is stored, since a stored value under an unmarked name would be
    // missed by MayFindName. Should the PutName below fail, the mark stays and costs later lookups
    // no more than a vain search.
    atom->host_marks |= kDomNamesInternalValue;
  }));
  return values->PutName(name, value);
}

// Sets the result explicitly, for routines whose `result` may already hold something else.
EsCallResult DomReturnUndefined(EsExportedValue& result) {
  result = std::monostate();
  return EsCallResult::Value;
}

EsCallResult DomThrow(const DomObject& thrower, DomExceptionCode code, EsExportedValue& result) {
  return thrower.CallThrowDomException(code, result);
}

EsCallResult DomThrowFromCall(const DomCall& call, DomExceptionCode code, EsExportedValue& result) {
  return ThrowDom(call, code, result);
}

EsCallResult DomThrowInternal(const DomObject& thrower, InternalExceptionIndex index, EsExportedValue& result) {
  return thrower.CallThrowInternalException(index, result);
}

// Checks.

EsCallResult DomRefuseThis(const DomCall& call, EsExportedValue& result) {
  return ThrowInternal(call, InternalExceptionIndex::WrongThis, result);
}

EsCallResult DomRefuseArguments(const DomCall& call, std::string_view check, EsExportedValue& result) {
  // The first argument that fails decides: a number that is not finite is NOT_SUPPORTED_ERR, anything else
  // WRONG_ARGUMENTS_ERR.
  const std::span<const EsExportedValue> arguments = call.Arguments();
  // Stops at the first argument that does not fit, at the end of either list, or at once for a
  // restarted call. With the check "nn" and the arguments 1 and NaN, `i` ends at 1 on a double,
  // which gives NOT_SUPPORTED_ERR. With the single argument 1, `i` also ends at 1 but past the
  // arguments, so a missing argument gives WRONG_ARGUMENTS_ERR.
  size_t i = 0;
  while (i < check.size() && !call.IsRestart() && i < arguments.size() && DomArgumentFits(check[i], arguments[i])) ++i;
  if (i < check.size() && i < arguments.size() && !call.IsRestart() && check[i] == 'n' &&
      std::holds_alternative<double>(arguments[i]))
    return ThrowDom(call, DomExceptionCode::NotSupported, result);
  return ThrowInternal(call, InternalExceptionIndex::WrongArguments, result);
}

EsCallResult DomObjectToString(const DomCall& call, EsExportedValue& result) {
  // Without a DOM this-object there is no class name to read, so the call succeeds and leaves
  // `result` untouched.
  if (!call.This()) return EsCallResult::Value;
  const std::string_view class_name = call.ThisEngineObject().GetClassName();
  WideString& text = DomObject::GetScratchBuffer();
  text.append(u"[object ").append(class_name.begin(), class_name.end()).append(u"]");
  result = text;
  return EsCallResult::Value;
}

// Succeeds without touching `result`, for methods that must exist but have nothing to do.
EsCallResult DomNativeNoOp(const DomCall&, EsExportedValue&) { return EsCallResult::Value; }

}  // namespace torvi
