/*
 * Lets scripts and NPAPI plug-ins use each other's objects. In one direction an NPObject becomes a
 * script object, and reads, writes and calls on it go to the function table of its NPClass; in the
 * other, a script object is handed to a plug-in as a counted NPObject. The shared NpRuntime keeps
 * the tables that tie both sides together, and the variant functions turn values from one form
 * into the other. ScriptBridge runs scripts for a plug-in: it starts a script thread and passes
 * messages until that thread reports. The flag answering_script joins the two halves, as bridge
 * operations are refused while it is set.
 */
#include "plugins/npapi/np_runtime.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/threads/es_async_interface.h"
#include "dom/threads/script_scheduler.h"
#include "foundation/core/message_loop.h"
#include "plugins/npapi/plugin_instance.h"
#include "plugins/npapi/plugin_memory.h"
#include "plugins/scripting/deferred_access.h"
#include "script/es_context.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

// Holds the one runtime. It is empty before Create and again after Destroy, so code that can run
// late, such as Detach and ReleaseVariant, asks TryGet and copes with null.
std::unique_ptr<NpRuntime>& Shared() {
  static std::unique_ptr<NpRuntime> runtime;
  return runtime;
}

/// The class of the objects that the browser makes for script objects: the plug-in reaches them only through the
/// browser's functions.
NPClass kScriptObjectClass{};

/// Scripts may not run while a host object is answering a script; a plug-in that a script is calling cannot run
/// scripts in turn.
bool answering_script = false;

// Scopes may nest, so each puts back what it found instead of clearing the flag. The outer one
// saves false and the inner one saves true; when the inner one ends the flag is still true, and
// only the end of the outer one makes it false.
class AnsweringScript {
 public:
  AnsweringScript() : outer_(std::exchange(answering_script, true)) {}
  ~AnsweringScript() { answering_script = outer_; }

 private:
  bool outer_;
};

}  // namespace

/// One method of a plug-in's object, as a function that scripts call.
class NpMethodObject final : public DomObject {
 public:
  NpMethodObject(NpPluginObject& owner, NpIdentifier& method) : owner_(owner), method_(method) {}

  // A script may keep this function after the plug-in's instance has gone. The owner is then
  // detached, and a fresh call ends as an error in InvokeNow without reaching the plug-in.
  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override {
    return owner_.Invoke(&method_, call, result);
  }
  // Marks the owner in turn, since a script may hold the function alone, as after "var f =
  // plugin.play". Without this the owner could be collected and owner_ would dangle at the next
  // call.
  void GCTrace(EsHeap& heap) override {
    if (EsObject* owner = owner_.GetEngineObject()) heap.Mark(owner);
  }

 private:
  NpPluginObject& owner_;
  NpIdentifier& method_;
};

// Identifiers and objects.

void NpRuntime::Create() {
  if (!Shared()) Shared() = std::make_unique<NpRuntime>();
}

void NpRuntime::Destroy() { Shared().reset(); }

NpRuntime* NpRuntime::TryGet() { return Shared().get(); }

// The same name yields the same pointer each time, so identifiers can be compared by address. The
// map holds them through unique_ptr, which keeps that address fixed while the map grows. The -1
// merely fills the integer field of an identifier that is a string.
NpIdentifier* NpRuntime::GetStringIdentifier(std::string_view utf8_name) {
  const WideString name = FromUtf8(utf8_name);
  std::unique_ptr<NpIdentifier>& held = string_identifiers_[name];
  if (!held) held = std::make_unique<NpIdentifier>(NpIdentifier{name, NarrowString(utf8_name), true, -1});
  return held.get();
}

// Integers have a map of their own: the number 5 and the string "5" give two different
// identifiers. The decimal text is stored along with the number.
NpIdentifier* NpRuntime::GetIntIdentifier(int32_t value) {
  std::unique_ptr<NpIdentifier>& held = int_identifiers_[value];
  if (!held) {
    const NarrowString text = std::to_string(value);
    held = std::make_unique<NpIdentifier>(NpIdentifier{FromUtf8(text), text, false, value});
  }
  return held.get();
}

// The class may bring its own allocator, for objects larger than a bare NPObject. Class and count
// are written after it returns, whatever it put there, and the single reference belongs to the
// caller. The entry in plugin_objects_ ties the object to its instance until it is released or the
// instance goes.
NPObject* NpRuntime::CreateObject(NPP npp, NPClass& object_class) {
  NPObject* object = object_class.allocate ? object_class.allocate(npp, &object_class)
                                           : static_cast<NPObject*>(PluginMemAlloc(sizeof(NPObject)));
  if (!object) return nullptr;
  object->_class = &object_class;
  object->referenceCount = 1;
  plugin_objects_[object] = npp;
  return object;
}

NPP NpRuntime::InstanceOf(const NPObject* object) const {
  const auto found = plugin_objects_.find(object);
  return found == plugin_objects_.end() ? nullptr : found->second;
}

// Gives back one reference. A count of 2 falls to 1 and nothing else happens; a count of 1 falls
// to 0 and the object is taken apart. Null, or a count that is already 0, is ignored, so the count
// cannot wrap round.
void NpRuntime::ReleaseObject(NPObject* object) {
  if (!object || object->referenceCount == 0 || --object->referenceCount > 0) return;
  exceptions_.erase(object);
  if (const auto browser = browser_objects_.find(object); browser != browser_objects_.end()) {
    // The key is built from the record in browser_objects_, so this entry must go before that
    // record is erased. The script object loses its protection here and may be collected once
    // nothing else holds it.
    by_script_object_.erase({browser->second.runtime, browser->second.script_object});
    EsHeap::Get().Unprotect(*browser->second.script_object);
    browser_objects_.erase(browser);
    PluginMemFree(object);
    return;
  }
  // An object that is in neither table was dropped by ReleaseObjectsOfInstance. Its class may lie
  // in a library that is no longer loaded, so deallocate is not called for it.
  if (plugin_objects_.erase(object) == 0) return;
  if (object->_class && object->_class->deallocate)
    object->_class->deallocate(object);
  else
    PluginMemFree(object);
}

// Cuts the objects of an ending instance off from scripts. It has to run while the plug-in's code
// can still be called, because detaching may drop the last reference and so call deallocate.
void NpRuntime::ReleaseObjectsOfInstance(NPP npp) {
  // Detach erases the wrapper's entry from wrappers_, which would upset a loop over that same map;
  // so the wrappers are gathered first and detached afterwards.
  std::vector<NpPluginObject*> detached;
  for (const auto& [key, wrapper] : wrappers_)
    if (InstanceOf(key.second) == npp) detached.push_back(wrapper);
  for (NpPluginObject* wrapper : detached) wrapper->Detach();
  // What the plug-in still holds goes with its library; nothing may call into it later.
  std::erase_if(plugin_objects_, [&](const auto& entry) { return entry.second == npp; });
}

// A script object has one NPObject for each runtime, and every successful call adds a reference
// that the caller must release. Wrapped twice, it gives the same pointer with a count of 2. The
// script object stays protected from collection until the count reaches 0, as the plug-in's
// pointer is not visible to the collector.
NPObject* NpRuntime::WrapScriptObject(EsObject& script_object, DomRuntime& runtime) {
  if (const auto known = by_script_object_.find({&runtime, &script_object}); known != by_script_object_.end()) {
    ++known->second->referenceCount;
    return known->second;
  }
  auto* object = static_cast<NPObject*>(PluginMemAlloc(sizeof(NPObject)));
  if (!object) return nullptr;
  object->_class = &kScriptObjectClass;
  object->referenceCount = 1;
  EsHeap::Get().Protect(script_object);
  browser_objects_[object] = {&script_object, &runtime};
  by_script_object_[{&runtime, &script_object}] = object;
  return object;
}

EsObject* NpRuntime::ScriptObjectOf(const NPObject* object) const {
  const auto found = browser_objects_.find(object);
  return found == browser_objects_.end() ? nullptr : found->second.script_object;
}

// The table does not own the wrappers: each takes itself out in Detach, which its destructor also
// calls. The runtime is part of the key, so an object seen from two runtimes has two wrappers.
void NpRuntime::AddWrapper(DomRuntime& runtime, NPObject& object, NpPluginObject& wrapper) {
  wrappers_[{&runtime, &object}] = &wrapper;
}

void NpRuntime::RemoveWrapper(const DomRuntime& runtime, NPObject* object) { wrappers_.erase({&runtime, object}); }

NpPluginObject* NpRuntime::FindWrapper(const DomRuntime& runtime, NPObject* object) const {
  const auto found = wrappers_.find({&runtime, object});
  return found == wrappers_.end() ? nullptr : found->second;
}

// Taking the text also removes it, so an exception is reported once and does not turn up again at
// a later access to the same object.
std::optional<WideString> NpRuntime::TakeException(NPObject* object) {
  const auto found = exceptions_.find(object);
  if (found == exceptions_.end()) return std::nullopt;
  WideString text = std::move(found->second);
  exceptions_.erase(found);
  return text;
}

// Values.

bool NpRuntime::MakeString(std::string_view utf8, NPVariant& to) {
  // The characters come from the plug-in allocator because ReleaseVariant gives them back with
  // PluginMemFree. No terminating zero is added; the length counts UTF-8 bytes, so "né" has a
  // length of 3.
  auto* characters = static_cast<char*>(PluginMemAlloc(utf8.size()));
  if (!characters) return false;
  std::memcpy(characters, utf8.data(), utf8.size());
  to.type = NPVariantType_String;
  to.value.stringValue = {characters, static_cast<uint32_t>(utf8.size())};
  return true;
}

// Leaves the variant as it was: the caller still has to release it, and may do so straight after,
// because texts are copied and a wrapper holds a reference of its own.
Status NpRuntime::VariantToScript(const NPVariant& from, DomRuntime& runtime, EsExportedValue& to) {
  switch (from.type) {
    case NPVariantType_Null: to = nullptr; return STATUS_OK;
    case NPVariantType_Bool: to = from.value.boolValue; return STATUS_OK;
    case NPVariantType_Int32: to = static_cast<double>(from.value.intValue); return STATUS_OK;
    case NPVariantType_Double: to = from.value.doubleValue; return STATUS_OK;
    case NPVariantType_String:
      // A null pointer gives an empty text whatever length stands beside it.
      to = FromUtf8({from.value.stringValue.UTF8Characters ? from.value.stringValue.UTF8Characters : "",
                     from.value.stringValue.UTF8Characters ? from.value.stringValue.UTF8Length : 0});
      return STATUS_OK;
    case NPVariantType_Object: {
      NPObject* object = from.value.objectValue;
      if (!object) {
        to = nullptr;
        return STATUS_OK;
      }
      // An object that stands for a script object turns back into that very object. A value that
      // goes to the plug-in and returns is therefore identical for the script, not a wrapper round
      // a wrapper.
      if (EsObject* script_object = ScriptObjectOf(object)) {
        to = script_object;
        return STATUS_OK;
      }
      if (!IsPluginObject(object)) return STATUS_ERROR;
      NpPluginObject* wrapper = NpPluginObject::Wrap(runtime, *object);
      if (!wrapper) return STATUS_NO_MEMORY;
      to = wrapper->GetEngineObject();
      return STATUS_OK;
    }
    default: to = std::monostate(); return STATUS_OK;
  }
}

// Fills in a variant that the caller must pass to ReleaseVariant. It is set to void before
// anything can fail, so after a false return it holds nothing to release.
bool NpRuntime::ScriptToVariant(const EsExportedValue& from, DomRuntime& runtime, NPVariant& to) {
  to = NPVariant{};
  to.type = NPVariantType_Void;
  if (std::holds_alternative<std::nullptr_t>(from)) {
    to.type = NPVariantType_Null;
  } else if (const bool* boolean = std::get_if<bool>(&from)) {
    to.type = NPVariantType_Bool;
    to.value.boolValue = *boolean;
  } else if (const double* number = std::get_if<double>(&from)) {
    // Numbers reach plug-ins as doubles, whatever their value.
    to.type = NPVariantType_Double;
    to.value.doubleValue = *number;
  } else if (const WideString* text = std::get_if<WideString>(&from)) {
    return MakeString(ToUtf8(*text), to);
  } else if (EsObject* const* object = std::get_if<EsObject*>(&from); object && *object) {
    auto* plugin_object = dynamic_cast<NpPluginObject*>(DomObject::FromEngineObject(*object));
    // The two sources differ in counting: WrapScriptObject has already added the caller's
    // reference, while the object of an existing wrapper has not been counted again. Hence only
    // the latter is retained below; otherwise the later release would take away a reference that
    // belongs to someone else.
    NPObject* wrapped = plugin_object ? plugin_object->Object() : WrapScriptObject(**object, runtime);
    if (!wrapped) return false;
    if (plugin_object) RetainObject(*wrapped);
    to.type = NPVariantType_Object;
    to.value.objectValue = wrapped;
  } else if (object) {
    to.type = NPVariantType_Null;
  }
  return true;
}

// Ends as void, so releasing the same variant a second time does nothing.
void NpRuntime::ReleaseVariant(NPVariant& value) {
  if (value.type == NPVariantType_String) PluginMemFree(const_cast<char*>(value.value.stringValue.UTF8Characters));
  if (value.type == NPVariantType_Object)
    if (NpRuntime* runtime = TryGet()) runtime->ReleaseObject(value.value.objectValue);
  value = NPVariant{};
  value.type = NPVariantType_Void;
}

// The script class.

NpPluginObject::NpPluginObject(NPObject& object, DomRuntime& runtime) : object_(&object), runtime_(&runtime) {
  // This reference is the wrapper's own and keeps the object while a script can reach it. Detach
  // gives it back.
  NpRuntime::TryGet()->RetainObject(object);
}

NpPluginObject::~NpPluginObject() { Detach(); }

// Clearing object_ first makes a second call harmless, as when the destructor runs after the
// instance has already detached the wrapper. The table entry goes before the reference, since the
// release may free the object. From then on reads find nothing, writes are not handled and calls
// fail.
void NpPluginObject::Detach() {
  NPObject* object = std::exchange(object_, nullptr);
  if (!object) return;
  if (NpRuntime* runtime = NpRuntime::TryGet()) {
    runtime->RemoveWrapper(*runtime_, object);
    runtime->ReleaseObject(object);
  }
}

// An object that is already wrapped in this runtime keeps its wrapper, so scripts that fetch it
// twice compare equal objects. The new wrapper enters the table only once Bind has succeeded.
NpPluginObject* NpPluginObject::Wrap(DomRuntime& runtime, NPObject& object) {
  NpRuntime* np_runtime = NpRuntime::TryGet();
  if (!np_runtime) return nullptr;
  if (NpPluginObject* known = np_runtime->FindWrapper(runtime, &object)) return known;
  NpPluginObject* made = Bind(std::unique_ptr<NpPluginObject>(new NpPluginObject(object, runtime)), runtime,
                              runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object), kClassName);
  if (made) np_runtime->AddWrapper(runtime, object, *made);
  return made;
}

// A read passes through here twice when it has to wait. The first pass starts a DeferredAccess and
// suspends the calling thread; the second finds that access in access.restart and hands out its
// answer. With no thread that can wait, the plug-in is asked directly.
EsGetResult NpPluginObject::Get(NpIdentifier* identifier, EsExportedValue* value, const EsHostAccess& access) {
  if (DeferredAccess* made = DeferredAccess::Of(access.restart)) {
    if (value) *value = std::move(made->value());
    return static_cast<EsGetResult>(made->result(static_cast<int>(EsGetResult::NoMemory)));
  }
  // Whether the property exists is asked at once.
  EsThread* thread = value ? DeferredAccess::WaitingThreadOf(&access.caller) : nullptr;
  if (!thread || !object_ || !identifier) return ReadNow(identifier, value, true);
  // A name that the object has neither as a method nor as a property is not found at once, as an existence test
  // answers: an OBJECT or EMBED then answers with the element's own properties, which a waited read would hide.
  if (ReadNow(identifier, nullptr, true) == EsGetResult::NotFound) return EsGetResult::NotFound;
  const auto read = [this, identifier](std::span<const EsExportedValue>, EsExportedValue& answer) {
    return static_cast<int>(ReadNow(identifier, &answer, false));
  };
  // The waited read passes false for from_script, so answering_script is not raised and the
  // plug-in may run scripts while it works out its answer. A direct read cannot allow that.
  DeferredAccess* made = DeferredAccess::Start(*this, {}, read, *thread);
  if (!made) return EsGetResult::NoMemory;
  *value = made->GetEngineObject();
  return EsGetResult::Suspend;
}

// Follows the same two passes as Get. Only an exception replaces the caller's value on the second
// pass.
EsPutResult NpPluginObject::Put(NpIdentifier* identifier, EsExportedValue& value, const EsHostAccess& access) {
  if (DeferredAccess* made = DeferredAccess::Of(access.restart)) {
    const auto result = static_cast<EsPutResult>(made->result(static_cast<int>(EsPutResult::NoMemory)));
    if (result == EsPutResult::Exception) value = std::move(made->value());
    return result;
  }
  EsThread* thread = DeferredAccess::WaitingThreadOf(&access.caller);
  if (!thread || !object_ || !identifier || !object_->_class->setProperty) return WriteNow(identifier, value, true);
  {
    // What the object does not have becomes an ordinary property of the script object.
    const AnsweringScript answering;
    if (object_->_class->hasProperty && !object_->_class->hasProperty(object_, identifier))
      return EsPutResult::NotHandled;
  }
  // WriteNow takes its value by a reference that it may change, and the kept arguments are
  // constant; so the value is copied into the answer and written from there.
  const auto write = [this, identifier](std::span<const EsExportedValue> kept, EsExportedValue& answer) {
    answer = kept.front();
    return static_cast<int>(WriteNow(identifier, answer, false));
  };
  DeferredAccess* made = DeferredAccess::Start(*this, {value}, write, *thread);
  if (!made) return EsPutResult::NoMemory;
  value = made->GetEngineObject();
  return EsPutResult::Suspend;
}

// A null method means that the object itself is called as a function. Waiting works as in Get,
// except that the engine is told Restart instead of Suspend.
EsCallResult NpPluginObject::Invoke(NpIdentifier* method, const EsHostCall& call, EsExportedValue& result) {
  if (DeferredAccess* made = DeferredAccess::Of(call.restart)) {
    result = std::move(made->value());
    return static_cast<EsCallResult>(made->result(static_cast<int>(EsCallResult::NoMemory)));
  }
  EsThread* thread = DeferredAccess::WaitingThreadOf(call.caller);
  if (!thread || !object_) return InvokeNow(method, call.arguments, result, true);
  const auto invoke = [this, method](std::span<const EsExportedValue> arguments, EsExportedValue& answer) {
    return static_cast<int>(InvokeNow(method, arguments, answer, false));
  };
  // The arguments are copied, as the span in the call need not outlive it while the invocation
  // runs later.
  DeferredAccess* made = DeferredAccess::Start(
      *this, std::vector<EsExportedValue>(call.arguments.begin(), call.arguments.end()), invoke, *thread);
  if (!made) return EsCallResult::NoMemory;
  result = made->GetEngineObject();
  return EsCallResult::Restart;
}

// Asks the plug-in without waiting. A null value only tests for existence. With from_script set,
// the flag stays raised through every call into the plug-in here, so none of them can start a
// script.
EsGetResult NpPluginObject::ReadNow(NpIdentifier* identifier, EsExportedValue* value, bool from_script) {
  NpRuntime* np_runtime = NpRuntime::TryGet();
  if (!object_ || !np_runtime || !identifier) return EsGetResult::NotFound;
  NPClass& object_class = *object_->_class;
  const std::optional<AnsweringScript> answering =
      from_script ? std::optional<AnsweringScript>(std::in_place) : std::nullopt;
  const bool is_method = object_class.hasMethod && object_class.hasMethod(object_, identifier);
  if (!value) {
    const bool is_property = object_class.hasProperty && object_class.hasProperty(object_, identifier);
    return is_method || is_property ? EsGetResult::Found : EsGetResult::NotFound;
  }
  if (is_method) {
    // A name that is both method and property reads as the method. The function object is kept per
    // identifier, so "o.play === o.play" holds and no new one is made at each read.
    NpMethodObject*& method = methods_[identifier];
    if (!method) method = BindFunction(std::make_unique<NpMethodObject>(*this, *identifier), *GetDomRuntime());
    if (!method) {
      // The lookup above has put a null entry into the map. It must not stay, because GCTrace
      // follows every pointer there without a test.
      methods_.erase(identifier);
      return EsGetResult::NoMemory;
    }
    *value = method->GetEngineObject();
    return EsGetResult::Found;
  }
  NPVariant answer{};
  answer.type = NPVariantType_Void;
  if (!object_class.getProperty || !object_class.getProperty(object_, identifier, &answer))
    return EsGetResult::NotFound;
  // Converted before the release, which may free the text or object that the answer refers to. An
  // exception set during the read then overrides the converted value.
  const Status converted = np_runtime->VariantToScript(answer, *GetDomRuntime(), *value);
  NpRuntime::ReleaseVariant(answer);
  if (std::optional<WideString> exception = np_runtime->TakeException(object_)) {
    *value = std::move(*exception);
    return EsGetResult::Exception;
  }
  return converted == STATUS_NO_MEMORY ? EsGetResult::NoMemory
         : IsOk(converted)             ? EsGetResult::Found
                                       : EsGetResult::NotFound;
}

// NotHandled leaves the write to the engine, whether the plug-in lacks the property, has no setter
// or refuses the value.
EsPutResult NpPluginObject::WriteNow(NpIdentifier* identifier, EsExportedValue& value, bool from_script) {
  NpRuntime* np_runtime = NpRuntime::TryGet();
  if (!object_ || !np_runtime || !identifier || !object_->_class->setProperty) return EsPutResult::NotHandled;
  const std::optional<AnsweringScript> answering =
      from_script ? std::optional<AnsweringScript>(std::in_place) : std::nullopt;
  if (object_->_class->hasProperty && !object_->_class->hasProperty(object_, identifier))
    return EsPutResult::NotHandled;
  NPVariant converted;
  if (!np_runtime->ScriptToVariant(value, *GetDomRuntime(), converted)) return EsPutResult::NoMemory;
  const bool done = object_->_class->setProperty(object_, identifier, &converted);
  // The variant is released even after a successful write: a plug-in that wants to keep the text
  // or object must have made its own copy or reference.
  NpRuntime::ReleaseVariant(converted);
  return done ? EsPutResult::Done : EsPutResult::NotHandled;
}

EsGetResult NpPluginObject::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  NpRuntime* np_runtime = NpRuntime::TryGet();
  return np_runtime ? Get(np_runtime->GetStringIdentifier(ToUtf8(name)), value, access) : EsGetResult::NotFound;
}

EsPutResult NpPluginObject::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  NpRuntime* np_runtime = NpRuntime::TryGet();
  return np_runtime ? Put(np_runtime->GetStringIdentifier(ToUtf8(name)), value, access) : EsPutResult::NotHandled;
}

// Integer identifiers are signed 32-bit numbers. Index 2147483647 is still asked for, while
// 2147483648 would turn negative in the cast and is reported as not found.
EsGetResult NpPluginObject::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) {
  NpRuntime* np_runtime = NpRuntime::TryGet();
  if (!np_runtime || index > INT32_MAX) return EsGetResult::NotFound;
  return Get(np_runtime->GetIntIdentifier(static_cast<int32_t>(index)), value, access);
}

EsPutResult NpPluginObject::PutIndex(uint32_t index, EsExportedValue& value, const EsHostAccess& access) {
  NpRuntime* np_runtime = NpRuntime::TryGet();
  if (!np_runtime || index > INT32_MAX) return EsPutResult::NotHandled;
  return Put(np_runtime->GetIntIdentifier(static_cast<int32_t>(index)), value, access);
}

EsCallResult NpPluginObject::Call(const EsHostCall& call, EsExportedValue& result) {
  return Invoke(nullptr, call, result);
}

// Calls the plug-in without waiting. The result starts as undefined and stays so when the call
// fails with Error or NoMemory before an answer is converted.
EsCallResult NpPluginObject::InvokeNow(NpIdentifier* method, std::span<const EsExportedValue> arguments,
                                       EsExportedValue& result, bool from_script) {
  result = std::monostate();
  NpRuntime* np_runtime = NpRuntime::TryGet();
  if (!object_ || !np_runtime) return EsCallResult::Error;
  NPClass& object_class = *object_->_class;
  if (method ? !object_class.invoke : !object_class.invokeDefault) return EsCallResult::Error;
  std::vector<NPVariant> converted(arguments.size());
  // Once one argument fails, the rest are not converted: if the second of three runs out of
  // memory, the third is left alone and the plug-in is not called.
  bool all_converted = true;
  for (size_t i = 0; i < arguments.size(); ++i)
    all_converted = all_converted && np_runtime->ScriptToVariant(arguments[i], *GetDomRuntime(), converted[i]);
  NPVariant answer{};
  answer.type = NPVariantType_Void;
  bool done = false;
  if (all_converted) {
    const std::optional<AnsweringScript> answering =
        from_script ? std::optional<AnsweringScript>(std::in_place) : std::nullopt;
    const auto count = static_cast<uint32_t>(converted.size());
    done = method ? object_class.invoke(object_, method, converted.data(), count, &answer)
                  : object_class.invokeDefault(object_, converted.data(), count, &answer);
  }
  // Runs on every path, ahead of the returns below, so arguments converted before a failure are
  // given back too.
  for (NPVariant& argument : converted) NpRuntime::ReleaseVariant(argument);
  if (!all_converted) return EsCallResult::NoMemory;
  // Looked at before the call's own success: a plug-in that sets an exception and returns false
  // gives the script that exception, not a bare error.
  if (std::optional<WideString> exception = np_runtime->TakeException(object_)) {
    NpRuntime::ReleaseVariant(answer);
    result = std::move(*exception);
    return EsCallResult::Exception;
  }
  if (!done) return EsCallResult::Error;
  const Status status = np_runtime->VariantToScript(answer, *GetDomRuntime(), result);
  NpRuntime::ReleaseVariant(answer);
  // Only lack of memory is passed on. An answer that cannot be converted for another reason leaves
  // the result undefined, and the call still counts as done.
  return RanOutOfMemory(status) ? EsCallResult::NoMemory : EsCallResult::Value;
}

// methods_ holds plain pointers, so marking is what keeps the cached functions from being
// collected while this object lives.
void NpPluginObject::GCTrace(EsHeap& heap) {
  for (const auto& [identifier, method] : methods_)
    if (EsObject* object = method->GetEngineObject()) heap.Mark(object);
}

// Instances that are stopping or failed to start are passed over, so a later instance of the same
// element can still answer. The first usable one decides: if it has no scriptable object, the
// search ends with null.
EsObject* NpapiScriptObjectFor(const HtmlElement& element, DomRuntime& runtime) {
  PluginManager* manager = PluginManager::TryGet();
  if (!manager) return nullptr;
  for (const auto& instance : manager->Instances()) {
    if (instance->Element() != &element || instance->IsStopping() || instance->HasFailedStart()) continue;
    NPObject* object = instance->GetScriptableObject();
    if (!object || !NpRuntime::TryGet()->IsPluginObject(object)) return nullptr;
    NpPluginObject* wrapper = NpPluginObject::Wrap(runtime, *object);
    return wrapper ? wrapper->GetEngineObject() : nullptr;
  }
  return nullptr;
}

// Script operations for plug-ins.

namespace {

/// Where the thread that a bridge operation started reports its end. When the wait is given up first, the record
/// stays for the thread and goes with its report.
class ScriptBridgeCompletion final : public EsAsyncResultCallback {
 public:
  // Either side may finish first. If the caller still waits, the value is stored and the caller
  // deletes the record; if it has given up, nobody else will, so the record deletes itself and
  // must not be touched afterwards.
  Status HandleResult(Source, Outcome outcome, const EsExportedValue& value) override {
    if (abandoned) {
      delete this;
      return STATUS_OK;
    }
    done = true;
    outcome_ = outcome;
    value_ = value;
    // Other messages may run before the waiting caller takes the value.
    if (EsObject* const* object = std::get_if<EsObject*>(&value_); object && *object) EsHeap::Get().Protect(**object);
    return STATUS_OK;
  }
  ~ScriptBridgeCompletion() {
    if (EsObject* const* object = std::get_if<EsObject*>(&value_); object && *object) EsHeap::Get().Unprotect(**object);
  }

  // The result is written only for a thread that finished; a cancelled or failed one leaves the
  // caller's value untouched.
  Status Result(EsExportedValue& result) const {
    if (outcome_ == Outcome::NoMemory) return STATUS_NO_MEMORY;
    if (outcome_ != Outcome::Finished) return STATUS_ERROR;
    result = value_;
    return STATUS_OK;
  }

  bool done = false;
  bool abandoned = false;

 private:
  Outcome outcome_ = Outcome::Cancelled;
  EsExportedValue value_;
};

/// The threads that bridge operations wait for, innermost last: a nested operation runs in front of the one that
/// waits for it. A thread that ends is forgotten.
std::vector<Weak<EsThread>>& WaitedThreads() {
  static std::vector<Weak<EsThread>> threads;
  return threads;
}

// Scopes must end in the reverse order of their start, since the destructor removes the last
// entry. The place is kept as an index because a nested operation may make the vector grow and
// move its entries.
class ScriptNesting {
 public:
  explicit ScriptNesting(EsThread* thread) : index_(WaitedThreads().size()) { WaitedThreads().emplace_back(thread); }
  ~ScriptNesting() { WaitedThreads().pop_back(); }

  /// False once the waited thread is gone; a call of a method that was looked up first goes on in a second thread.
  bool Follow(const EsAsyncInterface& scripts) {
    Weak<EsThread>& waited = WaitedThreads()[index_];
    if (!waited) waited = scripts.GetLastStartedThread();
    return static_cast<bool>(waited);
  }

 private:
  size_t index_;
};

}  // namespace

// A running thread comes first. Otherwise the search goes from the innermost wait outwards and
// skips threads that have ended, so the new script runs ahead of the one that is being waited for.
EsThread* ScriptBridge::ThreadToInterrupt() const {
  ScriptScheduler& scheduler = environment_.GetScheduler();
  if (EsThread* current = scheduler.GetCurrentThread()) return current;
  for (auto waited = WaitedThreads().rbegin(); waited != WaitedThreads().rend(); ++waited)
    if (*waited) return waited->get();
  return nullptr;
}

// Makes an asynchronous script run look like a plain call. The wait ends when the thread reports,
// when a message pass fails, or when no thread is left to follow; only the first yields a result.
Status ScriptBridge::Start(const std::function<Status(EsAsyncInterface&, EsAsyncResultCallback*, EsThread*)>& start,
                           bool want_string, EsExportedValue& result) {
  if (answering_script) return STATUS_ERROR;
  EsAsyncInterface& scripts = environment_.GetAsyncInterface();
  auto* completion = new ScriptBridgeCompletion;
  scripts.SetWantExceptions();
  if (want_string) scripts.SetWantStringResult();
  const Status started = start(scripts, completion, ThreadToInterrupt());
  // No thread was started that could report, so the record is deleted here at once.
  if (IsError(started)) {
    delete completion;
    return started;
  }
  // Queued plug-in calls wait meanwhile; the page's other messages run.
  const bool outer = std::exchange(PluginManager::script_call_running, true);
  Status waited = STATUS_OK;
  {
    ScriptNesting nesting(scripts.GetLastStartedThread());
    // A thread that is deleted without an end, as its document goes, never reports.
    while (!completion->done && IsOk(waited) && nesting.Follow(scripts)) waited = RunNestedMessagePass();
  }
  PluginManager::script_call_running = outer;
  // The thread may still hold a pointer to the record, so it is marked and left for HandleResult
  // to delete.
  if (!completion->done) {
    completion->abandoned = true;
    return IsError(waited) ? waited : STATUS_ERROR;
  }
  const Status status = completion->Result(result);
  delete completion;
  return status;
}

Status ScriptBridge::Run(EsObject* this_object, EsObject& function, std::span<const EsExportedValue> arguments,
                         EsExportedValue& result) {
  return Start(
      [&](EsAsyncInterface& scripts, EsAsyncResultCallback* completion, EsThread* interrupted) {
        return scripts.CallFunction(function, this_object, arguments, completion, interrupted);
      },
      false, result);
}

// Compiles the body as a function and passes object, name and value as arguments. Names are never
// pasted into the source, so one with quotes or spaces needs no escaping. The flag is tested
// before compiling, though Start tests it again, so that a refused operation costs nothing.
Status ScriptBridge::RunHelper(WideView body, std::span<const WideView> parameters,
                               std::span<const EsExportedValue> arguments, EsExportedValue& result) {
  if (answering_script) return STATUS_ERROR;
  DomRuntime& runtime = environment_.GetRuntime();
  const WideView pieces[] = {body};
  EsObject* function = nullptr;
  RETURN_IF_ERROR(
      runtime.CompileFunction({.source_pieces = pieces, .options = {.is_function = true}}, parameters, {}, function));
  if (!function) return STATUS_ERROR;
  return Run(nullptr, *function, arguments, result);
}

Status ScriptBridge::Eval(WideView program, EsObject* this_object, bool want_string, EsExportedValue& result) {
  const WideView pieces[] = {program};
  return Start([&](EsAsyncInterface& scripts, EsAsyncResultCallback* completion,
                   EsThread* interrupted) { return scripts.Eval(pieces, {}, completion, interrupted, this_object); },
               want_string, result);
}

// A given function is called directly and the name is ignored. Without one, the name is looked up
// on this_object, which must then exist.
Status ScriptBridge::Call(EsObject* this_object, EsObject* function, WideView name,
                          std::span<const EsExportedValue> arguments, EsExportedValue& result) {
  if (function) return Run(this_object, *function, arguments, result);
  if (!this_object) return STATUS_ERROR;
  return Start(
      [&](EsAsyncInterface& scripts, EsAsyncResultCallback* completion, EsThread* interrupted) {
        return scripts.CallMethod(*this_object, name, arguments, completion, interrupted);
      },
      false, result);
}

// Reading through a script gives the language's full behaviour: getters run and prototypes are
// searched. For the name "length" the helper evaluates o["length"].
Status ScriptBridge::GetProperty(EsObject* object, WideView name, EsExportedValue& result) {
  const WideView parameters[] = {u"o", u"n"};
  const EsExportedValue arguments[] = {object, WideString(name)};
  return RunHelper(u"return o[n];", parameters, arguments, result);
}

Status ScriptBridge::SetProperty(EsObject* object, WideView name, const EsExportedValue& value) {
  const WideView parameters[] = {u"o", u"n", u"v"};
  const EsExportedValue arguments[] = {object, WideString(name), value};
  EsExportedValue ignored;
  return RunHelper(u"o[n] = v;", parameters, arguments, ignored);
}

// The script operator answers true for a property that never existed, so that counts as success. A
// property that refuses deletion gives false, which becomes an error here.
Status ScriptBridge::DeleteProperty(EsObject* object, WideView name) {
  const WideView parameters[] = {u"o", u"n"};
  const EsExportedValue arguments[] = {object, WideString(name)};
  EsExportedValue deleted;
  RETURN_IF_ERROR(RunHelper(u"return delete o[n];", parameters, arguments, deleted));
  const bool* answer = std::get_if<bool>(&deleted);
  return answer && *answer ? STATUS_OK : STATUS_ERROR;
}

// The "in" operator also finds inherited properties, and a property whose value is undefined still
// counts. The output is left unset when the script could not be run.
Status ScriptBridge::HasProperty(EsObject* object, WideView name, bool& has) {
  const WideView parameters[] = {u"o", u"n"};
  const EsExportedValue arguments[] = {object, WideString(name)};
  EsExportedValue answer;
  RETURN_IF_ERROR(RunHelper(u"return n in o;", parameters, arguments, answer));
  const bool* found = std::get_if<bool>(&answer);
  has = found && *found;
  return STATUS_OK;
}

Status ScriptBridge::IsFunction(EsObject* object, bool& is_function) {
  const WideView parameters[] = {u"f"};
  const EsExportedValue arguments[] = {object};
  EsExportedValue answer;
  RETURN_IF_ERROR(RunHelper(u"return typeof f == 'function';", parameters, arguments, answer));
  const bool* yes = std::get_if<bool>(&answer);
  is_function = yes && *yes;
  return STATUS_OK;
}

}  // namespace torvi
