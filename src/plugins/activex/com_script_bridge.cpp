#include "plugins/activex/com_script_bridge.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "browsing/frames_document.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "platform/com/com_runtime.h"
#include "plugins/activex/activex_module.h"
#include "plugins/activex/member_kind.h"
#include "plugins/activex/xml_http_control.h"
#include "plugins/scripting/deferred_access.h"
#include "script/heap/es_heap.h"

namespace torvi {

using namespace platform;

namespace {

constexpr int32_t kDefaultMember = 0;
constexpr WideView kServerRefused = u"Server argument is not supported";

/// Clears the values it holds when it goes.
struct VariantList {
  explicit VariantList(size_t count) : values(count) {}
  VariantList(const VariantList&) = delete;
  VariantList& operator=(const VariantList&) = delete;
  ~VariantList() {
    for (Variant& value : values) VariantClear(&value);
  }
  std::vector<Variant> values;
};

HRESULT Invoke(IDispatch& dispatch, int32_t id, uint16_t flags, std::span<Variant> reversed, Variant* result,
               bool put) {
  int32_t named = DISPID_PROPERTYPUT;
  DispParams parameters{reversed.data(), put ? &named : nullptr, static_cast<uint32_t>(reversed.size()), put ? 1u : 0u};
  return dispatch.Invoke(id, kGuidNull, kLocaleNeutral, flags, &parameters, result, nullptr, nullptr);
}

/// A property put, by reference first for objects and arrays.
HRESULT InvokePut(IDispatch& dispatch, int32_t id, std::span<Variant> reversed) {
  const VarType type = reversed.front().vt;
  const bool by_reference = type == VT_DISPATCH || type == VT_UNKNOWN || (type & (VT_ARRAY | VT_BYREF));
  if (by_reference) {
    const HRESULT result = Invoke(dispatch, id, DISPATCH_PROPERTYPUTREF, reversed, nullptr, true);
    if (Succeeded(result)) return result;
  }
  return Invoke(dispatch, id, DISPATCH_PROPERTYPUT, reversed, nullptr, true);
}

}  // namespace

/// A member of a control, called as a function.
class ComFunctionObject final : public DomObject {
 public:
  ComFunctionObject(ComPluginObject& owner, int32_t id) : owner_(owner), id_(id) {}

  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override {
    return owner_.CallMember(id_, call, result);
  }
  void GCTrace(EsHeap& heap) override {
    if (EsObject* owner = owner_.GetEngineObject()) heap.Mark(owner);
  }

 private:
  ComPluginObject& owner_;
  int32_t id_;
};

ComPluginObject::ComPluginObject(IDispatch& dispatch, const DomRuntime& runtime)
    : dispatch_(&dispatch), runtime_(&runtime) {
  dispatch_->AddRef();
}

ComPluginObject::~ComPluginObject() {
  if (ActiveXModule* module = ActiveXModule::TryGet()) module->Wrappers().Remove(*runtime_, dispatch_, *this);
  dispatch_->Release();
}

ComPluginObject* ComWrapperFind(const DomRuntime& runtime, IDispatch* dispatch) {
  ActiveXModule* module = ActiveXModule::TryGet();
  if (!module || !dispatch) return nullptr;
  IUnknown* unknown = nullptr;
  if (Failed(dispatch->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown))) || !unknown) return nullptr;
  unknown->Release();
  return module->Wrappers().Find(runtime, dispatch);
}

ComPluginObject* ComWrapperCreate(DomRuntime& runtime, IDispatch& dispatch) {
  ActiveXModule* module = ActiveXModule::TryGet();
  if (!module) return nullptr;
  if (ComPluginObject* known = ComWrapperFind(runtime, &dispatch)) return known;
  ComPluginObject* made =
      DomObject::Bind(std::unique_ptr<ComPluginObject>(new ComPluginObject(dispatch, runtime)), runtime,
                      runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object), ComPluginObject::kClassName);
  // Kept for as long as the runtime is, so that the interface shows the same object however often it comes back,
  // with whatever the page has put on it. One that could not be kept is left to the collector.
  if (!made || IsError(runtime.KeepAlive(*made))) return nullptr;
  module->Wrappers().Add(runtime, &dispatch, *made);
  return made;
}

std::optional<int32_t> ComPluginObject::FindId(WideView name) const {
  WideString text(name);
  char16_t* names[] = {text.data()};
  int32_t id = DISPID_UNKNOWN;
  if (Failed(dispatch_->GetIDsOfNames(kGuidNull, names, 1, kLocaleNeutral, &id))) return std::nullopt;
  return id;
}

// Each access of a script that can wait is made from its own message; see DeferredAccess.

EsGetResult ComPluginObject::Defer(EsExportedValue& value, const EsHostAccess& access,
                                   std::function<EsGetResult(EsExportedValue&)> read) {
  EsThread* thread = DeferredAccess::WaitingThreadOf(&access.caller);
  if (!thread) return read(value);
  const auto work = [read = std::move(read)](std::span<const EsExportedValue>, EsExportedValue& answer) {
    return static_cast<int>(read(answer));
  };
  DeferredAccess* made = DeferredAccess::Start(*this, {}, work, *thread);
  if (!made) return EsGetResult::NoMemory;
  value = made->GetEngineObject();
  return EsGetResult::Suspend;
}

EsGetResult ComPluginObject::Restarted(DeferredAccess& made, EsExportedValue* value) {
  if (value) *value = made.value();
  return static_cast<EsGetResult>(made.result(static_cast<int>(EsGetResult::NoMemory)));
}

EsGetResult ComPluginObject::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  if (DeferredAccess* made = DeferredAccess::Of(access.restart)) return Restarted(*made, value);
  const std::optional<int32_t> id = FindId(name);
  if (!id) return EsGetResult::NotFound;
  if (!value) return EsGetResult::Found;
  return Defer(*value, access, [this, id = *id](EsExportedValue& answer) { return ReadMember(id, answer); });
}

/// A member that the control describes as a property to read answers its value; any other is a function, which
/// calls it.
EsGetResult ComPluginObject::ReadMember(int32_t id, EsExportedValue& value) {
  if (IsReadableProperty(*dispatch_, id)) {
    Variant result;
    if (Failed(Invoke(*dispatch_, id, DISPATCH_PROPERTYGET, {}, &result, false))) return EsGetResult::NotFound;
    const Status converted = VariantToScriptValue(result, *GetDomRuntime(), value);
    VariantClear(&result);
    return IsOk(converted) ? EsGetResult::Found : EsGetResult::NoMemory;
  }
  ComFunctionObject*& function = functions_[id];
  if (!function) function = BindFunction(std::make_unique<ComFunctionObject>(*this, id), *GetDomRuntime());
  if (!function) {
    functions_.erase(id);
    return EsGetResult::NoMemory;
  }
  value = function->GetEngineObject();
  return EsGetResult::Found;
}

EsPutResult ComPluginObject::Assign(int32_t id, std::optional<uint32_t> index, EsExportedValue& value,
                                    const EsHostAccess& access) {
  if (DeferredAccess* made = DeferredAccess::Of(access.restart)) {
    const auto result = static_cast<EsPutResult>(made->result(static_cast<int>(EsPutResult::NoMemory)));
    if (result == EsPutResult::Exception) value = made->value();
    return result;
  }
  const auto assign = [this, id, index](std::span<const EsExportedValue> kept, EsExportedValue& answer) {
    answer = kept.front();
    return static_cast<int>(AssignNow(id, index, answer));
  };
  EsThread* thread = DeferredAccess::WaitingThreadOf(&access.caller);
  if (!thread) return AssignNow(id, index, value);
  DeferredAccess* made = DeferredAccess::Start(*this, {value}, assign, *thread);
  if (!made) return EsPutResult::NoMemory;
  value = made->GetEngineObject();
  return EsPutResult::Suspend;
}

EsPutResult ComPluginObject::AssignNow(int32_t id, std::optional<uint32_t> index, EsExportedValue& value) {
  VariantList arguments(index ? 2 : 1);
  if (const Status converted = ScriptValueToVariant(value, arguments.values[0]); IsError(converted)) {
    if (converted == STATUS_NO_MEMORY) return EsPutResult::NoMemory;
    return PutThrowDomException(DomExceptionCode::TypeMismatch, value);
  }
  if (index) {
    arguments.values[1].vt = VT_INT;
    arguments.values[1].lVal = static_cast<int32_t>(*index);
  }
  if (Succeeded(InvokePut(*dispatch_, id, arguments.values))) return EsPutResult::Done;
  // An indexed assignment that the control refused is no assignment: the script hears of it.
  return index ? PutThrowDomException(DomExceptionCode::InvalidAccess, value) : EsPutResult::NotHandled;
}

EsPutResult ComPluginObject::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  if (access.restart) return Assign(0, std::nullopt, value, access);
  const std::optional<int32_t> id = FindId(name);
  if (!id) return EsPutResult::NotHandled;
  return Assign(*id, std::nullopt, value, access);
}

EsGetResult ComPluginObject::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) {
  if (DeferredAccess* made = DeferredAccess::Of(access.restart)) return Restarted(*made, value);
  const std::optional<int32_t> item = FindId(u"item");
  if (!item) return EsGetResult::NotFound;
  if (!value) {
    const std::optional<int32_t> count = FindId(u"count") ? FindId(u"count") : FindId(u"length");
    Variant size;
    if (!count || Failed(Invoke(*dispatch_, *count, DISPATCH_PROPERTYGET, {}, &size, false)))
      return EsGetResult::NotFound;
    const HRESULT changed = VariantChangeType(&size, &size, 0, VT_INT);
    const bool exists = Succeeded(changed) && size.lVal >= 0 && index < static_cast<uint32_t>(size.lVal);
    VariantClear(&size);
    return exists ? EsGetResult::Found : EsGetResult::NotFound;
  }
  return Defer(*value, access, [this, item = *item, index](EsExportedValue& answer) {
    VariantList argument(1);
    argument.values[0].vt = VT_INT;
    argument.values[0].lVal = static_cast<int32_t>(index);
    Variant result;
    if (Failed(Invoke(*dispatch_, item, DISPATCH_PROPERTYGET, argument.values, &result, false)))
      return EsGetResult::NotFound;
    const Status converted = VariantToScriptValue(result, *GetDomRuntime(), answer);
    VariantClear(&result);
    return IsOk(converted) ? EsGetResult::Found : EsGetResult::NoMemory;
  });
}

EsPutResult ComPluginObject::PutIndex(uint32_t index, EsExportedValue& value, const EsHostAccess& access) {
  if (access.restart) return Assign(0, index, value, access);
  const std::optional<int32_t> item = FindId(u"item");
  if (!item) return EsPutResult::NotHandled;
  // The value goes first in the arguments, as the put's named argument; the index after it.
  return Assign(*item, index, value, access);
}

EsCallResult ComPluginObject::Call(const EsHostCall& call, EsExportedValue& result) {
  return CallMember(kDefaultMember, call, result);
}

EsCallResult ComPluginObject::CallMember(int32_t id, const EsHostCall& call, EsExportedValue& result) {
  if (DeferredAccess* made = DeferredAccess::Of(call.restart)) {
    result = made->value();
    return static_cast<EsCallResult>(made->result(static_cast<int>(EsCallResult::NoMemory)));
  }
  // The arguments become the control's values at once, the last first; a script object that is no control's has no
  // such value, and the script hears of it before anything is called.
  auto reversed = std::make_shared<VariantList>(call.arguments.size());
  for (size_t i = 0; i < call.arguments.size(); ++i) {
    const Status converted = ScriptValueToVariant(call.arguments[i], reversed->values[call.arguments.size() - 1 - i]);
    if (converted == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
    if (IsError(converted)) return CallThrowDomException(DomExceptionCode::TypeMismatch, result);
  }
  EsThread* thread = DeferredAccess::WaitingThreadOf(call.caller);
  if (!thread) return CallMemberNow(id, reversed->values, result);
  const auto invoke = [this, id, reversed](std::span<const EsExportedValue>, EsExportedValue& answer) {
    return static_cast<int>(CallMemberNow(id, reversed->values, answer));
  };
  DeferredAccess* made = DeferredAccess::Start(*this, {}, invoke, *thread);
  if (!made) return EsCallResult::NoMemory;
  result = made->GetEngineObject();
  return EsCallResult::Restart;
}

EsCallResult ComPluginObject::CallMemberNow(int32_t id, std::span<Variant> reversed, EsExportedValue& result) {
  Variant answer;
  result = std::monostate();
  if (Failed(Invoke(*dispatch_, id, DISPATCH_METHOD, reversed, &answer, false))) return EsCallResult::Value;
  const Status converted = VariantToScriptValue(answer, *GetDomRuntime(), result);
  VariantClear(&answer);
  return IsOk(converted) ? EsCallResult::Value : EsCallResult::NoMemory;
}

void ComPluginObject::GCTrace(EsHeap& heap) {
  for (const auto& [id, function] : functions_)
    if (EsObject* object = function->GetEngineObject()) heap.Mark(object);
}

// Values.

Status ScriptValueToVariant(const EsExportedValue& from, Variant& to) {
  to = Variant();
  if (std::holds_alternative<std::monostate>(from)) return STATUS_OK;
  if (std::holds_alternative<std::nullptr_t>(from)) {
    to.vt = VT_NULL;
  } else if (const bool* boolean = std::get_if<bool>(&from)) {
    to.vt = VT_BOOL;
    to.boolVal = *boolean ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (const double* number = std::get_if<double>(&from)) {
    to.vt = VT_R8;
    to.dblVal = *number;
  } else if (const WideString* text = std::get_if<WideString>(&from)) {
    to.bstrVal = SysAllocStringLen(text->data(), static_cast<uint32_t>(text->size()));
    if (!to.bstrVal) return STATUS_NO_MEMORY;
    to.vt = VT_BSTR;
  } else if (EsObject* const* object = std::get_if<EsObject*>(&from)) {
    DomObject* host = *object ? DomObject::FromEngineObject(*object) : nullptr;
    auto* wrapper = dynamic_cast<ComPluginObject*>(host);
    if (!wrapper) return STATUS_BAD_ARGUMENT;
    to.vt = VT_DISPATCH;
    to.pdispVal = &wrapper->Dispatch();
    to.pdispVal->AddRef();
  }
  return STATUS_OK;
}

Status VariantToScriptValue(const Variant& from, DomRuntime& runtime, EsExportedValue& to) {
  const VarType type = from.vt;
  if (type == VT_EMPTY) {
    to = std::monostate();
    return STATUS_OK;
  }
  if (type == VT_NULL) {
    to = nullptr;
    return STATUS_OK;
  }
  const auto convert = [&](VarType canonical, auto take) -> Status {
    Variant converted;
    if (Failed(VariantChangeType(&converted, &from, 0, canonical))) return STATUS_ERROR;
    const Status status = take(converted);
    VariantClear(&converted);
    return status;
  };
  switch (type) {
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_ERROR:
      return convert(VT_R8, [&](const Variant& value) {
        to = value.dblVal;
        return STATUS_OK;
      });
    case VT_BOOL: to = from.boolVal == VARIANT_TRUE; return STATUS_OK;
    case VT_BSTR: to = WideString(from.bstrVal ? from.bstrVal : u"", SysStringLen(from.bstrVal)); return STATUS_OK;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      return convert(VT_DISPATCH, [&](const Variant& value) {
        if (!value.pdispVal) {
          to = nullptr;
          return STATUS_OK;
        }
        ComPluginObject* wrapper = ComWrapperCreate(runtime, *value.pdispVal);
        if (!wrapper) return STATUS_NO_MEMORY;
        to = wrapper->GetEngineObject();
        return STATUS_OK;
      });
    default: to = std::monostate(); return STATUS_OK;
  }
}

// The constructor.

namespace {

class ActiveXObjectConstructor final : public DomObject {
 public:
  explicit ActiveXObjectConstructor(DomEnvironment& environment) : environment_(environment) {}

  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override { return Construct(call, result); }
  EsCallResult Construct(const EsHostCall& call, EsExportedValue& result) override {
    // A trace on the device's debugging console, for pages that probe which controls exist.
    std::fprintf(stderr, "ARGC: %d\n", static_cast<int>(call.arguments.size()));
    if (auto refused = DomCheckArguments(DomCall(this, call), "s", result)) return *refused;
    const WideString* text = std::get_if<WideString>(&call.arguments[0]);
    const WideString* server = call.arguments.size() < 2 ? nullptr : std::get_if<WideString>(&call.arguments[1]);
    return ActiveXObjectConstruct(environment_, text, server, result);
  }

 private:
  DomEnvironment& environment_;
};

}  // namespace

namespace {

/// A control that makes its own object in the page gives that; any other is shown through its dispatch interface.
EsCallResult ScriptObjectOfControl(DomEnvironment& environment, IUnknown& control, EsExportedValue& result) {
  IPageScriptObject* own = nullptr;
  if (Succeeded(control.QueryInterface(kPageScriptObjectIid, reinterpret_cast<void**>(&own))) && own) {
    DomObject* object = own->MakeScriptObject(environment);
    own->Release();
    if (!object) return EsCallResult::NoMemory;
    result = object->GetEngineObject();
    return EsCallResult::Value;
  }
  IDispatch* dispatch = nullptr;
  if (Failed(control.QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch)
    return EsCallResult::Value;
  ComPluginObject* wrapper = ComWrapperCreate(environment.GetRuntime(), *dispatch);
  dispatch->Release();
  if (!wrapper) return EsCallResult::NoMemory;
  result = wrapper->GetEngineObject();
  return EsCallResult::Value;
}

}  // namespace

EsCallResult ActiveXObjectConstruct(DomEnvironment& environment, const WideString* text, const WideString* server,
                                    EsExportedValue& result) {
  result = std::monostate();
  if (server) {
    result = WideString(kServerRefused);
    return EsCallResult::Exception;
  }
  // Whether a control may be made is the allowed-objects list's to say; the plug-in setting governs what elements
  // show, and a control made here shows nothing.
  if (!text || !environment.GetFramesDocument()) return EsCallResult::Value;
  IUnknown* control = nullptr;
  const AllowFlags usage = Bits(AllowFlag::ScriptCreate) | Bits(AllowFlag::Scripting);
  if (Failed(CreateComObjectByClassId(*text, IID_IUnknown, reinterpret_cast<void**>(&control), usage)) || !control)
    return EsCallResult::Value;
  const EsCallResult made = ScriptObjectOfControl(environment, *control, result);
  control->Release();
  return made;
}

void ActiveXObjectInstall(DomObject& window, DomEnvironment& environment) {
  DomAddFunctionObject(window, "ActiveXObject", std::make_unique<ActiveXObjectConstructor>(environment), "Function",
                       "s-", false);
}

}  // namespace torvi
