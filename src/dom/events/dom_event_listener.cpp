// Listener records: what each kind wants, when two are the same listener, and what they keep alive.

#include "dom/events/dom_event_listener.h"

#include "document/document_parts.h"
#include "document/html_element.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event.h"
#include "dom/events/event_thread.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_node.h"
#include "dom/threads/es_thread.h"
#include "dom/threads/script_scheduler.h"
#include "dom/userjs/user_js_manager.h"
#include "forms/form_elements.h"
#include "foundation/console/message_console.h"
#include "foundation/strings/ascii.h"
#include "script/es_context.h"
#include "script/heap/es_heap.h"
#include "script/objects/es_object.h"

namespace torvi {
namespace {

/// Tells the event when a handler's call ended with false: that prevents the default action.
class HandlerResult final : public EsThreadListener {
 public:
  // The handler's thread may end long after this call, and event_ is a bare reference, so the
  // event's engine object is protected from the collector until the destructor releases it.
  explicit HandlerResult(DomEvent& event) : event_(event) {
    if (EsObject* engine = event_.GetEngineObject()) EsHeap::Get().Protect(*engine);
  }
  ~HandlerResult() override {
    if (EsObject* engine = event_.GetEngineObject()) EsHeap::Get().Unprotect(*engine);
  }

  Status OnSignal(EsThread& thread, int signal) override {
    // A notice comes while the thread is still going, so the listener stays; any other signal is
    // taken as the end.
    if (signal == static_cast<int>(EsThread::Signal::Notice)) return STATUS_OK;
    EsExportedValue result;
    // Only a thread that finished without failing and left a result has a say. The result must be
    // the boolean false itself: a handler that returns 0 or nothing leaves the default action
    // alone.
    if (signal == static_cast<int>(EsThread::Signal::Finished) && !thread.IsFailed() && thread.HasResultValue() &&
        IsOk(thread.GetResult(result))) {
      if (const bool* value = std::get_if<bool>(&result); value && !*value) event_.PreventDefault();
    }
    // Made with new in DomEventListener::HandleEvent and owned by nobody else, so it deletes
    // itself at the end; no member may be used after this.
    delete this;
    return STATUS_OK;
  }

 private:
  DomEvent& event_;
};

/// The objects whose properties a handler written as text sees as variables, the outermost first: the document,
/// the form of a form control or of the element's nearest FORM, and the target itself.
Status HandlerScope(DomObject& target, std::vector<EsObject*>& scope) {
  // A target that is no node, such as a window, has neither document nor form around it and is the
  // whole scope.
  if (!target.Is(DomKind::Node)) {
    scope.push_back(target.GetEngineObject());
    return STATUS_OK;
  }
  auto& node = static_cast<DomNode&>(target);
  if (DomDocument* document = node.GetOwnerDocument()) scope.push_back(document->GetEngineObject());
  HtmlElement* element = node.GetTreeElement();
  DomEnvironment* environment = target.GetEnvironment();
  if (element && element->IsElement() && environment) {
    // A form control asks for the form it belongs to, which needs the document's parts; other
    // elements look up the tree. For a SPAN inside a FORM the scope becomes document, form, span,
    // so a name found on the span hides the form's.
    HtmlElement* form = element->IsFormControl() ? FindFormOfElement(environment->GetDocumentParts(), *element)
                                                 : element->FindAncestor(ElementType::Form);
    if (form) {
      DomNode* form_node = nullptr;
      RETURN_IF_ERROR(environment->GetNodeObject(*form, form_node));
      scope.push_back(form_node->GetEngineObject());
    }
  }
  scope.push_back(target.GetEngineObject());
  return STATUS_OK;
}

bool IsSvgNode(const DomObject& target) {
  const HtmlElement* element =
      target.Is(DomKind::Node) ? static_cast<const DomNode&>(target).GetTreeElement() : nullptr;
  return element && element->IsSvg();
}

void ReportCompileError(DomObject& target, WideView message) {
  const DocumentParts* document = DomEnvironment::DocumentPartsOf(target);
  PostConsoleMessage({.source = ConsoleSource::JavaScript,
                      .url = document ? document->GetUrl().UniName() : WideString(),
                      .context = u"in event handler",
                      .message = WideString(message)});
}

}  // namespace

// The function is held by a plain pointer that Trace marks, so the listener has to be reachable by
// the collector's tracing for it to stay alive. Until OnAdded the listener wants no event.
Ref<DomEventListener> DomEventListener::FromFunction(DomEventType type, WideView name, bool capture,
                                                     EsObject& function) {
  Ref<DomEventListener> listener(new DomEventListener);
  listener->type_ = type;
  if (type == DomEventType::Custom) listener->custom_name_ = name;
  listener->capture_ = capture;
  listener->function_ = &function;
  return listener;
}

// Only stores the text; HandleEvent compiles it when the first event arrives. A null this_object
// means that the current target serves as "this".
Ref<DomEventListener> DomEventListener::FromHandlerText(DomEventType type, WideView text, EsObject* this_object,
                                                        bool false_prevents_default) {
  Ref<DomEventListener> listener(new DomEventListener);
  listener->type_ = type;
  listener->is_handler_ = true;
  listener->false_prevents_default_ = false_prevents_default;
  listener->this_object_ = this_object;
  listener->source_text_ = text;
  return listener;
}

Ref<DomEventListener> DomEventListener::FromHandlerFunction(DomEventType type, EsObject& function,
                                                            EsObject* this_object) {
  Ref<DomEventListener> listener(new DomEventListener);
  listener->type_ = type;
  listener->is_handler_ = true;
  listener->false_prevents_default_ = true;
  listener->this_object_ = this_object;
  listener->function_ = &function;
  return listener;
}

Ref<DomEventListener> DomEventListener::FromNative(DomNativeListener& native) {
  Ref<DomEventListener> listener(new DomEventListener);
  listener->native_ = &native;
  return listener;
}

// A native listener decides for itself. Otherwise a capturing listener hears only the capturing
// phase, and one that does not capture hears the rest, at the target included; EventPhase::Any
// skips that test. The event's type is folded first, because type_ is compared with the folded
// form.
bool DomEventListener::Wants(DomEventType type, WideView name, EventPhase phase) const {
  if (!registered_) return false;
  const DomEventType folded = EventTypeForListeners(type);
  if (native_) return native_->Wants(folded, name, phase);
  if (phase != EventPhase::Any && capture_ != (phase == EventPhase::Capturing)) return false;
  return folded == type_ && (type_ != DomEventType::Custom || EqualsIgnoreCase(name, custom_name_));
}

// Native listeners match by identity. Two handlers of the same type are equal whatever code they
// carry, since a target has one handler for a type; other listeners must also share function and
// capture.
bool DomEventListener::Equals(const DomEventListener& other) const {
  if (native_ || other.native_) return native_ == other.native_;
  if (type_ != other.type_ || is_handler_ != other.is_handler_) return false;
  if (type_ == DomEventType::Custom && custom_name_ != other.custom_name_) return false;
  return is_handler_ || (function_ == other.function_ && capture_ == other.capture_);
}

// Success does not promise a function: an empty text or a missing runtime also gives STATUS_OK, so
// callers must look at function_ afterwards.
Status DomEventListener::Compile(DomObject& target) {
  DomRuntime* runtime = target.GetDomRuntime();
  if (function_ || source_text_.empty() || !runtime) return STATUS_OK;
  std::vector<EsObject*> scope;
  RETURN_IF_ERROR(HandlerScope(target, scope));
  // The name under which the handler's text sees its event: "evt" on SVG elements and "event"
  // elsewhere.
  const WideView parameter = IsSvgNode(target) ? u"evt" : u"event";
  const WideView pieces[] = {source_text_};
  WideString error;
  EsObject* function = nullptr;
  const Status status =
      runtime->CompileFunction({.source_pieces = pieces, .options = {.is_function = true}, .error_text = &error},
                               {&parameter, 1}, scope, function);
  // Memory shortage goes up unreported, so that the caller can tell it from faulty text, which is
  // put on the console and becomes STATUS_ERROR.
  if (status == STATUS_NO_MEMORY) return status;
  if (IsError(status) || !function) {
    ReportCompileError(target, error);
    return STATUS_ERROR;
  }
  function_ = function;
  // Dropped only once the function is in place; after a failure the text remains and the next
  // event compiles it again.
  source_text_.clear();
  return STATUS_OK;
}

Status DomEventListener::HandleEvent(DomEvent& event, EsThread* interrupted) {
  if (native_) return native_->HandleEvent(event);
  DomObject* target = event.GetCurrentTarget();
  if (!target) return STATUS_OK;
  if (!function_) {
    // Only memory shortage is passed on. Text that does not compile has been reported already, and
    // the handler then does nothing while the dispatch carries on.
    if (RanOutOfMemory(Compile(*target))) return STATUS_NO_MEMORY;
    if (!function_) return STATUS_OK;
  }
  DomEnvironment* environment = target->GetEnvironment();
  DomRuntime* runtime = target->GetDomRuntime();
  if (!environment || !runtime) return STATUS_OK;

  // An object that is no function listens through its handleEvent method.
  EsObject* function = function_;
  EsObject* this_object = this_object_ ? this_object_ : target->GetEngineObject();
  if (function->GetClassName() != "Function") {
    const std::optional<EsExportedValue> method = function_->GetName(u"handleEvent");
    EsObject* const* callable = method ? std::get_if<EsObject*>(&*method) : nullptr;
    if (!callable || !*callable || (*callable)->ClassId() != EsClassId::Function) return STATUS_OK;
    // Here "this" is the listening object itself, in place of the current target or this_object_.
    this_object = function_;
    function = *callable;
  }

  std::unique_ptr<EsContext> context = runtime->CreateContext(this_object);
  if (!context) return STATUS_OK;
  auto thread = std::make_unique<EsThread>(std::move(context));
  const EsExportedValue argument = event.GetEngineObject();
  RETURN_IF_ERROR(thread->SetCall(*function, {&argument, 1}));
  // Attached before the thread is handed over, so that its end cannot be missed.
  if (is_handler_ && false_prevents_default_) thread->AddListener(*new HandlerResult(event));
  // The handler is queued in front of the script that the event interrupts or, without one, in
  // front of the event's own thread.
  EsThread* before = interrupted ? interrupted : event.GetThread();
  // Taken before the move below empties the unique_ptr. It is used only when the scheduler reports
  // the thread as queued.
  EsThread* const handler = thread.get();
  const Status status = environment->GetScheduler().AddRunnable(std::move(thread), before);
  if (IsError(status)) return status;
  // The user's scripts hear of the call first, and of its end.
  if (UserJsManager* user_scripts = environment->GetUserJsManager(); user_scripts && status == STATUS_SCRIPT_QUEUED)
    RETURN_IF_ERROR(user_scripts->BeforeEventListener(event, *function, *handler));
  return STATUS_OK;
}

void DomEventListener::Trace(EsHeap& heap) const {
  heap.Mark(this_object_);
  heap.Mark(function_);
}

// Wants reads this flag, so a listener removed in the middle of a dispatch is refused from then
// on, even if something still refers to it.
void DomEventListener::OnAdded(DomEventTarget& target) {
  registered_ = true;
  if (native_) native_->OnAdded(target);
}

void DomEventListener::OnRemoved(DomEventTarget& target) {
  registered_ = false;
  if (native_) native_->OnRemoved(target);
}

}  // namespace torvi
