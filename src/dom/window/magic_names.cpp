/*
 * Runs the user scripts' functions, getters and setters in threads of their own while the calling
 * script waits. A call, read or write takes two passes: the first starts the run and hands the
 * engine a DomMagicCallResult, HandleResult stores the end of the run there, and the engine asks
 * again with that object as the restart value to fetch the outcome. Flags on the function or
 * variable turn away a second run of the same function, getter or setter while one is under way.
 * DomMagicNames keeps the registered objects by name and marks them for the collector.
 */
#include "dom/window/magic_names.h"

#include <algorithm>

#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/node_values.h"
#include "dom/threads/es_async_interface.h"
#include "script/es_host_object.h"

namespace torvi {
namespace {

/// The object of a magic function, with nothing of its own, that the implementation gets as `this`.
class MagicData final : public DomObject {};

}  // namespace

/// Where the end of one run of an implementation, getter or setter is kept until the waiting script asks again.
class DomMagicCallResult final : public DomObject, public EsAsyncResultCallback {
 public:
  // Also tells the owner's type: Function goes with a DomMagicFunction, the other two with a
  // DomMagicVariable. HandleResult casts without a check, so the pair must match.
  enum class Mode { Function, Getter, Setter };

  static DomMagicCallResult* Make(DomRuntime& runtime, DomObject& owner, Mode mode) {
    return BindPlain(std::unique_ptr<DomMagicCallResult>(new DomMagicCallResult(owner, mode)), runtime);
  }

  Status HandleResult(Source, Outcome outcome, const EsExportedValue& value) override {
    outcome_ = outcome;
    if (outcome == Outcome::Finished || outcome == Outcome::FailedWithValue) value_ = value;
    // The owner is released when the run ends, not when the waiting script asks again, so it does
    // not stay busy if that script never comes back.
    switch (mode_) {
      case Mode::Function: static_cast<DomMagicFunction&>(owner_).SetBusy(false); break;
      case Mode::Getter: static_cast<DomMagicVariable&>(owner_).EndGetter(); break;
      case Mode::Setter: static_cast<DomMagicVariable&>(owner_).EndSetter(); break;
    }
    return STATUS_OK;
  }

  // HandleResult writes through the plain owner reference, so the owner must live as long as this
  // object. The value may be an object that nothing else refers to until the waiting script
  // fetches it.
  void GCTrace(EsHeap& heap) override {
    if (EsObject* owner = owner_.GetEngineObject()) heap.Mark(owner);
    if (EsObject* object = AsObject(value_)) heap.Mark(object);
  }

  Outcome outcome() const { return outcome_; }
  const EsExportedValue& value() const { return value_; }

 private:
  DomMagicCallResult(DomObject& owner, Mode mode) : owner_(owner), mode_(mode) {}

  DomObject& owner_;
  Mode mode_;
  Outcome outcome_ = Outcome::Cancelled;
  EsExportedValue value_;
};

namespace {

using Outcome = EsAsyncResultCallback::Outcome;

// Null when the restart value is no object or one of another type; the callers report that as
// NoMemory.
DomMagicCallResult* EndedRun(const EsExportedValue* restart) {
  EsObject* object = restart ? AsObject(*restart) : nullptr;
  return object ? dynamic_cast<DomMagicCallResult*>(DomObject::FromEngineObject(object)) : nullptr;
}

/// Runs `function` in a thread of its own in front of the caller's. STATUS_ERROR when the request was refused.
Status StartRun(DomObject& owner, EsObject& function, EsObject* this_object, std::span<const EsExportedValue> arguments,
                DomMagicCallResult& ended, EsHostRuntime* caller) {
  DomEnvironment* environment = owner.GetEnvironment();
  if (!environment) return STATUS_ERROR;
  DomRuntime* calling = DomCallerOf(caller);
  EsAsyncInterface& scripts = environment->GetAsyncInterface();
  scripts.SetWantExceptions();
  return scripts.CallFunction(function, this_object, arguments, &ended,
                              calling ? calling->GetCurrentThread() : nullptr);
}

}  // namespace

// Functions.

DomMagicFunction* DomMagicFunction::Make(DomRuntime& runtime, WideView name, EsObject& implementation) {
  DomMagicFunction* function =
      BindFunction(std::unique_ptr<DomMagicFunction>(new DomMagicFunction(name, implementation)), runtime);
  if (!function) return nullptr;
  // The function is bound before its data object exists, so a collection during this allocation
  // may trace it with data_ still null. GCTrace checks for that.
  MagicData* data = BindPlain(std::make_unique<MagicData>(), runtime);
  if (!data) return nullptr;
  function->data_ = data->GetEngineObject();
  return function;
}

EsCallResult DomMagicFunction::Call(const EsHostCall& call, EsExportedValue& result) {
  // The second pass has to be told apart first, or it would start the implementation again.
  if (call.restart) {
    const DomMagicCallResult* ended = EndedRun(call.restart);
    if (!ended) return EsCallResult::NoMemory;
    switch (ended->outcome()) {
      case Outcome::Finished: result = ended->value(); return EsCallResult::Value;
      case Outcome::Failed:
      case Outcome::Cancelled: result = std::monostate(); return EsCallResult::Value;
      case Outcome::FailedWithValue: result = ended->value(); return EsCallResult::Exception;
      case Outcome::NoMemory: return EsCallResult::NoMemory;
    }
    return EsCallResult::NoMemory;
  }
  // This also stops recursion: an implementation that calls its own magic function gets this
  // exception.
  if (busy_) return CallThrowInternalException(InternalExceptionIndex::ResourceBusy, result);
  DomRuntime* runtime = GetDomRuntime();
  DomMagicCallResult* ended =
      runtime ? DomMagicCallResult::Make(*runtime, *this, DomMagicCallResult::Mode::Function) : nullptr;
  if (!ended) return EsCallResult::NoMemory;
  // The implementation gets null, the object the function was called on, then the caller's
  // arguments: o.f(1, 2) passes (null, o, 1, 2).
  std::vector<EsExportedValue> arguments{nullptr, &call.this_object};
  arguments.insert(arguments.end(), call.arguments.begin(), call.arguments.end());
  const Status status = StartRun(*this, implementation_, data_, arguments, *ended, call.caller);
  if (status == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
  // A refused run gives the caller an empty value. The busy flag is not set yet, so a later call
  // can try again.
  if (!IsOk(status)) {
    result = std::monostate();
    return EsCallResult::Value;
  }
  busy_ = true;
  // The engine hands this object back as the restart value, which is how the second pass finds the
  // outcome.
  result = ended->GetEngineObject();
  return EsCallResult::Restart;
}

void DomMagicFunction::GCTrace(EsHeap& heap) {
  heap.Mark(&implementation_);
  if (data_) heap.Mark(data_);
}

// Variables.

DomMagicVariable* DomMagicVariable::Make(DomRuntime& runtime, WideView name, EsObject* getter, EsObject* setter) {
  return BindPlain(std::unique_ptr<DomMagicVariable>(new DomMagicVariable(name, getter, setter)), runtime);
}

EsGetResult DomMagicVariable::Get(EsExportedValue* value, const EsHostAccess& access) {
  if (access.restart) {
    const DomMagicCallResult* ended = EndedRun(access.restart);
    if (!ended) return EsGetResult::NoMemory;
    switch (ended->outcome()) {
      // The result is cached and becomes the argument of the next run: a getter that returns its
      // argument plus 1 gives 2 when the cache holds 1, then 3.
      case Outcome::Finished: cached_ = ended->value(); return FoundValue(value, cached_);
      // The reader gets an empty value, but the cache keeps the last good one for the next run.
      case Outcome::Failed:
      case Outcome::Cancelled: return FoundValue(value, std::monostate());
      case Outcome::FailedWithValue:
        if (value) *value = ended->value();
        return EsGetResult::Exception;
      case Outcome::NoMemory: return EsGetResult::NoMemory;
    }
    return EsGetResult::NoMemory;
  }
  if (!getter_) return FoundValue(value, cached_);
  // A null value asks only whether the name exists, which needs no run of the getter.
  if (!value) return EsGetResult::Found;
  if (getter_running_) {
    EsExportedValue thrown;
    CallThrowInternalException(InternalExceptionIndex::ResourceBusy, thrown);
    *value = thrown;
    return EsGetResult::Exception;
  }
  DomRuntime* runtime = GetDomRuntime();
  DomMagicCallResult* ended =
      runtime ? DomMagicCallResult::Make(*runtime, *this, DomMagicCallResult::Mode::Getter) : nullptr;
  if (!ended) return EsGetResult::NoMemory;
  const EsExportedValue argument = cached_;
  const Status status = StartRun(*this, *getter_, GetEngineObject(), {&argument, 1}, *ended, &access.caller);
  if (status == STATUS_NO_MEMORY) return EsGetResult::NoMemory;
  if (!IsOk(status)) return FoundValue(value, cached_);
  getter_running_ = true;
  *value = ended->GetEngineObject();
  return EsGetResult::Suspend;
}

EsPutResult DomMagicVariable::Put(EsExportedValue& value, const EsHostAccess& access) {
  // Handled before the cache is assigned, so the second pass neither stores the value again nor
  // starts the setter again.
  if (access.restart) {
    const DomMagicCallResult* ended = EndedRun(access.restart);
    if (!ended) return EsPutResult::NoMemory;
    switch (ended->outcome()) {
      case Outcome::Finished:
      case Outcome::Failed:
      case Outcome::Cancelled: return EsPutResult::Done;
      case Outcome::FailedWithValue: value = ended->value(); return EsPutResult::Exception;
      case Outcome::NoMemory: return EsPutResult::NoMemory;
    }
    return EsPutResult::NoMemory;
  }
  if (setter_running_) {
    CallThrowInternalException(InternalExceptionIndex::ResourceBusy, value);
    return EsPutResult::Exception;
  }
  // Stored before the setter runs and not taken back. If script assigns 5 and the setter throws,
  // the script gets the exception and the cache still holds 5.
  cached_ = value;
  if (!setter_) return EsPutResult::Done;
  DomRuntime* runtime = GetDomRuntime();
  DomMagicCallResult* ended =
      runtime ? DomMagicCallResult::Make(*runtime, *this, DomMagicCallResult::Mode::Setter) : nullptr;
  if (!ended) return EsPutResult::NoMemory;
  // A copy, because value is overwritten below with the result object.
  const EsExportedValue argument = value;
  const Status status = StartRun(*this, *setter_, GetEngineObject(), {&argument, 1}, *ended, &access.caller);
  if (status == STATUS_NO_MEMORY) return EsPutResult::NoMemory;
  if (!IsOk(status)) return EsPutResult::Done;
  setter_running_ = true;
  value = ended->GetEngineObject();
  return EsPutResult::Suspend;
}

void DomMagicVariable::GCTrace(EsHeap& heap) {
  if (getter_) heap.Mark(getter_);
  if (setter_) heap.Mark(setter_);
  if (EsObject* object = AsObject(cached_)) heap.Mark(object);
}

// The window's lists.

// A global read keeps the window's answer for the document only while no name of the user's scripts stands in its
// place.
void DomMagicNames::AddFunction(DomMagicFunction& function) {
  EsHostObject::AnswersChanged();
  // A later definition replaces an earlier one, so a name occurs at most once. Only the pointer is
  // dropped here; the old object is left to the collector.
  std::erase_if(functions_, [&](const DomMagicFunction* other) { return other->name() == function.name(); });
  functions_.insert(functions_.begin(), &function);
}

void DomMagicNames::AddVariable(DomMagicVariable& variable) {
  EsHostObject::AnswersChanged();
  std::erase_if(variables_, [&](const DomMagicVariable* other) { return other->name() == variable.name(); });
  variables_.insert(variables_.begin(), &variable);
}

DomMagicFunction* DomMagicNames::FindFunction(WideView name) const {
  const auto found = std::ranges::find_if(functions_, [&](const DomMagicFunction* f) { return f->name() == name; });
  return found == functions_.end() ? nullptr : *found;
}

// An unknown name changes nothing. The function object is not deleted, only no longer marked from
// this list.
void DomMagicNames::ForgetFunction(WideView name) {
  std::erase_if(functions_, [&](const DomMagicFunction* function) { return function->name() == name; });
}

DomMagicVariable* DomMagicNames::FindVariable(WideView name) const {
  const auto found = std::ranges::find_if(variables_, [&](const DomMagicVariable* v) { return v->name() == name; });
  return found == variables_.end() ? nullptr : *found;
}

// The lists hold plain pointers, so this marking keeps registered objects alive when no script
// refers to them. Without it in a trace, the Find methods could return a pointer to a collected
// object.
void DomMagicNames::GCTrace(EsHeap& heap) const {
  for (const DomMagicFunction* function : functions_)
    if (EsObject* object = function->GetEngineObject()) heap.Mark(object);
  for (const DomMagicVariable* variable : variables_)
    if (EsObject* object = variable->GetEngineObject()) heap.Mark(object);
}

}  // namespace torvi
