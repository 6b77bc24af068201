// The events through which the user's scripts watch and steer the page's scripts and javascript: addresses.
#pragma once

#include <optional>

#include "dom/events/dom_event.h"
#include "foundation/containers/weak.h"

namespace torvi {

class EsJavascriptUrlThread;
class EsThread;
class HtmlElement;
class UserJsManager;

enum class UserJsHook {
  BeforeScript,
  AfterScript,
  BeforeExternalScript,
  PluginInitialized,
  BeforeEvent,
  AfterEvent,
  BeforeEventListener,
  AfterEventListener,
  BeforeJavascriptUrl,
  AfterJavascriptUrl,
};

/// The name under which user scripts listen for the hook on the browser object; the event hooks are also heard
/// under that name, ".", and the event's type.
WideView UserJsHookName(UserJsHook hook);

/// A hook event at the browser object. Its listeners run before what it concerns goes on; when they are done, a
/// preventDefault cancels a script or an address, or drops an address's result, and what they wrote to source or
/// returnValue becomes the address's text or result.
class DomUserJsEvent final : public DomEvent {
 public:
  static constexpr DomKind kKind = DomKind::UserJsEvent;

  bool IsA(DomKind kind) const override { return kind == kKind || DomEvent::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  Status DefaultAction(bool cancelled) override;
  void GCTrace(EsHeap& heap) override;

  /// `name` for a hook of one type of event.
  void Init(UserJsHook hook, UserJsManager& manager, DomObject& target, WideView name = {});
  UserJsHook hook() const { return hook_; }
  /// The SCRIPT of a script hook, with its node object.
  void SetScript(HtmlElement& script, DomObject* node) {
    script_ = &script;
    script_node_ = node;
  }
  HtmlElement* script() const { return script_; }
  void SetUrlThread(EsJavascriptUrlThread& thread);
  /// The page's event of an event hook, and the thread that carries it.
  void SetEvent(DomEvent& event, EsThread& thread) {
    event_ = &event;
    event_thread_ = &thread;
  }
  /// The page's listener of a listener hook, and whether the event's propagation had stopped before it ran.
  void SetListener(EsObject& function, bool propagation_was_stopped) {
    listener_ = &function;
    propagation_was_stopped_ = propagation_was_stopped;
  }

 private:
  /// What the hook's listeners decided about the script element.
  Status ApplyToScript();
  Status ApplyToUrl();
  Status ApplyToEvent();

  UserJsHook hook_ = UserJsHook::AfterScript;
  Weak<UserJsManager> manager_;
  HtmlElement* script_ = nullptr;
  DomObject* script_node_ = nullptr;
  Weak<EsThread> url_thread_;
  DomEvent* event_ = nullptr;
  Weak<EsThread> event_thread_;
  EsObject* listener_ = nullptr;
  bool propagation_was_stopped_ = false;
  std::optional<WideString> source_;
  std::optional<EsExportedValue> return_value_;
};

}  // namespace torvi
