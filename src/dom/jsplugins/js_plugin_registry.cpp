#include "dom/jsplugins/js_plugin_registry.h"

#include <cstring>

#include "document/html_element.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/dom_node.h"

namespace torvi {
namespace {

/// The low byte of each character, as libraries are given names and values.
std::string EightBit(WideView text) {
  std::string bytes(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) bytes[i] = static_cast<char>(text[i] & 0xFF);
  return bytes;
}

bool ListHas(const char* const* list, std::string_view wanted) {
  for (; list && *list; ++list)
    if (wanted == *list) return true;
  return false;
}

/// The living object of a library that a callback names.
JsPluginObject* ReferenceObject(JspObject* reference) {
  JsPluginObject* object = JsPluginObject::FromRecord(reference);
  return object && object->GetDomRuntime() ? object : nullptr;
}

}  // namespace

JsPluginRegistry::~JsPluginRegistry() {
  for (const Entry& entry : entries_)
    if (entry.capabilities->global_destroyed) entry.capabilities->global_destroyed(entry.record.get());
}

Status JsPluginRegistry::Add(const JsPluginObject& global, const JspCapabilities& capabilities) {
  // The window keeps the object, and the registry its record, which the library may use until the document goes.
  entries_.push_back({global.SharedRecord(), &capabilities});
  if (capabilities.global_created) capabilities.global_created(global.Record());
  return STATUS_OK;
}

EsGetResult JsPluginRegistry::FindGlobalName(WideView name, EsExportedValue* value, bool& keep) const {
  keep = false;
  const std::string wanted = ToUtf8(name);
  for (const Entry& entry : entries_) {
    if (!ListHas(entry.capabilities->global_names, wanted)) continue;
    if (!value) return EsGetResult::Found;
    JspGetHook get = entry.capabilities->global_get;
    if (!get) return EsGetResult::NotFound;
    JspValue result{};
    result.type = JSP_TYPE_UNDEFINED;
    const int answer = get(entry.record.get(), wanted.c_str(), &result);
    if (answer == JSP_GET_NOTFOUND) return EsGetResult::NotFound;
    if (answer == JSP_GET_NOMEM) return EsGetResult::NoMemory;
    if (answer != JSP_GET_VALUE && answer != JSP_GET_VALUE_CACHE) return EsGetResult::SecurityError;
    if (IsError(JsPluginSetValue(result, *value))) return EsGetResult::NoMemory;
    keep = answer == JSP_GET_VALUE_CACHE;
    return EsGetResult::Found;
  }
  return EsGetResult::NotFound;
}

bool JsPluginRegistry::HandlesType(WideView mime_type) const {
  const std::string type = EightBit(mime_type);
  for (const Entry& entry : entries_)
    if (ListHas(entry.capabilities->object_types, type)) return true;
  return false;
}

Status JsPluginRegistry::MakeElementObject(WideView mime_type, HtmlElement& element, DomRuntime& runtime) {
  const std::string type = EightBit(mime_type);
  const Entry* owner = nullptr;
  for (const Entry& entry : entries_)
    if (!owner && ListHas(entry.capabilities->object_types, type)) owner = &entry;
  if (!owner || !owner->capabilities->handle_object) return STATUS_ERROR;
  const JspCapabilities& library = *owner->capabilities;

  auto made = std::make_unique<JsPluginElementObject>(library, std::make_shared<JspObject>(), element);
  JsPluginElementObject* object =
      DomObject::Bind(std::move(made), runtime, runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object),
                      JsPluginObject::kClassName);
  if (!object) return STATUS_NO_MEMORY;

  std::vector<std::string> texts;
  texts.reserve(element.attributes().size() * 2);
  std::vector<JspAttribute> attributes;
  for (const HtmlAttrEntry& attribute : element.attributes()) {
    if (attribute.Name().empty()) continue;
    const std::string& name = texts.emplace_back(EightBit(attribute.Name()));
    const std::string& text = texts.emplace_back(EightBit(element.AttrValueText(attribute)));
    attributes.push_back({name.c_str(), text.c_str()});
  }
  JsPluginHooks hooks;
  JspObjectHook inserted = nullptr;
  JspObjectHook removed = nullptr;
  const int answer =
      library.handle_object(owner->record.get(), object->Record(), static_cast<int>(attributes.size()),
                            attributes.data(), &hooks.get, &hooks.put, &hooks.destroy, &inserted, &removed);
  if (answer == JSP_OBJECT_NONE) return STATUS_OK;
  if (answer == JSP_OBJECT_NOMEM) return STATUS_NO_MEMORY;
  if (answer != JSP_OBJECT_MADE) return STATUS_ERROR;
  object->SetHooks(hooks, inserted, removed);
  DomEnvironment* environment = runtime.GetEnvironment();
  DomNode* node = nullptr;
  if (!environment) return STATUS_ERROR;
  RETURN_IF_ERROR(environment->GetNodeObject(element, node));
  if (!node) return STATUS_ERROR;
  HtmlObjectElementNode::SetPluginScriptable(*node, *object);
  return STATUS_OK;
}

// Callbacks for libraries.

int JsPluginCreateFunction(JspObject* reference, JspGetHook get, JspPutHook put, JspCallHook call,
                           JspCallHook construct, const char* signature, JspObjectHook destroy, JspObject** result) {
  JsPluginObject* owner = ReferenceObject(reference);
  if (!owner || !result) return JSP_CREATE_BAD_OBJECT;
  JsPluginObject* made = JsPluginObject::Make(*owner->GetDomRuntime(), owner->Library(),
                                              {get, put, call, construct, destroy}, true, signature ? signature : "");
  if (!made) return JSP_CREATE_NOMEM;
  *result = made->Record();
  return JSP_CREATE_OK;
}

int JsPluginCreateObject(JspObject* reference, JspGetHook get, JspPutHook put, JspObjectHook destroy,
                         JspObject** result) {
  JsPluginObject* owner = ReferenceObject(reference);
  if (!owner || !result) return JSP_CREATE_BAD_OBJECT;
  JsPluginObject* made =
      JsPluginObject::Make(*owner->GetDomRuntime(), owner->Library(), {get, put, nullptr, nullptr, destroy}, false);
  if (!made) return JSP_CREATE_NOMEM;
  *result = made->Record();
  return JSP_CREATE_OK;
}

}  // namespace torvi
