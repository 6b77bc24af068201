// Listeners that documents declare with the XML Events attributes, and the scripts that handle their events.

#include "dom/events/xml_events.h"

#include "browsing/frames_document.h"
#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event.h"
#include "dom/events/dom_event_target.h"
#include "dom/events/environment_events.h"
#include "dom/events/event_thread.h"
#include "dom/nodes/dom_node.h"
#include "dom/threads/es_thread.h"
#include "dom/threads/script_scheduler.h"
#include "foundation/console/message_console.h"
#include "foundation/strings/ascii.h"
#include "script/es_context.h"
#include "script/heap/es_heap.h"
#include "script/objects/es_object.h"

namespace torvi {
namespace {

HtmlElement& TopOf(HtmlElement& element) {
  HtmlElement* top = &element;
  while (top->parent()) top = top->parent();
  return *top;
}

bool IsInDocument(HtmlElement& element) { return TopOf(element).IsRoot(); }

bool Contains(const HtmlElement& subtree, const HtmlElement* element) {
  return element && (element == &subtree || subtree.IsAncestorOf(element));
}

/// The element that stands for the window in the document: BODY, or a top FRAMESET, where the root is HTML; in
/// other documents the root itself.
bool StandsForWindow(const HtmlElement& observer, const LogicalDocument* document) {
  const HtmlElement* root = document ? document->document_element() : nullptr;
  if (!root || !root->IsMatchingType(ElementType::Html)) return &observer == root;
  const HtmlElement* parent = observer.ParentActual();
  return observer.IsMatchingType(ElementType::Body) ||
         (observer.IsMatchingType(ElementType::Frameset) && parent && parent->IsMatchingType(ElementType::Html));
}

bool IsHandlerElement(const HtmlElement& element) {
  return element.IsMatchingType(ElementType::Script) || element.IsMatchingType(SvgElementType::Handler);
}

}  // namespace

XmlEventsDomListener::XmlEventsDomListener(XmlEventsListener& owner, WideView event_name, bool capture)
    : owner_(owner), name_(event_name), capture_(capture) {
  type_ = EventTypeFromName(event_name, EventNameMatch::Exact);
  if (type_ == DomEventType::None) type_ = DomEventType::Custom;
}

bool XmlEventsDomListener::Wants(DomEventType type, WideView name, EventPhase phase) const {
  if (type != type_ || (type == DomEventType::Custom && name != name_)) return false;
  return phase == EventPhase::Any || capture_ == (phase == EventPhase::Capturing);
}

Status XmlEventsDomListener::HandleEvent(DomEvent& event) { return owner_.Handle(event); }

XmlEventsListener::XmlEventsListener(HtmlElement& element, DomEnvironment& environment)
    : element_(element), environment_(&environment) {}

XmlEventsListener& XmlEventsListener::Of(HtmlElement& element, DomEnvironment& environment) {
  auto* listener = element.GetObjectAttr<XmlEventsListener>(InternalAttr::EventListeners);
  if (!listener) {
    std::unique_ptr<XmlEventsListener> made(new XmlEventsListener(element, environment));
    listener = made.get();
    element.SetAttr(InternalAttr::EventListeners, AttrValue::Object(std::move(made)));
  }
  listener->environment_ = &environment;
  environment.GetEvents().AddXmlEventsListener(*listener);
  return *listener;
}

XmlEventsListener::~XmlEventsListener() {
  Unregister();
  if (function_) EsHeap::Get().Unprotect(*function_);
}

void XmlEventsListener::SetAttribute(XmlEventsAttr attribute, WideView value) {
  switch (attribute) {
    case XmlEventsAttr::Event: event_name_ = value; break;
    case XmlEventsAttr::Observer: observer_id_ = WideString(value); break;
    case XmlEventsAttr::Target: target_id_ = WideString(value); break;
    case XmlEventsAttr::Handler: handler_reference_ = WideString(value); break;
    case XmlEventsAttr::Phase: capture_ = value == u"capture"; break;
    case XmlEventsAttr::Propagate: stop_ = value == u"stop"; break;
    case XmlEventsAttr::DefaultAction: cancel_ = value == u"cancel"; break;
  }
  Register();
}

HtmlElement* XmlEventsListener::FindObserver() const {
  if (!IsInDocument(element_)) return nullptr;
  if (observer_id_) {
    const LogicalDocument* document = element_.GetRootDocument();
    return document ? document->GetElementById(*observer_id_) : nullptr;
  }
  if (handler_reference_) return &element_;
  return element_.ParentActual();
}

void XmlEventsListener::Unregister() {
  if (!registered_) return;
  if (DomObject* owner = registered_->target_owner())
    if (DomEventTarget* target = owner->GetEventTarget())
      target->RemoveListener(*DomEventListener::FromNative(*registered_));
  registered_.reset();
}

void XmlEventsListener::Register() {
  Unregister();
  observer_ = FindObserver();
  if (event_name_.empty() || !observer_) return;
  DomObject* owner = nullptr;
  auto listener = std::make_unique<XmlEventsDomListener>(*this, event_name_, capture_);
  const DomEventType type = EventTypeFromName(event_name_, EventNameMatch::Exact);
  if (EventTypeIsWindowLevel(type) && StandsForWindow(*observer_, element_.GetRootDocument())) {
    owner = &environment_->GetWindow();
  } else {
    DomNode* node = nullptr;
    if (IsError(environment_->GetNodeObject(*observer_, node))) return;
    owner = node;
  }
  if (!owner->GetEventTarget() && IsError(owner->CreateEventTarget())) return;
  listener->set_target_owner(owner);
  owner->GetEventTarget()->AddListener(DomEventListener::FromNative(*listener));
  registered_ = std::move(listener);
}

void XmlEventsListener::OnInserted(HtmlElement& subtree) {
  if (Contains(subtree, &element_) || observer_id_) Register();
}

void XmlEventsListener::OnRemoved(HtmlElement& subtree) {
  if (Contains(subtree, &element_) || Contains(subtree, observer_)) Register();
}

void XmlEventsListener::OnIdChanged(HtmlElement&) {
  if (observer_id_) Register();
}

HtmlElement* XmlEventsListener::FindHandlerElement() const {
  if (!handler_reference_) return IsHandlerElement(element_) ? &element_ : nullptr;
  const WideView reference = *handler_reference_;
  // Only references into this document are followed: "#" and an id.
  if (reference.size() < 2 || reference.front() != u'#') return nullptr;
  const LogicalDocument* document = element_.GetRootDocument();
  HtmlElement* handler = document ? document->GetElementById(reference.substr(1)) : nullptr;
  return handler && IsHandlerElement(*handler) ? handler : nullptr;
}

Status XmlEventsListener::CompileHandler(HtmlElement& handler, DomEvent& event) {
  WideString text = GetDomTextContent(handler);
  if (function_ && &handler == compiled_element_ && text == compiled_text_) return STATUS_OK;
  if (function_) EsHeap::Get().Unprotect(*std::exchange(function_, nullptr));
  DomRuntime* runtime = event.GetDomRuntime();
  if (!runtime || text.empty()) return STATUS_OK;
  // An SVG handler knows the event as "evt" too.
  const WideView prefix = handler.IsSvg() ? u"var evt=event;" : u"";
  const WideView pieces[] = {prefix, text};
  const WideView parameter = u"event";
  WideString error;
  EsObject* function = nullptr;
  const Status status = runtime->CompileFunction(
      {.source_pieces = pieces, .options = {.is_function = true}, .error_text = &error}, {&parameter, 1}, {}, function);
  if (status == STATUS_NO_MEMORY) return status;
  if (IsError(status) || !function) {
    const FramesDocument* document = environment_->GetFramesDocument();
    PostConsoleMessage({.source = ConsoleSource::JavaScript,
                        .url = document ? document->GetUrl().UniName() : WideString(),
                        .context = u"while handling event",
                        .message = error});
    return STATUS_OK;
  }
  EsHeap::Get().Protect(*function);
  function_ = function;
  compiled_element_ = &handler;
  compiled_text_ = std::move(text);
  return STATUS_OK;
}

Status XmlEventsListener::Handle(DomEvent& event) {
  if (target_id_) {
    const HtmlElement* target = event.GetTargetElement();
    if (!target || !EqualsIgnoreCase(target->GetId(), *target_id_)) return STATUS_OK;
  }
  HtmlElement* handler = FindHandlerElement();
  if (!handler) return STATUS_OK;
  RETURN_IF_ERROR(CompileHandler(*handler, event));
  DomRuntime* runtime = event.GetDomRuntime();
  if (!function_ || !runtime) return STATUS_OK;

  std::unique_ptr<EsContext> context = runtime->CreateContext(nullptr);
  if (!context) return STATUS_OK;
  auto thread = std::make_unique<EsThread>(std::move(context));
  const EsExportedValue argument = event.GetEngineObject();
  RETURN_IF_ERROR(thread->SetCall(*function_, {&argument, 1}));
  EsThread* before = event.GetThread();
  const Status status = environment_->GetScheduler().AddRunnable(std::move(thread), before);
  RETURN_IF_ERROR(status);
  if (stop_) event.StopPropagation();
  if (cancel_) event.PreventDefault();
  return STATUS_OK;
}

}  // namespace torvi
