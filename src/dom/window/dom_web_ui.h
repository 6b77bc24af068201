// The object through which the browser's own pages reach its preferences, its stores and the device's interface.
#pragma once

#include <memory>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_object.h"
#include "dom/events/dom_event.h"

namespace torvi {

class DomEventTarget;

class DomWebUi final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::WebUi;

  DomWebUi();
  ~DomWebUi() override;

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  void Initialize(EsHostRuntime& runtime) override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;
  DomEventTarget* GetEventTarget() override { return event_target_.get(); }
  Status CreateEventTarget() override;

  // The methods: those of the preferences and the stores answer for any this.
  static DomResult<EsExportedValue> getPreference(WideView section, WideView key);
  /// A name that no collection knows, or a value it refuses, changes nothing.
  static DomResult<void> setPreference(WideView section, WideView key, WideView value);
  static DomResult<void> clearCookies();
  static DomResult<void> clearCache();
  static DomResult<void> clearHistory();
  DomResult<WideString> getUiString(WideView id);
  DomResult<void> setUiString(WideView id, WideView text);

 private:
  std::unique_ptr<DomEventTarget> event_target_;
};

/// A named event with a text that the embedder sends to a page of the browser's own.
class DomPlatformEvent final : public DomEvent {
 public:
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  void SetValue(WideView value) { value_ = value; }

 private:
  WideString value_;
};

/// Hands the event to the listeners of the environment's web-UI object. STATUS_ERROR when the page has none.
Status DomSendPlatformEvent(DomEnvironment& environment, WideView name, WideView value);

/// Makes the browser object and, for a window of the browser's own, the web-UI object, and gives them to the window.
/// Raises its failure.
void DomInstallBrowserObject(DomObject& window, DomRuntime& runtime, bool web_ui);

}  // namespace torvi
