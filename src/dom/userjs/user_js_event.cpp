/*
 * Implements the event that a user script's listener receives at a hook: it shows them the script
 * element, page event or javascript: address concerned, keeps what they write, and carries out
 * their verdict once they are done. Init comes first, then the setter that attaches the subject.
 * GetByAtom and PutByAtom serve the listeners while they run; afterwards DefaultAction uses the
 * stored hook to choose between ApplyToScript, ApplyToEvent and ApplyToUrl. The manager and the
 * page's threads are held weakly, so a step that needs one does nothing when it has gone.
 */
#include "dom/userjs/user_js_event.h"

#include "document/document_parts.h"
#include "document/document_profile.h"
#include "document/scripts/document_scripts.h"
#include "dom/threads/script_scheduler.h"
#include "dom/threads/script_threads.h"
#include "dom/userjs/user_js_manager.h"

namespace torvi {

WideView UserJsHookName(UserJsHook hook) {
  switch (hook) {
    case UserJsHook::BeforeScript: return u"BeforeScript";
    case UserJsHook::AfterScript: return u"AfterScript";
    case UserJsHook::BeforeExternalScript: return u"BeforeExternalScript";
    case UserJsHook::PluginInitialized: return u"PluginInitialized";
    case UserJsHook::BeforeEvent: return u"BeforeEvent";
    case UserJsHook::AfterEvent: return u"AfterEvent";
    case UserJsHook::BeforeEventListener: return u"BeforeEventListener";
    case UserJsHook::AfterEventListener: return u"AfterEventListener";
    case UserJsHook::BeforeJavascriptUrl: return u"BeforeJavascriptURL";
    case UserJsHook::AfterJavascriptUrl: return u"AfterJavascriptURL";
  }
  // Each enumerator returns above, so only a value outside the enum gets here and yields an empty
  // name.
  return {};
}

// Listeners are matched by the custom name. SendEventHooks passes a typed one, so the same hook
// can arrive as "BeforeEvent.click"; the other senders leave it empty and get the plain hook name.
void DomUserJsEvent::Init(UserJsHook hook, UserJsManager& manager, DomObject& target, WideView name) {
  hook_ = hook;
  manager_ = &manager;
  InitType(DomEventType::Custom, &target);
  SetCustomName(name.empty() ? UserJsHookName(hook) : name);
}

void DomUserJsEvent::SetUrlThread(EsJavascriptUrlThread& thread) { url_thread_ = &thread; }

EsGetResult DomUserJsEvent::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  // A null value asks only whether the property exists, so the write is skipped and the answer is
  // still Found.
  const auto set = [value](EsExportedValue result) {
    if (value) *value = std::move(result);
    return EsGetResult::Found;
  };
  // The downcast holds because SetUrlThread is the one place that fills url_thread_. The pointer
  // is null for the other hooks and once the thread has gone.
  auto* thread = static_cast<EsJavascriptUrlThread*>(url_thread_.get());
  switch (atom) {
    case DomAtom::Element: return DomEventSetObject(script_node_, value);
    case DomAtom::Event: return DomEventSetObject(event_, value);
    case DomAtom::Listener: return listener_ ? set(listener_) : set(nullptr);
    case DomAtom::EventCancelled: return set(event_ && event_->IsDefaultPrevented());
    case DomAtom::PropagationStopped: return set(event_ && event_->IsPropagationStopped());
    case DomAtom::Source:
      // While the thread lives, its own text is the answer; source_ counts only without one.
      if (thread) return set(thread->GetSource());
      return source_ ? set(*source_) : set(std::monostate());
    case DomAtom::ReturnValue: {
      // A value that a listener wrote wins over the address's own result, and that result can be
      // read only once the thread has finished. Before the address runs, an unwritten returnValue
      // therefore reads as std::monostate.
      if (return_value_) return set(*return_value_);
      EsExportedValue result;
      if (thread && thread->IsFinished() && IsOk(thread->GetResult(result))) return set(std::move(result));
      return set(std::monostate());
    }
    default: return DomEvent::GetByAtom(atom, value, access);
  }
}

EsPutResult DomUserJsEvent::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom == DomAtom::Source) {
    const WideString* text = std::get_if<WideString>(&value);
    // A write that is not a string is accepted without effect: after source = 5 the earlier text
    // still stands.
    if (!text) return EsPutResult::Done;
    auto* thread = static_cast<EsJavascriptUrlThread*>(url_thread_.get());
    // The address runs the new text, unless it has begun already.
    if (thread && !thread->HasStarted()) thread->SetSource(*text);
    source_ = *text;
    return EsPutResult::Done;
  }
  if (atom == DomAtom::ReturnValue) {
    // Any type is kept and can be read back, though ApplyToUrl acts only on a string.
    return_value_ = value;
    return EsPutResult::Done;
  }
  return DomEvent::PutByAtom(atom, value, access);
}

// The node, event, listener and returned object are raw pointers into the collected heap. They
// must be marked here, or they could be reclaimed while this event still refers to them.
void DomUserJsEvent::GCTrace(EsHeap& heap) {
  DomEvent::GCTrace(heap);
  if (script_node_) heap.Mark(script_node_->GetEngineObject());
  if (event_) heap.Mark(event_->GetEngineObject());
  heap.Mark(listener_);
  if (return_value_)
    if (EsObject* const* object = std::get_if<EsObject*>(&*return_value_)) heap.Mark(*object);
}

Status DomUserJsEvent::DefaultAction(bool cancelled) {
  RETURN_IF_ERROR(DomEvent::DefaultAction(cancelled));
  // This flag is separate from preventDefault. A prevented hook must still reach the switch,
  // because the apply methods test IsDefaultPrevented themselves and do their cancelling there.
  if (cancelled) return STATUS_OK;
  switch (hook_) {
    case UserJsHook::BeforeScript:
    case UserJsHook::BeforeExternalScript: return ApplyToScript();
    case UserJsHook::BeforeJavascriptUrl:
    case UserJsHook::AfterJavascriptUrl: return ApplyToUrl();
    case UserJsHook::BeforeEvent:
    case UserJsHook::AfterEvent:
    case UserJsHook::BeforeEventListener:
    case UserJsHook::AfterEventListener: return ApplyToEvent();
    case UserJsHook::AfterScript:
    case UserJsHook::PluginInitialized: return STATUS_OK;
  }
  return STATUS_OK;
}

Status DomUserJsEvent::ApplyToEvent() {
  if (!event_ || !IsDefaultPrevented()) return STATUS_OK;
  // Before an event or a listener: that one does not run. After the event: its default action runs although the
  // page prevented it. After a listener: a stop of propagation that the listener made is undone.
  if (hook_ == UserJsHook::AfterEvent) {
    event_->Set(DomEventFlag::DefaultPrevented, false);
    return STATUS_OK;
  }
  if (hook_ == UserJsHook::AfterEventListener) {
    // If an earlier listener had already stopped propagation, the flag was set before this one ran
    // and stays set; only a stop made in between is undone.
    if (!propagation_was_stopped_) event_->Set(DomEventFlag::PropagationStopped, false);
    return STATUS_OK;
  }
  // Only BeforeEvent and BeforeEventListener get this far. Cancelling the thread that was to carry
  // the event or run the listener is what skips it.
  EsThread* thread = event_thread_.get();
  ScriptScheduler* scheduler = thread ? thread->GetScheduler() : nullptr;
  return scheduler ? scheduler->CancelThread(*thread) : STATUS_OK;
}

Status DomUserJsEvent::ApplyToScript() {
  UserJsManager* manager = manager_.get();
  DomEnvironment* environment = GetEnvironment();
  DocumentParts* document = environment ? environment->GetDocumentParts() : nullptr;
  DocumentProfile* profile = document ? document->GetProfile() : nullptr;
  if (!manager || !profile || !script_) return STATUS_OK;
  // Held back, the element is passed over and the parser goes on; let through, it runs or loads now.
  if (IsDefaultPrevented()) return profile->scripts().CancelScript(*script_);
  // The second argument picks the guard that keeps the same hook from being sent again for this
  // element while it runs.
  manager->RunHeldScript(*script_, hook_ == UserJsHook::BeforeExternalScript);
  return STATUS_OK;
}

Status DomUserJsEvent::ApplyToUrl() {
  auto* thread = static_cast<EsJavascriptUrlThread*>(url_thread_.get());
  if (!thread) return STATUS_OK;
  if (hook_ == UserJsHook::BeforeJavascriptUrl) {
    ScriptScheduler* scheduler = thread->GetScheduler();
    return IsDefaultPrevented() && scheduler ? scheduler->CancelThread(*thread) : STATUS_OK;
  }
  // After the address: nothing replaces the document when the hook says so; a string written to returnValue does
  // in place of the address's own result.
  if (IsDefaultPrevented()) return STATUS_OK;
  // A returnValue of another type counts as unwritten here: "abc" is passed on as the text, while
  // 5 gives nullopt.
  const WideString* text = return_value_ ? std::get_if<WideString>(&*return_value_) : nullptr;
  thread->WriteResult(text ? std::optional<WideString>(*text) : std::nullopt);
  return STATUS_OK;
}

}  // namespace torvi
