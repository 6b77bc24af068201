// The hooks through which the user's scripts see the page's script elements and javascript: addresses first.

#include <utility>

#include "document/document_parts.h"
#include "document/document_profile.h"
#include "document/scripts/document_scripts.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event_target.h"
#include "dom/events/event_thread.h"
#include "dom/nodes/dom_node.h"
#include "dom/threads/script_scheduler.h"
#include "dom/threads/script_threads.h"
#include "dom/userjs/user_js_manager.h"
#include "dom/window/dom_window.h"
#include "script/heap/es_heap.h"

namespace torvi {

// The browser object sits in a private slot of the window. An empty slot or a value that is not an
// object gives null, which the senders take as nobody to tell.
DomObject* UserJsManager::GetHookTarget() const {
  auto& window = static_cast<DomWindow&>(environment_.GetWindow());
  const std::optional<EsExportedValue> slot = window.GetPrivate(DomPrivateSlot::BrowserObject);
  EsObject* const* object = slot ? std::get_if<EsObject*>(&*slot) : nullptr;
  return object ? DomObject::FromEngineObject(*object) : nullptr;
}

// Lets the callers find out whether a hook is wanted before an event is made for it. Without a
// browser object or an event target the answer is no.
bool UserJsManager::HasListener(WideView name) const {
  DomObject* target = GetHookTarget();
  const DomEventTarget* listeners = target ? target->GetEventTarget() : nullptr;
  return listeners && listeners->HasListener(DomEventType::Custom, name, EventPhase::AtTarget);
}

bool UserJsManager::HasHookListener(UserJsHook hook) const { return HasListener(UserJsHookName(hook)); }

// STATUS_SCRIPT_NOT_STARTED means that no hook was sent, the same answer the callers give when
// nobody listens. Otherwise the status of SendEvent goes back unchanged. The thread may be null,
// as it is for PluginInitialized.
Status UserJsManager::SendScriptHook(UserJsHook hook, HtmlElement& script, EsThread* thread) {
  DomObject* target = GetHookTarget();
  if (!target) return STATUS_SCRIPT_NOT_STARTED;
  DomNode* node = nullptr;
  RETURN_IF_ERROR(environment_.GetNodeObject(script, node));
  auto* event = DomEvent::Make<DomUserJsEvent>(environment_.GetRuntime(), DomPrototype::Event, "UserJSEvent");
  if (!event) return STATUS_NO_MEMORY;
  event->Init(hook, *this, *target);
  event->SetScript(script, node);
  return SendEvent(environment_, *event, thread);
}

Status UserJsManager::BeforeScript(HtmlElement& script, EsThread* thread) {
  // The guard names the element that RunHeldScript is running at this moment; sending the hook for
  // it again would hold it back once more instead of running it. As long as started_ is not zero
  // the hook is sent even without a listener, and the event's default action then lets the script
  // run.
  if (script_guard_ == &script || (started_ == 0 && !HasHookListener(UserJsHook::BeforeScript)))
    return STATUS_SCRIPT_NOT_STARTED;
  return SendScriptHook(UserJsHook::BeforeScript, script, thread);
}

Status UserJsManager::BeforeExternalScript(HtmlElement& script, EsThread* thread) {
  if (external_script_guard_ == &script || (started_ == 0 && !HasHookListener(UserJsHook::BeforeExternalScript)))
    return STATUS_SCRIPT_NOT_STARTED;
  return SendScriptHook(UserJsHook::BeforeExternalScript, script, thread);
}

// Unlike the two hooks before a script, this one ignores started_ and goes out only to a listener
// that is already there. Its default action does nothing, so no script depends on it being sent.
Status UserJsManager::AfterScript(HtmlElement& script, EsThread* thread) {
  if (!HasHookListener(UserJsHook::AfterScript)) return STATUS_SCRIPT_NOT_STARTED;
  return SendScriptHook(UserJsHook::AfterScript, script, thread);
}

Status UserJsManager::PluginInitialized(HtmlElement& element) {
  if (!HasHookListener(UserJsHook::PluginInitialized)) return STATUS_SCRIPT_NOT_STARTED;
  return SendScriptHook(UserJsHook::PluginInitialized, element, nullptr);
}

namespace {

WideString TypedHookName(UserJsHook hook, WideView type_name) { return Concat(UserJsHookName(hook), u".", type_name); }

}  // namespace

Status UserJsManager::SendEventHooks(UserJsHook hook, DomEvent& event, EsThread& thread, EsObject* listener,
                                     bool propagation_was_stopped) {
  DomObject* target = GetHookTarget();
  // Hook events get no hooks of their own; otherwise a BeforeEvent hook would itself call for a
  // BeforeEvent hook, without end.
  if (!target || event.Is(DomKind::UserJsEvent)) return STATUS_SCRIPT_NOT_STARTED;
  // Stays so unless at least one of the sends reports that it was queued.
  Status result = STATUS_SCRIPT_NOT_STARTED;
  // Each goes just in front of the page's thread, so the first name's listeners run first: the event's own hook,
  // except after a listener, where the general one comes first.
  WideString names[] = {TypedHookName(hook, event.GetTypeName()), WideString(UserJsHookName(hook))};
  // For a click, BeforeEvent sends "BeforeEvent.click" and then "BeforeEvent", while after a
  // listener the order is "AfterEventListener" and then "AfterEventListener.click".
  if (hook == UserJsHook::AfterEventListener) std::swap(names[0], names[1]);
  for (const WideString& name : names) {
    if (!HasListener(name)) continue;
    // Each name that is heard gets an event of its own, so a preventDefault or a written value on
    // one does not show on the other.
    auto* hook_event = DomEvent::Make<DomUserJsEvent>(environment_.GetRuntime(), DomPrototype::Event, "UserJSEvent");
    if (!hook_event) return STATUS_NO_MEMORY;
    hook_event->Init(hook, *this, *target, name);
    hook_event->SetEvent(event, thread);
    if (listener) hook_event->SetListener(*listener, propagation_was_stopped);
    const Status sent = SendEvent(environment_, *hook_event, &thread);
    if (IsError(sent)) return sent;
    if (sent == STATUS_SCRIPT_QUEUED) result = sent;
  }
  return result;
}

Status UserJsManager::BeforeEvent(DomEvent& event, EsThread& thread) {
  return SendEventHooks(UserJsHook::BeforeEvent, event, thread);
}

Status UserJsManager::AfterEvent(DomEvent& event, EsThread& thread) {
  return SendEventHooks(UserJsHook::AfterEvent, event, thread);
}

/// Sends the hooks after a page's listener once its thread has ended.
class UserJsManager::ListenerWatch final : public EsThreadListener {
 public:
  // Whether propagation has stopped is sampled here, before the listener runs, so that
  // ApplyToEvent can later tell the listener's own stop from an earlier one. The collector does
  // not trace the watch, so both objects are protected for as long as it refers to them.
  ListenerWatch(UserJsManager& manager, DomEvent& event, EsObject& function)
      : manager_(&manager), event_(event), function_(function), propagation_was_stopped_(event.IsPropagationStopped()) {
    if (EsObject* engine = event_.GetEngineObject()) EsHeap::Get().Protect(*engine);
    EsHeap::Get().Protect(function_);
  }
  // Each Protect in the constructor needs its Unprotect here, or the object would stay in the heap
  // for good.
  ~ListenerWatch() override {
    if (EsObject* engine = event_.GetEngineObject()) EsHeap::Get().Unprotect(*engine);
    EsHeap::Get().Unprotect(function_);
  }

  Status OnSignal(EsThread& thread, int signal) override {
    // A notice does not end the thread, so the watch stays. Any other signal is taken as the end
    // and leads to the delete below.
    if (signal == static_cast<int>(EsThread::Signal::Notice)) return STATUS_OK;
    Status status = STATUS_OK;
    // A cancelled listener gets no hook after it, and neither does one whose manager has gone in
    // the meantime.
    if (signal != static_cast<int>(EsThread::Signal::Cancelled) && manager_)
      status = manager_->SendEventHooks(UserJsHook::AfterEventListener, event_, thread, &function_,
                                        propagation_was_stopped_);
    // The watch was made with new and frees itself at the end signal. Only the local status may be
    // used from here on.
    delete this;
    // STATUS_SCRIPT_NOT_STARTED and STATUS_SCRIPT_QUEUED are no failures, so the thread is told
    // plain success.
    return IsError(status) ? status : STATUS_OK;
  }

 private:
  Weak<UserJsManager> manager_;
  DomEvent& event_;
  EsObject& function_;
  bool propagation_was_stopped_;
};

Status UserJsManager::BeforeEventListener(DomEvent& event, EsObject& function, EsThread& handler) {
  if (event.Is(DomKind::UserJsEvent)) return STATUS_SCRIPT_NOT_STARTED;
  const WideString type_name = event.GetTypeName();
  // The watch is attached before the hook below is sent, so its sample of the propagation flag
  // comes before both the user's and the page's listener. It is made only if the general or the
  // typed after hook has a listener at this point.
  if (HasListener(UserJsHookName(UserJsHook::AfterEventListener)) ||
      HasListener(TypedHookName(UserJsHook::AfterEventListener, type_name)))
    RETURN_IF_ERROR(TrapFrame::Run([&] { handler.AddListener(*new ListenerWatch(*this, event, function)); }));
  return SendEventHooks(UserJsHook::BeforeEventListener, event, handler, &function);
}

// For "load" this tries BeforeEvent, BeforeEvent.load, AfterEvent and AfterEvent.load. The two
// listener hooks play no part in the answer.
bool UserJsManager::HasEventHooks(WideView type_name) const {
  for (const UserJsHook hook : {UserJsHook::BeforeEvent, UserJsHook::AfterEvent})
    if (HasListener(UserJsHookName(hook)) || HasListener(TypedHookName(hook, type_name))) return true;
  return false;
}

namespace {

// The thread has two roles: it is the address that the listeners can read and change, and it is
// the thread that the event is sent ahead of.
Status SendUrlHook(DomEnvironment& environment, UserJsManager& manager, DomObject& target, UserJsHook hook,
                   EsJavascriptUrlThread& thread) {
  auto* event = DomEvent::Make<DomUserJsEvent>(environment.GetRuntime(), DomPrototype::Event, "UserJSEvent");
  if (!event) return STATUS_NO_MEMORY;
  event->Init(hook, manager, target);
  event->SetUrlThread(thread);
  return SendEvent(environment, *event, &thread);
}

}  // namespace

// With no listener the address is not held up at all; started_ is not consulted here, unlike for
// script elements.
Status UserJsManager::BeforeJavascriptUrl(EsJavascriptUrlThread& thread) {
  DomObject* target = GetHookTarget();
  if (!target || !HasHookListener(UserJsHook::BeforeJavascriptUrl)) return STATUS_SCRIPT_NOT_STARTED;
  return SendUrlHook(environment_, *this, *target, UserJsHook::BeforeJavascriptUrl, thread);
}

Status UserJsManager::AfterJavascriptUrl(EsJavascriptUrlThread& thread) {
  DomObject* target = GetHookTarget();
  if (!target || !HasHookListener(UserJsHook::AfterJavascriptUrl)) return STATUS_SCRIPT_NOT_STARTED;
  return SendUrlHook(environment_, *this, *target, UserJsHook::AfterJavascriptUrl, thread);
}

// Walks from the thread outwards through those it interrupted, until a user script's thread or the
// nearest event thread settles the matter. A thread started from a hook's listener counts as the
// user's; one started from a page's click listener does not, even if a user script set off the
// click. A null thread gives false.
bool UserJsManager::IsUserJsThread(const EsThread* thread) const {
  for (; thread; thread = thread->GetInterruptedThread()) {
    if (dynamic_cast<const UserJsThread*>(thread)) return true;
    if (thread->GetType() != EsThread::Kind::Event) continue;
    // Any other event runs the page's listeners, even when a user script set it off: the walk ends there.
    return static_cast<const EventThread*>(thread)->GetEvent().Is(DomKind::UserJsEvent);
  }
  return false;
}

// Unlike IsUserJsThread, the walk goes on past other events, since the hook for this element may
// lie further out. Only the two hooks before a script count, and only for the same element.
bool UserJsManager::IsHandlingScriptElement(const EsThread* thread, const HtmlElement& script) const {
  for (; thread; thread = thread->GetInterruptedThread()) {
    if (thread->GetType() != EsThread::Kind::Event) continue;
    const DomEvent& event = static_cast<const EventThread*>(thread)->GetEvent();
    if (!event.Is(DomKind::UserJsEvent)) continue;
    const auto& hook = static_cast<const DomUserJsEvent&>(event);
    const bool before = hook.hook() == UserJsHook::BeforeScript || hook.hook() == UserJsHook::BeforeExternalScript;
    if (before && hook.script() == &script) return true;
  }
  return false;
}

void UserJsManager::RunHeldScript(HtmlElement& script, bool external) {
  DocumentParts* document = environment_.GetDocumentParts();
  DocumentProfile* profile = document ? document->GetProfile() : nullptr;
  if (!profile) return;
  const HtmlElement*& guard = external ? external_script_guard_ : script_guard_;
  // The former guard is kept because runs can nest: if script A, while running, leads to held
  // script B being run, the guard goes from A to B and back to A.
  const HtmlElement* const outer = std::exchange(guard, &script);
  profile->scripts().RunScript(script);
  // Must follow the run. Left in place, the guard would suppress the hook for a later run of the
  // same element.
  guard = outer;
}

}  // namespace torvi
