// Scripts reach ActiveX controls through their dispatch interfaces, as objects of class "PluginObject".
#pragma once

#include <functional>
#include <map>

#include "dom/core/dom_object.h"
#include "platform/com/com_interfaces.h"

namespace torvi {

class ComFunctionObject;
class ComPluginObject;
class DeferredAccess;

/// The runtime's script object for `dispatch` when it has one; null for a null interface or one that does not answer
/// IUnknown.
ComPluginObject* ComWrapperFind(const DomRuntime& runtime, platform::IDispatch* dispatch);
/// The runtime's script object for `dispatch`, made when it has none; null when it cannot be made.
ComPluginObject* ComWrapperCreate(DomRuntime& runtime, platform::IDispatch& dispatch);

/// A control's dispatch interface as scripts see it: its properties are read and written, its members called, and
/// a collection with "item" indexed, each through one call of the interface.
class ComPluginObject final : public DomObject {
 public:
  static constexpr std::string_view kClassName = "PluginObject";

  ~ComPluginObject() override;

  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override;
  /// Through the "item" member; an index exists below "count", or "length" when there is no "count".
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutIndex(uint32_t index, EsExportedValue& value, const EsHostAccess& access) override;
  /// Calls the default member.
  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override;
  std::vector<WideString> GetPropertyNames(EsHostRuntime&) override { return {}; }
  void GCTrace(EsHeap& heap) override;

  platform::IDispatch& Dispatch() const { return *dispatch_; }
  /// Calls a member with the arguments in the order scripts give them.
  EsCallResult CallMember(int32_t id, const EsHostCall& call, EsExportedValue& result);

 private:
  friend ComPluginObject* ComWrapperCreate(DomRuntime& runtime, platform::IDispatch& dispatch);
  ComPluginObject(platform::IDispatch& dispatch, const DomRuntime& runtime);
  std::optional<int32_t> FindId(WideView name) const;
  /// Makes the read from its own message when the script can wait for it, else at once.
  EsGetResult Defer(EsExportedValue& value, const EsHostAccess& access,
                    std::function<EsGetResult(EsExportedValue&)> read);
  static EsGetResult Restarted(DeferredAccess& made, EsExportedValue* value);
  EsGetResult ReadMember(int32_t id, EsExportedValue& value);
  EsPutResult Assign(int32_t id, std::optional<uint32_t> index, EsExportedValue& value, const EsHostAccess& access);
  EsPutResult AssignNow(int32_t id, std::optional<uint32_t> index, EsExportedValue& value);
  /// `reversed` holds the arguments last first, as the interface takes them.
  EsCallResult CallMemberNow(int32_t id, std::span<platform::Variant> reversed, EsExportedValue& result);

  platform::IDispatch* dispatch_;
  const DomRuntime* runtime_;
  std::map<int32_t, ComFunctionObject*> functions_;
};

/// The script value of a result: texts, numbers, truth values, objects of controls, null and undefined.
Status VariantToScriptValue(const platform::Variant& from, DomRuntime& runtime, EsExportedValue& to);
/// STATUS_BAD_ARGUMENT for an object that is no control's, which has no such value; STATUS_NO_MEMORY when memory runs
/// out.
Status ScriptValueToVariant(const EsExportedValue& from, platform::Variant& to);

/// What `new ActiveXObject(text, server)` gives: the script object of the control that `text` names when it may be
/// made for scripts, else undefined; a server throws, for controls run here only.
EsCallResult ActiveXObjectConstruct(DomEnvironment& environment, const WideString* text, const WideString* server,
                                    EsExportedValue& result);
/// Gives the window the constructor ActiveXObject.
void ActiveXObjectInstall(DomObject& window, DomEnvironment& environment);

}  // namespace torvi
