// "torvi", the browser's own script object on every window.
#pragma once

#include <memory>

#include "dom/core/dom_object.h"

namespace torvi {

class DomEventTarget;

/// A preference's section or key as the preferences name it: the low byte of each unit, as no name holds another.
NarrowString NarrowPreferenceName(WideView text);

/// Services that no web standard offers: messages to the console, preferences for the configuration page, reflow
/// figures and the user-JavaScript events. Pages of the browser's own windows find the web-UI object on it.
class BrowserScriptObject final : public DomObject {
 public:
  BrowserScriptObject();
  ~BrowserScriptObject() override;

  bool IsA(DomKind kind) const override { return kind == DomKind::BrowserObject || DomObject::IsA(kind); }
  void Initialize(EsHostRuntime& runtime) override;
  /// The reflow figures come before the properties that scripts gave the object.
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;
  DomEventTarget* GetEventTarget() override { return event_target_.get(); }
  Status CreateEventTarget() override;

 private:
  std::unique_ptr<DomEventTarget> event_target_;
};

}  // namespace torvi
