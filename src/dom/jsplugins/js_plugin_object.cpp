#include "dom/jsplugins/js_plugin_object.h"

#include <charconv>
#include <cstring>

#include "document/html_element.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/dom_node.h"
#include "script/es_runtime.h"
#include "script/objects/es_object.h"

namespace torvi {
namespace {

/// Where an OBJECT element's node keeps its plug-in object.
constexpr DomPrivateSlot kPluginScriptableSlot = DomPrivateSlot::PluginScriptable;

JspValue Undefined() {
  JspValue value{};
  value.type = JSP_TYPE_UNDEFINED;
  return value;
}

std::string IndexName(uint32_t index) {
  char text[12];
  return {text, std::to_chars(text, text + sizeof text, index).ptr};
}

/// The record that a library may be handed for an object: its own objects only.
JspObject* RecordFor(EsObject* object, const JspCapabilities& library) {
  DomObject* host = object ? DomObject::FromEngineObject(object) : nullptr;
  if (!host) return nullptr;
  JsPluginObject* plugin = host->IsA(JsPluginObject::kKind) ? static_cast<JsPluginObject*>(host)
                                                            : HtmlObjectElementNode::GetPluginScriptable(*host);
  return plugin && &plugin->Library() == &library ? plugin->Record() : nullptr;
}

}  // namespace

JsPluginObject::JsPluginObject(const JspCapabilities& library, const JsPluginHooks& hooks,
                               std::shared_ptr<JspObject> record, std::string signature)
    : library_(library), hooks_(hooks), record_(std::move(record)), signature_(std::move(signature)) {
  record_->host = this;
}

JsPluginObject::~JsPluginObject() {
  if (hooks_.destroy) hooks_.destroy(record_.get());
  record_->host = nullptr;
}

JsPluginObject* JsPluginObject::FromRecord(const JspObject* record) {
  return record ? static_cast<JsPluginObject*>(record->host) : nullptr;
}

JsPluginObject* JsPluginObject::Make(DomRuntime& runtime, const JspCapabilities& library, const JsPluginHooks& hooks,
                                     bool as_function, std::string signature) {
  auto record = std::make_shared<JspObject>();
  auto object = std::make_unique<JsPluginObject>(library, hooks, std::move(record), std::move(signature));
  JsPluginObject* made = object.get();
  EsRuntime& engine = runtime.GetEngineRuntime();
  const Status status = TrapFrame::Run([&] {
    if (as_function)
      engine.CreateNativeFunction(std::move(object), runtime, made->signature_, kClassName);
    else
      engine.CreateHostObject(std::move(object), runtime, engine.GetPrototype(EsStandardClass::Object), kClassName);
  });
  if (IsError(status)) return nullptr;
  // The engine object owns it now; a failure to register leaves it to the collector.
  return IsOk(runtime.Register(*made)) ? made : nullptr;
}

EsGetResult JsPluginObject::GetName(WideView name, EsExportedValue* value, const EsHostAccess&) {
  if (!hooks_.get) return EsGetResult::NotFound;
  const NarrowString utf8 = ToUtf8(name);
  JspValue result = Undefined();
  const int answer = hooks_.get(record_.get(), utf8.c_str(), &result);
  if (answer == JSP_GET_NOTFOUND) return EsGetResult::NotFound;
  if (answer == JSP_GET_NOMEM) return EsGetResult::NoMemory;
  if (answer != JSP_GET_VALUE && answer != JSP_GET_VALUE_CACHE) return EsGetResult::SecurityError;
  EsExportedValue converted;
  if (IsError(JsPluginSetValue(result, converted))) return EsGetResult::NoMemory;
  if (answer == JSP_GET_VALUE_CACHE && GetEngineObject() && IsError(GetEngineObject()->PutName(name, converted)))
    return EsGetResult::NoMemory;
  if (value) *value = std::move(converted);
  return EsGetResult::Found;
}

EsPutResult JsPluginObject::PutName(WideView name, EsExportedValue& value, const EsHostAccess&) {
  if (!hooks_.put) return EsPutResult::NotHandled;
  std::deque<std::string> texts;
  const JspValue converted = JsPluginGetValue(value, library_, texts);
  const NarrowString utf8 = ToUtf8(name);
  switch (hooks_.put(record_.get(), utf8.c_str(), &converted)) {
    case JSP_PUT_OK: return EsPutResult::Done;
    case JSP_PUT_NOTFOUND: return EsPutResult::NotHandled;
    case JSP_PUT_NOMEM: return EsPutResult::NoMemory;
    default: return EsPutResult::SecurityError;
  }
}

EsGetResult JsPluginObject::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) {
  const std::string name = IndexName(index);
  return GetName(FromUtf8(name), value, access);
}

EsPutResult JsPluginObject::PutIndex(uint32_t index, EsExportedValue& value, const EsHostAccess& access) {
  const std::string name = IndexName(index);
  return PutName(FromUtf8(name), value, access);
}

EsCallResult JsPluginObject::Call(const EsHostCall& call, EsExportedValue& result) {
  return Invoke(hooks_.call ? hooks_.call : hooks_.construct, call, result);
}

EsCallResult JsPluginObject::Construct(const EsHostCall& call, EsExportedValue& result) {
  if (!hooks_.construct) return EsCallResult::NotConstructible;
  return Invoke(hooks_.construct, call, result);
}

EsCallResult JsPluginObject::Invoke(JspCallHook hook, const EsHostCall& call, EsExportedValue& result) {
  result = std::monostate();
  if (!hook) return EsCallResult::Value;
  std::deque<std::string> texts;
  std::vector<JspValue> arguments;
  arguments.reserve(call.arguments.size());
  for (const EsExportedValue& argument : call.arguments)
    arguments.push_back(JsPluginGetValue(argument, library_, texts));
  JspValue answer = Undefined();
  const int count = static_cast<int>(arguments.size());
  switch (hook(RecordFor(&call.this_object, library_), record_.get(), count, arguments.data(), &answer)) {
    case JSP_CALL_VALUE: return IsOk(JsPluginSetValue(answer, result)) ? EsCallResult::Value : EsCallResult::NoMemory;
    case JSP_CALL_NOMEM: return EsCallResult::NoMemory;
    default: return EsCallResult::Value;
  }
}

// OBJECT elements.

JsPluginElementObject::JsPluginElementObject(const JspCapabilities& library, std::shared_ptr<JspObject> record,
                                             HtmlElement& element)
    : JsPluginObject(library, {}, std::move(record)), element_(element) {}

EsObject* JsPluginElementObject::GetScriptObject() {
  DomEnvironment* environment = GetEnvironment();
  DomNode* node = nullptr;
  if (!environment || IsError(environment->GetNodeObject(element_, node)) || !node) return nullptr;
  return node->GetEngineObject();
}

void JsPluginElementObject::SetHooks(const JsPluginHooks& hooks, JspObjectHook inserted, JspObjectHook removed) {
  hooks_ = hooks;
  inserted_hook_ = inserted;
  removed_hook_ = removed;
}

void JsPluginElementObject::ElementInserted() {
  if (inserted_) return;
  inserted_ = true;
  if (inserted_hook_) inserted_hook_(record_.get());
}

void JsPluginElementObject::ElementRemoved() {
  if (!inserted_) return;
  inserted_ = false;
  if (removed_hook_) removed_hook_(record_.get());
}

void HtmlObjectElementNode::SetPluginScriptable(DomObject& node, JsPluginObject& object) {
  if (EsObject* engine_object = object.GetEngineObject()) node.PutPrivate(kPluginScriptableSlot, engine_object);
}

JsPluginObject* HtmlObjectElementNode::GetPluginScriptable(const DomObject& node) {
  const std::optional<EsExportedValue> kept = node.GetPrivate(kPluginScriptableSlot);
  EsObject* const* object = kept ? std::get_if<EsObject*>(&*kept) : nullptr;
  DomObject* host = object && *object ? DomObject::FromEngineObject(*object) : nullptr;
  return host && host->IsA(JsPluginObject::kKind) ? static_cast<JsPluginObject*>(host) : nullptr;
}

// Values.

Status JsPluginSetValue(const JspValue& from, EsExportedValue& to) {
  switch (from.type) {
    case JSP_TYPE_OBJECT: {
      JsPluginObject* object = JsPluginObject::FromRecord(from.u.object);
      EsObject* script_object = object ? object->GetScriptObject() : nullptr;
      to = script_object ? EsExportedValue(script_object) : EsExportedValue(nullptr);
      return STATUS_OK;
    }
    case JSP_TYPE_STRING: to = from.u.string ? FromUtf8(from.u.string) : WideString(); return STATUS_OK;
    case JSP_TYPE_NUMBER: to = from.u.number; return STATUS_OK;
    case JSP_TYPE_BOOLEAN: to = from.u.boolean != 0; return STATUS_OK;
    case JSP_TYPE_NULL: to = nullptr; return STATUS_OK;
    default: to = std::monostate(); return STATUS_OK;
  }
}

JspValue JsPluginGetValue(const EsExportedValue& from, const JspCapabilities& library, std::deque<std::string>& texts) {
  JspValue to = Undefined();
  if (std::holds_alternative<std::nullptr_t>(from)) {
    to.type = JSP_TYPE_NULL;
  } else if (const bool* boolean = std::get_if<bool>(&from)) {
    to.type = JSP_TYPE_BOOLEAN;
    to.u.boolean = *boolean;
  } else if (const double* number = std::get_if<double>(&from)) {
    to.type = JSP_TYPE_NUMBER;
    to.u.number = *number;
  } else if (const WideString* text = std::get_if<WideString>(&from)) {
    to.type = JSP_TYPE_STRING;
    to.u.string = texts.emplace_back(ToUtf8(*text)).c_str();
  } else if (EsObject* const* object = std::get_if<EsObject*>(&from)) {
    to.type = JSP_TYPE_OBJECT;
    to.u.object = RecordFor(*object, library);
  }
  return to;
}

}  // namespace torvi
