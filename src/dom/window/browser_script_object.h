// "torvi", the browser's own script object on every window.
#pragma once

#include <memory>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_object.h"

namespace torvi {

class DomEventTarget;

/// A preference's section or key as the preferences name it: the low byte of each unit, as no name holds another.
NarrowString NarrowPreferenceName(WideView text);

/// Services that no web standard offers: messages to the console, preferences for the configuration page, reflow
/// figures and the user-JavaScript events. Pages of the browser's own windows find the web-UI object on it.
class BrowserScriptObject final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::BrowserObject;

  BrowserScriptObject();
  ~BrowserScriptObject() override;

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  void Initialize(EsHostRuntime& runtime) override;
  /// The reflow figures come before the properties that scripts gave the object.
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;
  DomEventTarget* GetEventTarget() override { return event_target_.get(); }
  Status CreateEventTarget() override;

  // The methods. postError answers for any this.
  static DomResult<void> postError(const DomCall& call, WideView message);
  /// The preferences are there only for the configuration page; elsewhere these answer undefined.
  DomResult<EsExportedValue> getPreference(WideView section, WideView key);
  DomResult<EsExportedValue> getPreferenceDefault(WideView section, WideView key);
  DomResult<EsExportedValue> setPreference(WideView section, WideView key, WideView value);
  /// What only user scripts may call; from any other script these do nothing.
  DomResult<EsExportedValue> getOverrideHistoryNavigationMode(const DomCall& call);
  DomResult<EsExportedValue> setOverrideHistoryNavigationMode(const DomCall& call, WideView mode);
  DomResult<void> defineMagicFunction(const DomCall& call, WideView name, EsObject& function);
  DomResult<void> defineMagicVariable(const DomCall& call, WideView name, EsObject* getter, EsObject* setter);

 private:
  DomResult<EsExportedValue> ReadPreference(WideView section, WideView key, bool default_value);
  std::unique_ptr<DomEventTarget> event_target_;
};

}  // namespace torvi
