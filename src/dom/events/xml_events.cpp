// Listeners that documents declare with the XML Events attributes, and the scripts that handle their events.

#include "dom/events/xml_events.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "document/document_parts.h"
#include "document/dom_access/dom_nodes.h"
#include "document/event_type_table.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "dom/core/dom_runtime.h"
#include "dom/debug/xml_text_tree.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event.h"
#include "dom/events/dom_event_target.h"
#include "dom/events/environment_events.h"
#include "dom/events/event_thread.h"
#include "dom/ls/ls_loader.h"
#include "dom/nodes/dom_node.h"
#include "dom/threads/es_thread.h"
#include "dom/threads/script_scheduler.h"
#include "foundation/console/message_console.h"
#include "foundation/strings/ascii.h"
#include "script/es_context.h"
#include "script/heap/es_heap.h"
#include "script/objects/es_object.h"
#include "url/url_api.h"
#include "xml/names/xml_names.h"

namespace torvi {
namespace {

// For an element outside the document this is the top of its detached subtree, which is what
// IsInDocument tells apart from the root.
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
  // Without a root this compares with null and is false, so no element stands for the window.
  if (!root || !root->IsMatchingType(ElementType::Html)) return &observer == root;
  const HtmlElement* parent = observer.ParentActual();
  return observer.IsMatchingType(ElementType::Body) ||
         (observer.IsMatchingType(ElementType::Frameset) && parent && parent->IsMatchingType(ElementType::Html));
}

bool IsHandlerElement(const HtmlElement& element) {
  return element.IsMatchingType(ElementType::Script) || element.IsMatchingType(SvgElementType::Handler);
}

/// The text of a handler element found in another document, and whether it is SVG's.
struct ForeignHandler {
  // Empty when the element that bears the id is no handler, or is a handler without text;
  // OnLoadEnded treats both as a failed load.
  WideString text;
  bool svg = false;
};

/// Finds the handler element of another document by its id, resolving the namespaces that its ancestors declare.
class ForeignHandlerSearch {
 public:
  explicit ForeignHandlerSearch(WideView id) : id_(id) {}

  // Walks depth first in document order and stops at the first element with the id. The namespace
  // declarations in scope are kept as a stack, so each element must leave `declarations_` as long
  // as it found it.
  std::optional<ForeignHandler> Find(const XmlTextNode& node, int depth = 0) {
    if (node.kind != XmlTextNode::Kind::Element || depth > kMaxDepth) return std::nullopt;
    const size_t scope = declarations_.size();
    // All declarations of the element are gathered before it is judged, because they apply to its
    // own name as well, wherever they stand among its attributes.
    for (const auto& [name, value] : node.attributes) {
      if (name == u"xmlns") declarations_.emplace_back(WideString(), value);
      // The prefix starts after the six characters of "xmlns:", so "xmlns:s" declares "s"; the
      // default namespace is kept under an empty prefix.
      if (name.starts_with(u"xmlns:")) declarations_.emplace_back(name.substr(6), value);
    }
    std::optional<ForeignHandler> found = IsNamed(node) ? AsHandler(node) : std::nullopt;
    for (size_t i = 0; !found && i < node.children.size(); ++i) found = Find(*node.children[i], depth + 1);
    // Drops this element's declarations, so that its following siblings do not see them.
    declarations_.resize(scope);
    return found;
  }

 private:
  // Bounds the recursion of both Find and AppendText; what lies deeper is ignored.
  static constexpr int kMaxDepth = 512;

  bool IsNamed(const XmlTextNode& node) const {
    return std::ranges::any_of(node.attributes, [&](const auto& attribute) {
      return (attribute.first == u"id" || attribute.first == u"xml:id") && attribute.second == id_;
    });
  }

  // Searches from the newest declaration back, so an inner one hides an outer one of the same
  // prefix. An undeclared prefix gives an empty name, which matches neither handler namespace.
  WideView NamespaceOf(WideView prefix) const {
    for (auto it = declarations_.rbegin(); it != declarations_.rend(); ++it)
      if (it->first == prefix) return it->second;
    return {};
  }

  /// Found, even when it is no handler: an id names one element.
  std::optional<ForeignHandler> AsHandler(const XmlTextNode& node) const {
    // Splits "s:handler" into the prefix "s" and the local name "handler"; a name without a colon
    // has an empty prefix and so takes the default namespace.
    const WideView name = node.name;
    const size_t colon = name.find(u':');
    const WideView prefix = colon == WideView::npos ? WideView() : name.substr(0, colon);
    const WideView local = colon == WideView::npos ? name : name.substr(colon + 1);
    const WideView uri = NamespaceOf(prefix);
    ForeignHandler handler;
    if (uri == kSvgNamespaceUri && local == u"handler") {
      handler.svg = true;
    } else if (uri != kXhtmlNamespaceUri || local != u"script") {
      return ForeignHandler{.text = {}, .svg = false};
    }
    AppendText(node, handler.text, 0);
    return handler;
  }

  // Joins the text of all descendants in document order, not only that of direct children.
  static void AppendText(const XmlTextNode& node, WideString& text, int depth) {
    if (node.kind == XmlTextNode::Kind::Text) text += node.text;
    if (depth > kMaxDepth) return;
    for (const auto& child : node.children) AppendText(*child, text, depth + 1);
  }

  WideView id_;
  std::vector<std::pair<WideString, WideString>> declarations_;
};

}  // namespace

/// Brings a listener's handler from another document: loads that document whole, takes the text of the element that
/// the reference's fragment names, and lets the handler calls that waited for it run.
class ExternalHandlerLoader final : private LSLoaderClient {
 public:
  // Leaves Loading once and does not return to it; another attempt needs a new loader.
  enum class State { Loading, Arrived, Failed };

  ExternalHandlerLoader(XmlEventsListener& owner, DomEnvironment& environment, const Url& url)
      : owner_(owner), url_(url), loader_(*this, environment) {}
  ~ExternalHandlerLoader() override {
    // Stopped first, so that no further load callback reaches an object that is being taken apart.
    loader_.Stop();
    // Calls that still wait end without running anything.
    for (Waiting& waiting : waiting_) Release(waiting, nullptr);
  }

  // Kept apart from construction because a load's end calls back through the owner, which must
  // already hold this loader in `external_`. The fragment is cut from the request and serves later
  // as the id to look for.
  void Start(const Url& referrer) {
    if (IsError(loader_.Start(url_.WithRelative(std::nullopt), referrer))) state_ = State::Failed;
  }
  State state() const { return state_; }
  const ForeignHandler& handler() const { return handler_; }

  /// A call of the handler that is held back until it has arrived.
  void AddWaiting(EsThread& thread, EsObject& event) {
    // The list is out of the collector's sight, so the event is protected for as long as the call
    // waits; Release undoes it.
    EsHeap::Get().Protect(event);
    waiting_.push_back({&thread, &event});
  }

 private:
  struct Waiting {
    // Weak, because the scheduler owns the thread and it may be gone before the handler arrives.
    Weak<EsThread> thread;
    EsObject* event;
  };

  void OnResponseHeaders(const Url&) override {}
  void OnResponseText(const Url&, WideView text) override { source_ += text; }
  void OnLoadEnded(const Url&, LoadEnd end) override {
    std::unique_ptr<XmlTextNode> root;
    std::optional<ForeignHandler> found;
    // Only a complete load that parses is searched. The fragment is the id: for "h.xml#go" the
    // element with id "go" is looked for.
    if (end == LoadEnd::Completed && IsOk(XmlTextTree::Parse(source_, root)) && root)
      found = ForeignHandlerSearch(url_.RelativeName()).Find(*root);
    WideString().swap(source_);
    // The state and the handler must both be set before CompileExternalHandler is called, since it
    // reads them back through the owner.
    state_ = found && !found->text.empty() ? State::Arrived : State::Failed;
    if (found) handler_ = std::move(*found);
    EsObject* function = nullptr;
    if (state_ == State::Arrived) function = owner_.CompileExternalHandler();
    // The list is taken out of the member first, so that a call is released once only, even if
    // this loader is destroyed later. After a failed load or compilation `function` is null and
    // the calls end with nothing done.
    for (Waiting& waiting : std::exchange(waiting_, {})) Release(waiting, function);
  }

  /// Lets a held call go on: with the function to call, or with nothing to do.
  static void Release(Waiting& waiting, EsObject* function) {
    // Null when the thread ended while it waited; then only the event's protection is left to
    // undo.
    EsThread* thread = waiting.thread.get();
    if (thread && function) {
      const EsExportedValue argument = waiting.event;
      IgnoreStatus(thread->SetCall(*function, {&argument, 1}));
    }
    // Comes after SetCall, so that the event stays protected until the call has been handed to the
    // thread.
    EsHeap::Get().Unprotect(*waiting.event);
    if (thread && thread->GetBlockType() == EsThread::BlockType::ExternalOperation)
      IgnoreStatus(thread->Unblock(EsThread::BlockType::ExternalOperation));
  }

  XmlEventsListener& owner_;
  Url url_;
  LSLoader loader_;
  WideString source_;
  State state_ = State::Loading;
  ForeignHandler handler_;
  std::vector<Waiting> waiting_;
};

XmlEventsDomListener::XmlEventsDomListener(XmlEventsListener& owner, WideView event_name, bool capture)
    : owner_(owner), name_(event_name), capture_(capture) {
  // A name that the table does not know becomes Custom, and Wants then compares the name itself.
  type_ = EventTypeFromName(event_name);
  if (type_ == DomEventType::None) type_ = DomEventType::Custom;
}

bool XmlEventsDomListener::Wants(DomEventType type, WideView name, EventPhase phase) const {
  if (type != type_ || (type == DomEventType::Custom && name != name_)) return false;
  // A listener without capture takes every phase but the capturing one, so also the target's own;
  // one with capture takes the capturing phase alone.
  return phase == EventPhase::Any || capture_ == (phase == EventPhase::Capturing);
}

Status XmlEventsDomListener::HandleEvent(DomEvent& event) { return owner_.Handle(event); }

XmlEventsListener::XmlEventsListener(HtmlElement& element, DomEnvironment& environment)
    : element_(element), environment_(&environment) {}

// One listener per element, made on first use and owned by the element's attribute. It registers
// with no event target until an attribute is set or the tree changes.
XmlEventsListener& XmlEventsListener::Of(HtmlElement& element, DomEnvironment& environment) {
  auto* listener = element.GetObjectAttr<XmlEventsListener>(InternalAttr::EventListeners);
  if (!listener) {
    std::unique_ptr<XmlEventsListener> made(new XmlEventsListener(element, environment));
    listener = made.get();
    element.SetAttr(InternalAttr::EventListeners, AttrValue::Object(std::move(made)));
  }
  // A listener that moves to a new environment loads its handler anew there.
  if (listener->environment_ != &environment) listener->external_.reset();
  // Set after the old loader is gone, as that loader was made with the former environment.
  listener->environment_ = &environment;
  environment.GetEvents().AddXmlEventsListener(*listener);
  return *listener;
}

XmlEventsListener::~XmlEventsListener() {
  // Goes first, while the rest of the listener is still whole: its destructor lets the held calls
  // end.
  external_.reset();
  Unregister();
  if (function_) EsHeap::Get().Unprotect(*function_);
}

// Registers anew after each attribute, so the order in which they are set does not matter; until
// there is an event name and an observer, Register stops early.
void XmlEventsListener::SetAttribute(XmlEventsAttr attribute, WideView value) {
  switch (attribute) {
    case XmlEventsAttr::Event: event_name_ = value; break;
    case XmlEventsAttr::Observer: observer_id_ = WideString(value); break;
    case XmlEventsAttr::Target: target_id_ = WideString(value); break;
    case XmlEventsAttr::Handler:
      handler_reference_ = WideString(value);
      // The loaded text belongs to the old reference. Calls that wait for it end without running,
      // and Register starts the load of the new one.
      external_.reset();
      break;
    case XmlEventsAttr::Phase: capture_ = value == u"capture"; break;
    case XmlEventsAttr::Propagate: stop_ = value == u"stop"; break;
    case XmlEventsAttr::DefaultAction: cancel_ = value == u"cancel"; break;
  }
  Register();
}

// An observer id is decisive: if no element has it there is no observer, rather than a fallback.
// Without an id, a listener with a handler reference observes its own element, and one without
// observes its parent.
HtmlElement* XmlEventsListener::FindObserver() const {
  if (!IsInDocument(element_)) return nullptr;
  if (observer_id_) {
    const LogicalDocument* document = element_.GetRootDocument();
    return document ? document->GetElementById(*observer_id_) : nullptr;
  }
  if (handler_reference_) return &element_;
  return element_.ParentActual();
}

// The listener is taken off its target before it is freed.
void XmlEventsListener::Unregister() {
  if (!registered_) return;
  if (DomObject* owner = registered_->target_owner())
    if (DomEventTarget* target = owner->GetEventTarget())
      target->RemoveListener(*DomEventListener::FromNative(*registered_));
  registered_.reset();
}

// Starts from a clean slate, so it may be called at any time and leaves at most one registration.
// `observer` overrides the search; OnInserted uses this for an element that the document does not
// yet find by its id.
void XmlEventsListener::Register(HtmlElement* observer) {
  Unregister();
  // Begun as soon as the element is in the document, even without an event name or observer, so
  // the handler may be there before the first event.
  if (IsInDocument(element_)) StartExternalLoad();
  observer_ = observer ? observer : FindObserver();
  if (event_name_.empty() || !observer_) return;
  DomObject* owner = nullptr;
  auto listener = std::make_unique<XmlEventsDomListener>(*this, event_name_, capture_);
  const DomEventType type = EventTypeFromName(event_name_);
  // A window-level event observed at BODY, say, is listened for at the window; other events stay
  // at the element's own node.
  if (EventTypeIsWindowLevel(type) && StandsForWindow(*observer_, element_.GetRootDocument())) {
    owner = &environment_->GetWindow();
  } else {
    DomNode* node = nullptr;
    if (IsError(environment_->GetNodeObject(*observer_, node))) return;
    owner = node;
  }
  // Event targets are made on demand, so an object without listeners may have none yet.
  if (!owner->GetEventTarget() && IsError(owner->CreateEventTarget())) return;
  listener->set_target_owner(owner);
  owner->GetEventTarget()->AddListener(DomEventListener::FromNative(*listener));
  registered_ = std::move(listener);
}

void XmlEventsListener::OnInserted(HtmlElement& subtree) {
  // With an observer id any insertion may bring the observer; without one only the listener's own
  // place counts.
  if (!Contains(subtree, &element_) && !observer_id_) return;
  Register();
  // The document learns the ids of an inserted subtree only after it has told of it: an element of the observer's id
  // in the subtree that stands before the observer found takes its place. Only a subtree before the observer can
  // hold one, and only among its nodes that the document registers.
  if (!observer_id_ || !IsInDocument(element_) || !IsInDocument(subtree)) return;
  if (observer_ && !subtree.Precedes(observer_)) return;
  HtmlElement* inserted =
      FindElement(MarkedActualSubtree(subtree, ElementFlag::NotableBelow),
                  [&](const HtmlElement& each) { return each.IsElement() && each.GetId() == *observer_id_; });
  // Document order decides between elements of the same id. The new one wins only if it stands
  // before the present observer, or if there is none.
  if (inserted && inserted != observer_ && (!observer_ || inserted->Precedes(observer_))) Register(inserted);
}

void XmlEventsListener::OnRemoved(HtmlElement& subtree) {
  // The observer may go while the listener stays, so both are checked; Register then drops the old
  // target and looks for another.
  if (Contains(subtree, &element_) || Contains(subtree, observer_)) Register();
}

void XmlEventsListener::OnIdChanged(HtmlElement&) {
  // Whichever element changed, the id may now name another observer, or none.
  if (observer_id_) Register();
}

HtmlElement* XmlEventsListener::FindHandlerElement() const {
  // Without a reference the listener's element is itself the handler, if it is a script or an SVG
  // handler.
  if (!handler_reference_) return IsHandlerElement(element_) ? &element_ : nullptr;
  const WideView reference = *handler_reference_;
  // "#" and an id: an element of this document.
  if (reference.size() < 2 || reference.front() != u'#') return nullptr;
  const LogicalDocument* document = element_.GetRootDocument();
  HtmlElement* handler = document ? document->GetElementById(reference.substr(1)) : nullptr;
  return handler && IsHandlerElement(*handler) ? handler : nullptr;
}

// Empty means that the handler is to be sought in this document; Handle chooses its path by this.
std::optional<Url> XmlEventsListener::ExternalHandlerUrl() const {
  if (!handler_reference_) return std::nullopt;
  const WideView reference = *handler_reference_;
  // Searching from the second character leaves out "#go", which names an element here. "h.xml#go"
  // has its hash at 5 and passes; "h.xml#" has nothing after it and does not.
  const size_t hash = reference.find(u'#', 1);
  const DocumentParts* document = environment_->GetDocumentParts();
  if (hash == WideView::npos || hash + 1 == reference.size() || !document) return std::nullopt;
  Url url = UrlApi::GetRelativeUrl(document->GetUrl(), reference);
  // Urls compare without their fragments.
  if (url.IsEmpty() || url == document->GetUrl()) return std::nullopt;
  return url;
}

void XmlEventsListener::StartExternalLoad() {
  // A failed loader is kept too, so a bad reference is not requested again at each Register.
  if (external_) return;
  const std::optional<Url> url = ExternalHandlerUrl();
  if (!url) return;
  external_ = std::make_unique<ExternalHandlerLoader>(*this, *environment_, *url);
  // The document parts cannot be null here: ExternalHandlerUrl gives no URL without them.
  external_->Start(environment_->GetDocumentParts()->GetUrl());
}

// Leaves the result in `function_`, which may be null although the status is OK: for empty text,
// or after a compile error, which goes to the console. Callers must test it. Only running out of
// memory is returned as an error.
Status XmlEventsListener::CompileHandler(const HtmlElement* element, WideString text, bool svg, DomRuntime& runtime) {
  // The text is compared as well as the element, so a script whose content has changed is compiled
  // again.
  if (function_ && element == compiled_element_ && text == compiled_text_) return STATUS_OK;
  if (function_) EsHeap::Get().Unprotect(*std::exchange(function_, nullptr));
  if (text.empty()) return STATUS_OK;
  // An SVG handler knows the event as "evt" too.
  const WideView prefix = svg ? u"var evt=event;" : u"";
  const WideView pieces[] = {prefix, text};
  const WideView parameter = u"event";
  WideString error;
  EsObject* function = nullptr;
  const Status status = runtime.CompileFunction(
      {.source_pieces = pieces, .options = {.is_function = true}, .error_text = &error}, {&parameter, 1}, {}, function);
  if (status == STATUS_NO_MEMORY) return status;
  if (IsError(status) || !function) {
    const DocumentParts* document = environment_->GetDocumentParts();
    PostConsoleMessage({.source = ConsoleSource::JavaScript,
                        .url = document ? document->GetUrl().UniName() : WideString(),
                        .context = u"while handling event",
                        .message = error});
    return STATUS_OK;
  }
  // The listener is no engine object that the collector traces, so it protects the function
  // itself; the next compilation or the destructor releases it.
  EsHeap::Get().Protect(*function);
  function_ = function;
  compiled_element_ = element;
  compiled_text_ = std::move(text);
  return STATUS_OK;
}

// Null before the handler has arrived and when it does not compile. The function still belongs to
// the listener.
EsObject* XmlEventsListener::CompileExternalHandler() {
  if (!external_ || external_->state() != ExternalHandlerLoader::State::Arrived) return nullptr;
  const ForeignHandler& handler = external_->handler();
  // A null element marks a compilation from another document, so it is never mistaken for that of
  // a local handler.
  if (IsError(CompileHandler(nullptr, handler.text, handler.svg, environment_->GetRuntime()))) return nullptr;
  return function_;
}

// Runs the handler in a thread of its own, queued with the event's thread as the one it comes
// from. With `hold` the thread is queued without a call, which ExternalHandlerLoader supplies once
// the text is there.
Status XmlEventsListener::QueueHandlerCall(DomEvent& event, DomRuntime& runtime, bool hold) {
  EsObject* event_object = event.GetEngineObject();
  if (hold && !event_object) return STATUS_OK;
  std::unique_ptr<EsContext> context = runtime.CreateContext(nullptr);
  if (!context) return STATUS_OK;
  auto thread = std::make_unique<EsThread>(std::move(context));
  EsThread& queued = *thread;
  if (hold) {
    // Blocked before it joins the queue, so that it cannot run before its handler is there.
    thread->Block(EsThread::BlockType::ExternalOperation);
  } else {
    const EsExportedValue argument = event_object;
    // Needs `function_`, so callers that do not hold must have compiled the handler first.
    RETURN_IF_ERROR(thread->SetCall(*function_, {&argument, 1}));
  }
  const Status status = environment_->GetScheduler().AddRunnable(std::move(thread), event.GetThread());
  RETURN_IF_ERROR(status);
  // A refused thread is gone already.
  if (hold && status == STATUS_SCRIPT_QUEUED) external_->AddWaiting(queued, *event_object);
  return status;
}

Status XmlEventsListener::Handle(DomEvent& event) {
  if (target_id_) {
    // With a target id, events at other elements are passed over before anything is compiled or
    // queued.
    const HtmlElement* target = event.GetTargetElement();
    if (!target || !EqualsIgnoreCase(target->GetId(), *target_id_)) return STATUS_OK;
  }
  DomRuntime* runtime = event.GetDomRuntime();
  if (!runtime) return STATUS_OK;
  if (ExternalHandlerUrl()) {
    // A load that failed, or never started, leaves the events unhandled.
    if (!external_ || external_->state() == ExternalHandlerLoader::State::Failed) return STATUS_OK;
    // While the load still runs the call is queued and held, so the event is not lost.
    const bool arrived = external_->state() == ExternalHandlerLoader::State::Arrived;
    if (arrived && !CompileExternalHandler()) return STATUS_OK;
    RETURN_IF_ERROR(QueueHandlerCall(event, *runtime, !arrived));
  } else {
    HtmlElement* handler = FindHandlerElement();
    if (!handler) return STATUS_OK;
    // Called for each event, but it compiles only when the handler element or its text differs
    // from the last time.
    RETURN_IF_ERROR(CompileHandler(handler, GetDomTextContent(*handler), handler->IsSvg(), *runtime));
    if (!function_) return STATUS_OK;
    RETURN_IF_ERROR(QueueHandlerCall(event, *runtime, false));
  }
  // Reached only when a handler was found, so a listener without one neither stops nor cancels the
  // event. Both take effect during this dispatch, without waiting for a held handler to arrive.
  if (stop_) event.StopPropagation();
  if (cancel_) event.PreventDefault();
  return STATUS_OK;
}

}  // namespace torvi
