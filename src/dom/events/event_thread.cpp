// The journey of one event: its path, computed once, then the listeners of each target in turn.

#include "dom/events/event_thread.h"

#include "document/html_element.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event.h"
#include "dom/events/dom_event_target.h"
#include "dom/events/event_path.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_node.h"
#include "dom/threads/script_scheduler.h"
#include "dom/userjs/user_js_manager.h"
#include "script/heap/es_heap.h"
#include "script/objects/es_object.h"

namespace torvi {
namespace {

/// Events that the user's own action raises, and whose scripts may therefore do what only the user may.
bool IsUserEvent(DomEventType type) {
  switch (type) {
    case DomEventType::Click:
    case DomEventType::MouseDown:
    case DomEventType::MouseUp:
    case DomEventType::KeyPress:
    case DomEventType::KeyDown:
    case DomEventType::KeyUp:
    case DomEventType::Change:
    case DomEventType::Submit:
    case DomEventType::DblClick: return true;
    default: return false;
  }
}

HtmlElement* ElementOf(const DomObject* object) {
  // An element of an SVG use's instance is like a node: the event goes up through its tree.
  return object && (object->Is(DomKind::Node) || object->Is(DomKind::NodeLike))
             ? static_cast<const DomNode*>(object)->GetTreeElement()
             : nullptr;
}

DomEventTarget* ListenersOf(DomObject* object) { return object ? object->GetEventTarget() : nullptr; }

void Protect(DomObject& object) {
  if (EsObject* engine = object.GetEngineObject()) EsHeap::Get().Protect(*engine);
}

void Unprotect(DomObject& object) {
  if (EsObject* engine = object.GetEngineObject()) EsHeap::Get().Unprotect(*engine);
}

}  // namespace

EventThread::EventThread(DomEvent& event, DomEnvironment& environment) : event_(event), environment_(environment) {
  Protect(event_);
  event_.SetThread(this);
  if (!event_.Has(DomEventFlag::Synthetic) && IsUserEvent(event_.GetType())) SetUserRequested();
}

EventThread::~EventThread() {
  // One release for each AddToPath, so a path that BuildPath left half built is balanced too. The
  // event is released last, after its thread pointer is cleared, while it is still held.
  for (DomObject* object : path_) Unprotect(*object);
  event_.SetThread(nullptr);
  Unprotect(event_);
}

void EventThread::AddToPath(DomObject& object) {
  path_.push_back(&object);
  Protect(object);
}

// Stores the path upwards, from the lowest element with something to hear to the document, and
// sets `cursor_`: negative values are the way down in the capturing phase, the others the way up.
// Elements below `start` are left out, so no node objects are made for them.
Status EventThread::BuildPath() {
  DomObject* const target = event_.GetTargetObject();
  node_target_ = target && (target->Is(DomKind::Node) || target->Is(DomKind::NodeLike));
  if (!node_target_) {
    // A single object needs no path: -1 gives the capturing stop, 0 the stop at the target, and 1
    // ends the walk.
    cursor_ = -1;
    return STATUS_OK;
  }
  HtmlElement* const element = ElementOf(target);
  HtmlElement* const bound = ElementOf(event_.GetRealTarget()) ? ElementOf(event_.GetRealTarget()) : element;
  const DomEventType type = event_.GetTypeForListeners();
  const WideView name = event_.GetCustomName();
  const bool bubbles = event_.Has(DomEventFlag::Bubbles);
  DomObject* document =
      !element && (target->Is(DomKind::Document) || target->Is(DomKind::DocumentFragment)) ? target : nullptr;

  // Find the lowest element that anything listens at (start) and the highest one that captures (top).
  HtmlElement* start = nullptr;
  HtmlElement* top = nullptr;
  HtmlElement* last = element;
  // A capturing listener on any element here sets `start` back to the target, because the way down
  // passes every element to it, and `top` ends as the highest such element, being overwritten on
  // the climb. Example: for a bubbling event at B inside P inside DIV, with one bubbling listener,
  // at DIV, `start` is DIV and the path holds neither B nor P.
  for (HtmlElement* each = element; each; last = each, each = EventParentElement(*each, *bound)) {
    if (const DomEventTarget* listeners = ListenersOf(EventListenerNode(*each))) {
      if (listeners->HasListener(type, name, EventPhase::Capturing)) {
        start = element;
        top = each;
      } else if (!start && ((each == element && listeners->HasListener(type, name, EventPhase::AtTarget)) ||
                            (bubbles && listeners->HasListener(type, name, EventPhase::Bubbling)))) {
        start = each;
      }
    } else if (!start && type != DomEventType::Custom && each->HasEventHandler(type)) {
      start = each;
    }
  }
  if (element && !document) {
    // EventParentElement stops below the Root element, so the climb goes on by plain parents. A
    // Root with a node of its own supplies the document; otherwise the target's owner document
    // does.
    HtmlElement* root = last;
    while (root->parent()) root = root->parent();
    DomObject* owner = static_cast<DomNode*>(target)->GetOwnerDocument();
    document = root->type() == ElementType::Root && root->dom_node() ? root->dom_node() : owner;
  }

  bool document_joins = false;
  bool document_captures = false;
  if (const DomEventTarget* listeners = ListenersOf(document)) {
    document_captures = listeners->HasListener(type, name, EventPhase::Capturing);
    if (document_captures) {
      // Capturing at the document comes before all else, so the path must reach from the target up
      // and no element needs to be the top.
      start = element;
      top = nullptr;
    }
    document_joins = (document == target && listeners->HasListener(type, name, EventPhase::AtTarget)) ||
                     document_captures ||
                     (bubbles && (start || listeners->HasListener(type, name, EventPhase::Bubbling)));
  }

  // One block for the path, which would otherwise be reallocated as it grows towards the root.
  size_t length = document_joins ? 1 : 0;
  for (HtmlElement* each = start; each; each = EventParentElement(*each, *bound)) ++length;
  path_.reserve(length);

  int top_index = -1;
  for (HtmlElement* each = start; each; each = EventParentElement(*each, *bound)) {
    DomNode* node = nullptr;
    RETURN_IF_ERROR(environment_.GetNodeObject(*each, node));
    if (each == top) top_index = static_cast<int>(path_.size());
    AddToPath(*node);
  }
  if (document_joins) AddToPath(*document);

  // For the path P, DIV, document: if the document captures, the walk starts at -3; if DIV is the
  // highest that captures, at -(1 + 1) = -2; with nothing capturing, at 0.
  if (document_captures)
    cursor_ = -static_cast<int>(path_.size());
  else if (top_index >= 0)
    cursor_ = -(top_index + 1);
  else
    cursor_ = 0;
  return STATUS_OK;
}

std::optional<EventThread::Stop> EventThread::NextTarget() {
  DomObject* const target = event_.GetTargetObject();
  if (!node_target_) {
    // A target outside the tree hears its capturing listeners first, then the others.
    if (cursor_ > 0 || !target) return std::nullopt;
    const EventPhase phase = cursor_ < 0 ? EventPhase::Capturing : EventPhase::AtTarget;
    ++cursor_;
    return Stop{target, phase};
  }
  if (event_.IsPropagationStopped() || path_.empty()) return std::nullopt;
  const int size = static_cast<int>(path_.size());
  if (cursor_ >= size) return std::nullopt;
  // Cursors -3, -2, -1 give indexes 2, 1, 0, then 0, 1, 2 give themselves. The lowest entry is
  // thus met twice, as Capturing and again on the way up.
  const int index = cursor_ < 0 ? -(cursor_ + 1) : cursor_;
  DomObject* const object = path_[static_cast<size_t>(index)];
  EventPhase phase = EventPhase::Capturing;
  if (cursor_ >= 0) {
    if (object == target)
      phase = EventPhase::AtTarget;
    else if (event_.Has(DomEventFlag::Bubbles))
      phase = EventPhase::Bubbling;
    else
      return std::nullopt;
  }
  ++cursor_;
  return Stop{object, phase};
}

bool EventThread::SkipsTarget(const DomObject& object) const {
  // A form's submit is its own: it does not reach an enclosing form.
  return event_.GetType() == DomEventType::Submit && &object != event_.GetTargetObject() &&
         object.Is(DomKind::HtmlFormElement) && event_.GetTargetObject() &&
         event_.GetTargetObject()->Is(DomKind::HtmlFormElement);
}

Status EventThread::RunDefaultAction(bool cancelled) {
  // Set before the action runs, so a cancel signal that arrives meanwhile does not run it a second
  // time.
  default_done_ = true;
  event_.SetCurrentTarget(nullptr);
  return event_.DefaultAction(cancelled);
}

Status EventThread::CallNextListener(bool& started) {
  started = false;
  while (!IsAborting() && next_listener_ < listeners_.size()) {
    // The index moves on and the reference is taken before the call, so the listener stays alive
    // if a script removes it, and a resumed walk continues with the next one.
    const Ref<DomEventListener> listener = listeners_[next_listener_++];
    if (!listener->Wants(event_.GetTypeForListeners(), event_.GetCustomName(), stop_->phase)) continue;
    RETURN_IF_ERROR(listener->HandleEvent(event_, this));
    started = true;
    return STATUS_OK;
  }
  return STATUS_OK;
}

// Runs in slices: a listener or user script that blocks this thread makes it return, and the next
// call picks up from `stop_`, `next_listener_` and `cursor_`. A set `stop_` means that a target's
// listeners are not yet used up.
Status EventThread::Execute(int&) {
  SetStarted(true);
  if (!path_built_) {
    path_built_ = true;
    RETURN_IF_ERROR(BuildPath());
  }
  for (;;) {
    if (stop_) {
      bool started = false;
      if (const Status status = CallNextListener(started); IsError(status)) {
        event_.SetCurrentTarget(nullptr);
        SetFinished(true);
        return OnlyMemoryMatters(status);
      }
      // The listener's thread stands in front of this one; the walk goes on when it is done.
      if (started && IsBlocked()) return STATUS_OK;
      if (started) continue;
      // Propagation is checked between targets and not between listeners, so stopping it does not
      // silence the others at the same object. A place already noted is kept.
      if (event_.IsPropagationStopped() && !event_.GetStoppedAt()) event_.NoteStoppedAt(*stop_->object, stop_->phase);
      stop_.reset();
      listeners_.clear();
    }
    const std::optional<Stop> stop = NextTarget();
    if (!stop) break;
    if (SkipsTarget(*stop->object)) continue;
    const DomEventTarget* listeners = ListenersOf(stop->object);
    if (!listeners) continue;
    stop_ = stop;
    event_.SetPhase(stop->phase);
    event_.SetCurrentTarget(stop->object);
    listeners_ = listeners->GetListeners();
    next_listener_ = 0;
  }
  // The user's scripts hear of the event once it has walked its path, and may undo its prevention first.
  if (!std::exchange(after_hooks_sent_, true)) {
    if (UserJsManager* user_scripts = environment_.GetUserJsManager()) {
      const Status hooked = user_scripts->AfterEvent(event_, *this);
      if (hooked == STATUS_NO_MEMORY) return hooked;
      // If the hook blocks this thread, the next Execute finds no further target and comes back
      // with the flag set, so it goes straight on to the default action.
      if (hooked == STATUS_SCRIPT_QUEUED && IsBlocked()) return STATUS_OK;
    }
  }
  SetFinished();
  return RunDefaultAction(false);
}

Status EventThread::Signal(enum Signal signal) {
  Status status = STATUS_OK;
  // An event cancelled before its default action still gets the call, with `cancelled` true. The
  // base class hears the signal even if that failed, and the first error is the one returned.
  if (signal == Signal::Cancelled && !default_done_) status = RunDefaultAction(true);
  const Status signalled = EsThread::Signal(signal);
  return IsError(status) ? status : signalled;
}

EsThreadInfo EventThread::GetInfo() const {
  EsThreadInfo info = EsThread::GetInfo();
  info.event_type = event_.GetType();
  info.event_target = ElementOf(event_.GetTargetObject());
  info.is_window_event = event_.Has(DomEventFlag::WindowLevel);
  info.is_synthetic_event = event_.Has(DomEventFlag::Synthetic);
  return info;
}

bool EventThread::HasOwnOrigin() const {
  const EsThread* interrupted = GetInterruptedThread();
  return EsThread::HasOwnOrigin() ||
         (event_.GetType() == DomEventType::Unload && interrupted->GetType() == Kind::TerminatingAction);
}

WideString EventThread::GetInfoString() const { return Concat(u"Event thread: ", event_.GetTypeName()); }

Status SendEvent(DomEnvironment& environment, DomEvent& event, EsThread* interrupted, EventThread** sent) {
  auto thread = std::make_unique<EventThread>(event, environment);
  // The pointer is taken before ownership moves to the scheduler, and handed out only for a queued
  // thread, since one that was refused need not exist any more.
  EventThread* const made = thread.get();
  const Status status = environment.GetScheduler().AddRunnable(std::move(thread), interrupted);
  if (sent) *sent = status == STATUS_SCRIPT_QUEUED ? made : nullptr;
  return status;
}

}  // namespace torvi
