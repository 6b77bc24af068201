// The script side of plug-ins: identifiers, the objects that plug-ins and scripts hand each other, their values,
// and the script class through which pages use a plug-in's objects.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "dom/core/dom_object.h"
#include "foundation/strings/wide_string.h"
#include "plugins/npapi/npapi_types.h"
#include "script/es_exported_value.h"

namespace torvi {

class DomEnvironment;
class DomRuntime;
class EsAsyncInterface;
class EsAsyncResultCallback;
class EsThread;
class EsObject;
class HtmlElement;
class NpMethodObject;

/// A name or an index that a plug-in uses for properties and methods. It lives as long as the engine.
struct NpIdentifier {
  WideString name;
  NarrowString utf8_name;
  bool is_string = true;
  int32_t value = -1;
};

/// A plug-in's object as scripts see it, of script class "PluginObject": its properties are read and written and
/// its methods called through the object's class.
class NpPluginObject final : public DomObject {
 public:
  static constexpr std::string_view kClassName = "PluginObject";

  /// The runtime's script object for `object`, made when it has none; null when memory runs out.
  static NpPluginObject* Wrap(DomRuntime& runtime, NPObject& object);
  ~NpPluginObject() override;

  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutIndex(uint32_t index, EsExportedValue& value, const EsHostAccess& access) override;
  /// The object's default method.
  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override;
  std::vector<WideString> GetPropertyNames(EsHostRuntime&) override { return {}; }
  void GCTrace(EsHeap& heap) override;

  /// Null once the plug-in that made it has gone.
  NPObject* Object() const { return object_; }
  /// The plug-in goes: its object is let go, and the script object answers nothing from then on.
  void Detach();
  /// `method` null: the object's default method.
  EsCallResult Invoke(NpIdentifier* method, const EsHostCall& call, EsExportedValue& result);

  // Each access as the plug-in answers it at once. `from_script` is set while the calling script is on the stack,
  // where the plug-in may not run scripts in turn.
  EsGetResult ReadNow(NpIdentifier* identifier, EsExportedValue* value, bool from_script);
  EsPutResult WriteNow(NpIdentifier* identifier, EsExportedValue& value, bool from_script);
  EsCallResult InvokeNow(NpIdentifier* method, std::span<const EsExportedValue> arguments, EsExportedValue& result,
                         bool from_script);

 private:
  NpPluginObject(NPObject& object, DomRuntime& runtime);
  EsGetResult Get(NpIdentifier* identifier, EsExportedValue* value, const EsHostAccess& access);
  EsPutResult Put(NpIdentifier* identifier, EsExportedValue& value, const EsHostAccess& access);

  NPObject* object_;
  DomRuntime* runtime_;
  std::map<NpIdentifier*, NpMethodObject*> methods_;
};

/// One per engine: the identifier tables and the objects that cross between plug-ins and scripts.
class NpRuntime {
 public:
  static void Create();
  static void Destroy();
  static NpRuntime* TryGet();

  NpIdentifier* GetStringIdentifier(std::string_view utf8_name);
  NpIdentifier* GetIntIdentifier(int32_t value);
  static NpIdentifier* FromHandle(NPIdentifier handle) { return static_cast<NpIdentifier*>(handle); }

  /// A plug-in's new object, through its class's allocate when it has one.
  NPObject* CreateObject(NPP npp, NPClass& object_class);
  void RetainObject(NPObject& object) { ++object.referenceCount; }
  void ReleaseObject(NPObject* object);
  /// The instance goes: the script objects of what it made let go of it.
  void ReleaseObjectsOfInstance(NPP npp);

  /// An object that stands for a script object: one per script object, counted.
  NPObject* WrapScriptObject(EsObject& object, DomRuntime& runtime);
  /// The script object behind an object that the browser made; null for a plug-in's.
  EsObject* ScriptObjectOf(const NPObject* object) const;
  bool IsPluginObject(const NPObject* object) const { return plugin_objects_.contains(object); }
  /// The instance that made the object, or null.
  NPP InstanceOf(const NPObject* object) const;

  void AddWrapper(DomRuntime& runtime, NPObject& object, NpPluginObject& wrapper);
  void RemoveWrapper(const DomRuntime& runtime, NPObject* object);
  NpPluginObject* FindWrapper(const DomRuntime& runtime, NPObject* object) const;

  // Values.
  Status VariantToScript(const NPVariant& from, DomRuntime& runtime, EsExportedValue& to);
  bool ScriptToVariant(const EsExportedValue& from, DomRuntime& runtime, NPVariant& to);
  static void ReleaseVariant(NPVariant& value);
  /// A text for the plug-in, in memory that it may free.
  static bool MakeString(std::string_view utf8, NPVariant& to);

  /// The exception that a plug-in set for a script's call, taken.
  std::optional<WideString> TakeException(NPObject* object);
  void SetException(NPObject* object, WideView message) { exceptions_[object] = WideString(message); }

 private:
  struct ScriptWrapper {
    EsObject* script_object;
    DomRuntime* runtime;
  };

  std::unordered_map<std::u16string, std::unique_ptr<NpIdentifier>> string_identifiers_;
  std::unordered_map<int32_t, std::unique_ptr<NpIdentifier>> int_identifiers_;
  /// Objects that the browser made for script objects.
  std::unordered_map<const NPObject*, ScriptWrapper> browser_objects_;
  std::map<std::pair<const DomRuntime*, const EsObject*>, NPObject*> by_script_object_;
  /// Objects that plug-ins made, with the instance that made each.
  std::unordered_map<const NPObject*, NPP> plugin_objects_;
  std::map<std::pair<const DomRuntime*, const NPObject*>, NpPluginObject*> wrappers_;
  std::map<const NPObject*, WideString> exceptions_;
};

/// Script operations that plug-ins ask for. Each runs as a thread of the document's scheduler, in front of the thread
/// that is running or waiting, and the caller waits for its end in passes of the message loop, so that the script
/// may be sliced, block and wait for the user as the page's own do.
class ScriptBridge {
 public:
  explicit ScriptBridge(DomEnvironment& environment) : environment_(environment) {}

  Status Eval(WideView program, EsObject* this_object, bool want_string, EsExportedValue& result);
  /// `function` null: the method `name` of `this_object`.
  Status Call(EsObject* this_object, EsObject* function, WideView name, std::span<const EsExportedValue> arguments,
              EsExportedValue& result);
  Status GetProperty(EsObject* object, WideView name, EsExportedValue& result);
  Status SetProperty(EsObject* object, WideView name, const EsExportedValue& value);
  Status DeleteProperty(EsObject* object, WideView name);
  Status HasProperty(EsObject* object, WideView name, bool& has);
  Status IsFunction(EsObject* object, bool& is_function);

 private:
  /// Calls a small function of `parameters` whose body is `body` with `arguments`.
  Status RunHelper(WideView body, std::span<const WideView> parameters, std::span<const EsExportedValue> arguments,
                   EsExportedValue& result);
  Status Run(EsObject* this_object, EsObject& function, std::span<const EsExportedValue> arguments,
             EsExportedValue& result);
  /// Starts the thread through `start` and waits for its end; its value on success.
  Status Start(const std::function<Status(EsAsyncInterface&, EsAsyncResultCallback*, EsThread*)>& start,
               bool want_string, EsExportedValue& result);
  EsThread* ThreadToInterrupt() const;

  DomEnvironment& environment_;
};

/// The script object of the plug-in that serves `element`, for scripts of `runtime`; null when there is none.
EsObject* NpapiScriptObjectFor(const HtmlElement& element, DomRuntime& runtime);

}  // namespace torvi
