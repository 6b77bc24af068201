/*
 * Turns script reads and writes on DOM host objects into calls of per-class handlers, and decides
 * which runtimes may see the outcome. A name goes from GetName or PutName through the atom table
 * to the GetByAtom and PutByAtom handlers, whose defaults here find and take nothing. Questions of
 * access between runtimes end in an origin check on the two sides' security contexts. The throwing
 * helpers and the environment lookups depend on the runtime that SetRuntime or BindHost gave the
 * object; a throw without one answers NoMemory. Proxies stand in for other DOM objects and are
 * followed to their target when an engine object is turned back into its host.
 */
#include "dom/core/dom_object.h"

#include <charconv>

#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/origin/security_manager.h"
#include "script/es_runtime.h"
#include "script/objects/es_hosted_object.h"

namespace torvi {
namespace {

const EsExportedValue kUndefined;

/// A proxy may forward to a proxy, but a ring of them must not hang the engine.
constexpr int kMaxForwardingSteps = 64;

SecurityCheckContext ContextOf(const DomRuntime& runtime) {
  // The environment is used only while it has document parts; otherwise the runtime's origin URL
  // is all there is to judge by.
  if (const DomEnvironment* environment = runtime.GetEnvironment(); environment && environment->GetDocumentParts())
    return SecurityCheckContext::FromEnvironment(*environment);
  return SecurityCheckContext::FromUrl(runtime.GetOriginUrl());
}

/// "0", or 1 to 10 digits without a leading zero whose value fits a signed 32-bit integer.
std::optional<uint32_t> CanonicalIndex(WideView name) {
  // The length limit keeps the sum below from overflowing: ten digits reach at most 9999999999,
  // which fits 64 bits. "0" passes, while "07" is refused and stays an ordinary name.
  if (name.empty() || name.size() > 10 || (name[0] == u'0' && name.size() > 1)) return std::nullopt;
  uint64_t value = 0;
  for (const char16_t unit : name) {
    if (unit < u'0' || unit > u'9') return std::nullopt;
    value = value * 10 + (unit - u'0');
  }
  // 2147483647 is still an index; 2147483648 is not, and GetNamedOrIndexed looks it up as a name.
  if (value > static_cast<uint64_t>(INT32_MAX)) return std::nullopt;
  return static_cast<uint32_t>(value);
}

}  // namespace

DomRuntime* DomCallerOf(EsHostRuntime* runtime) { return DomRuntime::From(runtime); }

// Compares address and length, not content: the atom counts only if `name` is a view of the atom's
// own text. A caller that passes `access` on with a different name gets null, so that name's table
// number is never cached on the wrong atom.
EsAtom* DomEngineNameOf(WideView name, const EsHostAccess& access) {
  EsAtom* atom = access.name_atom;
  return atom && atom->Text().data() == name.data() && atom->Text().size() == name.size() ? atom : nullptr;
}
DomRuntime* DomCallerOf(const EsHostAccess& access) { return DomRuntime::From(&access.caller); }

// DomCall.

DomCall::DomCall(DomObject* this_object, const EsHostCall& call, bool access_checked)
    : this_object_(this_object),
      call_(call),
      caller_(DomRuntime::From(call.caller)),
      access_checked_(access_checked && this_object) {}

// The reference points into the call's arguments or at the shared undefined value, so a native can
// read an optional argument without looking at the count first.
const EsExportedValue& DomCall::Argument(size_t index) const {
  return index < call_.arguments.size() ? call_.arguments[index] : kUndefined;
}

// Null has two meanings: the call is not a restart, or its restart value is something other than
// an object.
EsObject* DomCall::RestartObject() const {
  if (!call_.restart) return nullptr;
  const auto* object = std::get_if<EsObject*>(call_.restart);
  return object ? *object : nullptr;
}

EsHostObject* DomCall::RestartHost() const {
  EsObject* object = RestartObject();
  return object ? object->GetHostObject() : nullptr;
}

// The state leaves as an object value in `result`, the same form in which RestartObject reads the
// state of a restarted call.
EsCallResult DomCall::Suspend(EsExportedValue& result, EsObject& state) {
  result = &state;
  return EsCallResult::Restart;
}

// Result spaces.

EsPutResult DomCallToPutResult(EsCallResult result) {
  // A put has no value to hand back, so both value answers mean Done. Answers without a
  // counterpart, Error among them, become NotHandled.
  switch (result) {
    case EsCallResult::Value:
    case EsCallResult::ValueThenYield: return EsPutResult::Done;
    case EsCallResult::NoMemory: return EsPutResult::NoMemory;
    case EsCallResult::Restart: return EsPutResult::Suspend;
    case EsCallResult::Exception: return EsPutResult::Exception;
    default: return EsPutResult::NotHandled;
  }
}

// DomObject.

DomObject* DomObject::FromEngineObject(EsObject* object) {
  EsHostObject* host = object ? object->GetHostObject() : nullptr;
  // The kind check is what makes the cast to DomObject below valid.
  if (!host || !host->IsA(kEngineKind)) return nullptr;
  // Only proxies forward; a proxy without a target stands for itself. Scripts pass the document and the window,
  // both proxies, to nearly every call, so each proxy is asked for its target directly.
  auto* dom = static_cast<DomObject*>(host);
  // Looks at up to 65 objects, so 64 proxies in front of a plain object still resolve. A longer
  // chain gives null, as a ring does.
  for (int step = 0; step <= kMaxForwardingSteps; ++step) {
    if (!dom->Forwards()) return dom;
    DomObject* target = nullptr;
    auto& proxy = static_cast<DomProxyObject&>(*dom);
    // The trap turns a raised failure into a status, and null is the answer. A resolver failure
    // other than lack of memory does not end here: ResolveTarget then reports no target, and the
    // proxy stands for itself.
    if (IsError(TrapFrame::Run([&] { return proxy.ResolveTarget(target); }))) return nullptr;
    if (!target || !target->GetEngineObject()) return dom;
    dom = target;
  }
  return nullptr;
}

namespace {

/// Every read and write looks its name up, so the engine's atom of the name keeps what the table gave.
DomAtom AtomOf(WideView name, EsAtom* engine_name) {
  if (!engine_name) return DomAtomFromName(name);
  // The table is searched once per engine atom. A miss is cached too, as DomAtom::None, so
  // kNoHostNumber must differ from every DomAtom value, and those values must fit 16 bits.
  if (engine_name->host_number == EsAtom::kNoHostNumber)
    engine_name->host_number = static_cast<int16_t>(DomAtomFromName(name));
  return static_cast<DomAtom>(engine_name->host_number);
}

}  // namespace

EsGetResult DomObject::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  // From here on the engine's atom is null unless it really belongs to `name`. Without it the
  // internal values are always searched and the atom table is asked afresh.
  EsAtom* engine_name = DomEngineNameOf(name, access);
  // Methods kept apart from the ordinary properties (location.replace, window.scrollTo) are found first.
  if (DomMayNameInternalValue(engine_name))
    if (std::optional<EsExportedValue> internal = DomGetInternalValue(*this, name, engine_name)) {
      if (value) *value = std::move(*internal);
      return EsGetResult::Found;
    }
  const DomAtom atom = AtomOf(name, engine_name);
  if (atom == DomAtom::None) return EsGetResult::NotFound;
  const EsGetResult result = access.restart ? GetByAtomRestart(atom, value, access) : GetByAtom(atom, value, access);
  // A suspended read is refused as well: it would let a foreign script start the work and see its outcome. Every
  // object lets the scripts of its own runtime read what it has, so they are not asked.
  const bool answers = result == EsGetResult::Found || result == EsGetResult::Suspend;
  // The check comes after the read, so a name that is not found costs no origin check.
  if (answers && GetRuntime() != &access.caller && !CheckPropertyAccess(atom, nullptr, DomCallerOf(access))) {
    // The handler may already have stored what it read, so the value is cleared before the refusal
    // is returned.
    if (value) *value = std::monostate();
    return EsGetResult::SecurityError;
  }
  return result;
}

bool DomObject::MayFindAtomOrInternalValue(EsAtom& name) {
  // True only means that a read may succeed. False means that GetName, as written above, finds
  // nothing under this name on any object. Asking may also fill in the atom's cached table number.
  return DomMayNameInternalValue(&name) || AtomOf(name.Text(), &name) != DomAtom::None;
}

EsPutResult DomObject::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  const DomAtom atom = AtomOf(name, DomEngineNameOf(name, access));
  if (atom == DomAtom::None) return EsPutResult::NotHandled;
  if (access.restart) return PutByAtomRestart(atom, value, access);
  const bool own = GetRuntime() == &access.caller;
  // Built from the caller and receiver alone, so the probe is an ordinary first read. It passes a
  // null value, which GetByAtom handlers must therefore accept.
  const EsHostAccess probe{access.caller, access.receiver};
  // The order of the tests matters for cost: a script of the object's own runtime pays for neither
  // the probe nor the origin check.
  if (own || GetByAtom(atom, nullptr, probe) == EsGetResult::NotFound ||
      CheckPropertyAccess(atom, &value, DomCallerOf(access)))
    return PutByAtom(atom, value, access);
  return EsPutResult::SecurityError;
}

std::vector<WideString> DomObject::GetPropertyNames(EsHostRuntime& caller) {
  std::vector<WideString> names;
  // The return type has no room for a status, so lack of memory is raised and the caller must run
  // under a trap.
  if (RanOutOfMemory(EnumerateAtoms(names, caller))) RaiseOutOfMemory();
  return names;
}

bool DomObject::CanAccess(EsHostRuntime& caller) {
  // The scripts of the object's own runtime always may; every call of a checked method asks.
  return &caller == GetRuntime() || CheckRuntimeAccess(*this, DomCallerOf(&caller));
}

// By default neither the property nor the value plays a part; the two runtimes decide. GetName
// passes a null value for a read, PutName the value to be written.
bool DomObject::CheckPropertyAccess(DomAtom, const EsExportedValue*, DomRuntime* caller) {
  return CheckRuntimes(GetDomRuntime(), caller);
}

EsGetResult DomObject::GetByAtom(DomAtom, EsExportedValue*, const EsHostAccess&) { return EsGetResult::NotFound; }

EsGetResult DomObject::GetByAtomRestart(DomAtom, EsExportedValue*, const EsHostAccess&) {
  return EsGetResult::NotFound;
}

EsPutResult DomObject::PutByAtom(DomAtom, EsExportedValue&, const EsHostAccess&) { return EsPutResult::NotHandled; }

EsPutResult DomObject::PutByAtomRestart(DomAtom, EsExportedValue&, const EsHostAccess&) {
  return EsPutResult::NotHandled;
}

Status DomObject::EnumerateAtoms(std::vector<WideString>& names, EsHostRuntime& caller) {
  EsObject* own = GetEngineObject();
  // A read needs a receiver, so a host without an engine object lists no names.
  if (!own) return STATUS_OK;
  const EsHostAccess access{caller, *own};
  // Objects keep no list of their properties, so every atom is tried with a null value. The cost
  // follows the size of the table, not of the object, and names come out in table order.
  for (size_t i = 0; i < kDomAtomCount; ++i) {
    const auto atom = static_cast<DomAtom>(i);
    const EsGetResult result = GetByAtom(atom, nullptr, access);
    if (result == EsGetResult::NoMemory) return STATUS_NO_MEMORY;
    // A property whose read would suspend or throw is left out as well.
    if (result != EsGetResult::Found) continue;
    const std::string_view name = DomAtomGetName(atom);
    // Widens one char to one unit, which is right as long as the atom names are ASCII.
    names.emplace_back(name.begin(), name.end());
  }
  return STATUS_OK;
}

Status DomObject::SetRuntime(DomRuntime& runtime) {
  // The base class is given the runtime before Register is asked, and a failed Register does not
  // undo that.
  EsHostObject::SetRuntime(runtime);
  return runtime.Register(*this);
}

DomRuntime* DomObject::GetDomRuntime() const { return DomRuntime::From(GetRuntime()); }

DomEnvironment* DomObject::GetEnvironment() const {
  DomRuntime* runtime = GetDomRuntime();
  return runtime ? runtime->GetEnvironment() : nullptr;
}

FramesDocument* DomObject::GetFramesDocument() const {
  DomRuntime* runtime = GetDomRuntime();
  return runtime ? runtime->GetFramesDocument() : nullptr;
}

bool DomObject::CheckRuntimes(DomRuntime* object_runtime, DomRuntime* caller) {
  if (object_runtime == caller) return true;
  // With one side missing there is no origin to compare, so access is refused.
  if (!object_runtime || !caller) return false;
  return CheckSecurity(SecurityCheck::DomOrigin, ContextOf(*caller), ContextOf(*object_runtime));
}

bool DomObject::CheckRuntimeAccess(const DomObject& object, DomRuntime* caller) {
  return CheckRuntimes(object.GetDomRuntime(), caller);
}

// Here the target is judged by its URL alone, while the caller is still judged by its document
// when it has one.
bool DomObject::CheckRuntimeAndUrl(const Url& target, DomRuntime* caller) {
  if (!caller) return false;
  return CheckSecurity(SecurityCheck::DomOrigin, ContextOf(*caller), SecurityCheckContext::FromUrl(target));
}

EsCallResult DomObject::GetNamedOrIndexed(EsHostObject& object, WideView name, EsExportedValue& value,
                                          const EsHostAccess& access) {
  // "12" asks for index 12, while "012" and "-1" are looked up as names.
  const std::optional<uint32_t> index = CanonicalIndex(name);
  const EsGetResult result = index ? object.GetIndex(*index, &value, access) : object.GetName(name, &value, access);
  switch (result) {
    // A missing item reaches the script as null, whereas a read refused with SecurityError falls
    // to the default and reaches it as undefined, without an exception.
    case EsGetResult::NotFound: value = nullptr; return EsCallResult::Value;
    case EsGetResult::Found: return EsCallResult::Value;
    case EsGetResult::NoMemory: return EsCallResult::NoMemory;
    case EsGetResult::Exception: return EsCallResult::Exception;
    default: value = std::monostate(); return EsCallResult::Value;
  }
}

EsGetResult DomObject::GetPrivateAsGetResult(DomPrivateSlot slot, EsExportedValue* value) const {
  std::optional<EsExportedValue> held = GetPrivate(slot);
  if (!held) return EsGetResult::NotFound;
  // A null `value` only asks whether the slot is filled.
  if (value) *value = std::move(*held);
  return EsGetResult::Found;
}

Status DomObject::MovePrivateToRuntime(DomPrivateSlot slot) {
  const std::optional<EsExportedValue> held = GetPrivate(slot);
  if (!held) return STATUS_OK;
  const auto* object = std::get_if<EsObject*>(&*held);
  // FromEngineObject follows proxies, so when the slot holds a proxy with a bound target, it is
  // the target that moves. An empty slot, a value that is no DOM object or a missing runtime
  // leaves nothing to move and counts as success.
  DomObject* other = object ? FromEngineObject(*object) : nullptr;
  DomRuntime* runtime = GetDomRuntime();
  if (!other || !runtime) return STATUS_OK;
  return other->SetRuntime(*runtime);
}

// All callers share this one buffer, and each call empties it. Text obtained earlier is gone once
// anyone asks again, so copy what must last and do not call code that may use the buffer while
// still filling it.
WideString& DomObject::GetScratchBuffer() {
  static WideString buffer;
  buffer.clear();
  return buffer;
}

Status DomObject::BindHost(std::unique_ptr<DomObject> object, DomRuntime& runtime, EsObject* prototype,
                           std::string_view name_or_signature, bool as_function) {
  // Taken before the moves below, which leave `object` empty; Register still needs the host.
  DomObject* host = object.get();
  EsRuntime& engine = runtime.GetEngineRuntime();
  RETURN_IF_ERROR(TrapFrame::Run([&] {
    // `name_or_signature` is an argument signature for a function and a class name for an object
    // with a given prototype; the plain object case ignores it. `as_function` wins over
    // `prototype`, which is then unused.
    if (as_function) {
      engine.CreateNativeFunction(std::move(object), runtime, name_or_signature);
    } else if (prototype) {
      engine.CreateHostObject(std::move(object), runtime, prototype, name_or_signature);
    } else {
      engine.CreateHostObject(std::move(object), runtime, engine.GetPrototype(EsStandardClass::Object));
    }
  }));
  // The engine object owns the host now; a failure to register leaves it to the collector.
  return runtime.Register(*host);
}

// Exceptions in each result space.

namespace {

template <class Result>
Result Thrown(Status status, Result thrown, Result no_memory) {
  // Any failure to make the exception is reported as lack of memory, whatever its status was.
  return status == STATUS_OK ? thrown : no_memory;
}

}  // namespace

EsGetResult DomObject::GetThrowDomException(DomExceptionCode code, EsExportedValue* value) const {
  // `value` may be null here, so the exception is made in a local first. The put and call variants
  // take a reference and write to it directly.
  EsExportedValue thrown;
  DomRuntime* runtime = GetDomRuntime();
  // Without a runtime there is nothing to make the exception in, and the caller gets NoMemory
  // instead of Exception.
  const Status status = runtime ? DomThrowDomException(*runtime, code, thrown) : STATUS_NO_MEMORY;
  if (value) *value = std::move(thrown);
  return Thrown(status, EsGetResult::Exception, EsGetResult::NoMemory);
}

EsGetResult DomObject::GetThrowXPathException(XPathExceptionCode code, EsExportedValue* value) const {
  EsExportedValue thrown;
  DomRuntime* runtime = GetDomRuntime();
  const Status status = runtime ? DomThrowXPathException(*runtime, code, thrown) : STATUS_NO_MEMORY;
  if (value) *value = std::move(thrown);
  return Thrown(status, EsGetResult::Exception, EsGetResult::NoMemory);
}

EsPutResult DomObject::PutThrowDomException(DomExceptionCode code, EsExportedValue& value) const {
  DomRuntime* runtime = GetDomRuntime();
  const Status status = runtime ? DomThrowDomException(*runtime, code, value) : STATUS_NO_MEMORY;
  return Thrown(status, EsPutResult::Exception, EsPutResult::NoMemory);
}

EsCallResult DomObject::CallThrowDomException(DomExceptionCode code, EsExportedValue& value) const {
  DomRuntime* runtime = GetDomRuntime();
  const Status status = runtime ? DomThrowDomException(*runtime, code, value) : STATUS_NO_MEMORY;
  return Thrown(status, EsCallResult::Exception, EsCallResult::NoMemory);
}

EsCallResult DomObject::CallThrowEventException(EventExceptionCode code, EsExportedValue& value) const {
  DomRuntime* runtime = GetDomRuntime();
  const Status status = runtime ? DomThrowEventException(*runtime, code, value) : STATUS_NO_MEMORY;
  return Thrown(status, EsCallResult::Exception, EsCallResult::NoMemory);
}

EsCallResult DomObject::CallThrowXPathException(XPathExceptionCode code, EsExportedValue& value,
                                                std::optional<WideView> detail) const {
  DomRuntime* runtime = GetDomRuntime();
  const Status status = runtime ? DomThrowXPathException(*runtime, code, value, detail) : STATUS_NO_MEMORY;
  return Thrown(status, EsCallResult::Exception, EsCallResult::NoMemory);
}

EsCallResult DomObject::CallThrowSvgException(SvgExceptionCode code, EsExportedValue& value) const {
  DomRuntime* runtime = GetDomRuntime();
  const Status status = runtime ? DomThrowSvgException(*runtime, code, value) : STATUS_NO_MEMORY;
  return Thrown(status, EsCallResult::Exception, EsCallResult::NoMemory);
}

EsCallResult DomObject::CallThrowInternalException(InternalExceptionIndex index, EsExportedValue& value,
                                                   std::optional<WideView> detail) const {
  DomRuntime* runtime = GetDomRuntime();
  const Status status = runtime ? DomThrowInternalException(*runtime, index, value, detail) : STATUS_NO_MEMORY;
  return Thrown(status, EsCallResult::Exception, EsCallResult::NoMemory);
}

EsCallResult DomObject::CallThrowException(std::string_view class_name, std::optional<WideView> message, int code,
                                           EsExportedValue& value) const {
  DomRuntime* runtime = GetDomRuntime();
  // Has to return early, because the prototype is fetched through the runtime before any exception
  // is made.
  if (!runtime) return EsCallResult::NoMemory;
  // With the engine's Error prototype, the thrown object inherits what scripts expect of an Error.
  EsObject* prototype = runtime->GetEngineRuntime().GetPrototype(EsStandardClass::Error);
  const Status status = DomMakeException(*runtime, class_name, message, code, prototype, value);
  return Thrown(status, EsCallResult::Exception, EsCallResult::NoMemory);
}

// DomProxyObject.

DomProxyObject::DomProxyObject(DomObject* target, std::unique_ptr<DomProxyResolver> resolver)
    : target_(target), resolver_(std::move(resolver)) {
  // FromEngineObject casts any object with this flag to DomProxyObject, so no other class may set
  // it.
  SetForwards();
}

Status DomProxyObject::ResolveTarget(DomObject*& target) {
  if (resolver_) {
    // The resolver is asked on every call and updates `target_` in place; a proxy without one
    // keeps the target it was built with.
    const Status status = resolver_->Resolve(target_);
    // Returns without touching `target`, so callers set it to null beforehand.
    if (status == STATUS_NO_MEMORY) return status;
    // Any other failure means that there is no target now, which is still a successful answer.
    if (IsError(status)) target_ = nullptr;
  }
  target = target_;
  return STATUS_OK;
}

EsObject& DomProxyObject::GetTarget() {
  DomObject* target = nullptr;
  if (RanOutOfMemory(ResolveTarget(target))) RaiseOutOfMemory();
  if (target && target->GetEngineObject()) return target->Forwards() ? target->GetTarget() : *target->GetEngineObject();
  // With no bound target the proxy answers with its own engine object, so it must have been bound
  // itself before this is called.
  return *GetEngineObject();
}

void DomProxyObject::GCTrace(EsHeap& heap) {
  // With a resolver the target is only a cached answer: it is dropped, so the proxy does not keep
  // it alive, and the next ResolveTarget asks again. A fixed target cannot be found a second time,
  // so it is marked; otherwise it could be collected while the proxy still points to it.
  if (resolver_) {
    target_ = nullptr;
    resolver_->Forget();
  } else if (target_)
    heap.Mark(target_->GetEngineObject());
}

}  // namespace torvi
