/*
 * Ties one document to its scripts: it builds the window, runtime, scheduler and events, and
 * passes on to them what the tree, the loads and the user scripts report. Init has to succeed
 * before the rest is used. Close cuts the tie to the document, and from then on frames_document_
 * is null, which the lookups answer with null or a failure. Node objects are made lazily, when one
 * is first asked for. A DomEnvironmentScope sets the calling runtime and the owner of new nodes
 * for a stretch of code, and puts the former values back.
 */
#include "dom/environment/dom_environment_impl.h"

#include <algorithm>
#include <typeinfo>

#include "browsing/document_manager.h"
#include "browsing/documents/document_origin.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "document/attributes/attr_conversion.h"
#include "document/document_profile.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/scripts/document_scripts.h"
#include "document/scripts/script_element_list.h"
#include "document/tree/attribute_access.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_plugins.h"
#include "dom/events/environment_events.h"
#include "dom/ls/ls_loader.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_factory.h"
#include "dom/origin/security_manager.h"
#include "dom/threads/es_async_interface.h"
#include "dom/threads/script_scheduler.h"
#include "dom/threads/script_threads.h"
#include "dom/userjs/user_js_manager.h"
#include "dom/window/dom_web_ui.h"
#include "dom/window/dom_window.h"
#include "dom/xslt/dom_xslt_processor.h"
#include "foundation/core/status_condition.h"
#include "network/server_name.h"
#include "prefs/collections/script_prefs.h"
#include "svg/svg_engine.h"
#include "url/url_origin.h"

namespace torvi {

// Null from Close on, which is how the static lookups below come to answer null for a document
// that has gone while its objects live on.
DocumentParts* DomEnvironmentImpl::GetDocumentParts() const { return frames_document_; }

DocumentParts* DomEnvironment::DocumentPartsOf(const DomObject& object) {
  const DomEnvironment* environment = object.GetEnvironment();
  return environment ? environment->GetDocumentParts() : nullptr;
}

DocumentParts* DomEnvironment::DocumentPartsOf(const DomRuntime* runtime) {
  const DomEnvironment* environment = runtime ? runtime->GetEnvironment() : nullptr;
  return environment ? environment->GetDocumentParts() : nullptr;
}

LogicalDocument* DomEnvironment::GetLogicalDocument() const {
  const DocumentParts* parts = GetDocumentParts();
  return parts ? parts->GetLogicalDocument() : nullptr;
}

std::unique_ptr<DomEnvironment> DomEnvironment::Create(FramesDocument& document) {
  if (!document.GetScripts().IsScriptingAllowed()) return nullptr;
  auto environment = std::make_unique<DomEnvironmentImpl>(document);
  if (const Status status = environment->Init(); IsError(status)) {
    RecordStatusCondition(status);  // the document then goes without scripts
    return nullptr;
  }
  // Has to follow Init, which makes the window that the libraries are handed.
  environment->AttachJsPlugins();
  return environment;
}

DomEnvironment* DomEnvironment::Of(const DocumentScriptHost& scripts) {
  // The DOM makes every environment that a document holds.
  return static_cast<DomEnvironment*>(scripts.GetDomEnvironment());
}

DocumentScriptThreads& DomEnvironmentImpl::GetScriptThreads() { return *scheduler_; }

void DomEnvironmentImpl::Discard() {
  // The resolver is told at each place where document_ is set or cleared, and when the environment
  // is discarded or deleted, so a new place that changes document_ has to tell it too.
  DomProxyResolver::TargetsChanged();
  Close();
}

DomEnvironmentImpl::DomEnvironmentImpl(FramesDocument& document)
    : frames_document_(&document), load_pending_(!document.GetLoadProgress().IsLoaded()) {}

DomEnvironmentImpl::~DomEnvironmentImpl() {
  DomProxyResolver::TargetsChanged();
  BeforeUnload();
  for (DomXSLTProcessor* processor : xslt_processors_) processor->LeaveEnvironment();
  if (!ready_ && runtime_) {
    // Creation failed: the runtime never owned the environment, and goes without it.
    runtime_->Close();
  }
  // The async interface was built on the scheduler, so it goes before it. The threads are taken
  // out while the scheduler still exists; it is null when Init failed before making it.
  events_.reset();
  async_interface_.reset();
  if (scheduler_) scheduler_->RemoveThreads(ThreadRemoval::RunnableAndWaiting);
  scheduler_.reset();
}

Status DomEnvironmentImpl::Init() {
  auto window = std::make_unique<DomWindow>(*this);
  // The runtime takes the window over in the next step, so this is a borrowed pointer that must
  // not be deleted here.
  window_ = window.get();
  RETURN_IF_ERROR(DomRuntime::Create(this, std::move(window), "Window", runtime_));
  runtime_->SetFramesDocument(frames_document_);
  UpdateOrigin();
  // The scheduler comes first because the async interface is built on it. The trap turns a failed
  // allocation into a status, and Create then drops the half-built environment.
  RETURN_IF_ERROR(TrapFrame::Run([&] {
    scheduler_ = std::make_unique<ScriptScheduler>(runtime_, frames_document_);
    async_interface_ = std::make_unique<EsAsyncInterface>(*runtime_, *scheduler_);
    events_ = std::make_unique<DomEnvironmentEvents>(*this);
  }));
  // Until this is set, the destructor takes creation to have failed and closes the runtime itself.
  ready_ = true;
  // The user's own scripts go first. A page whose user scripts cannot start goes on without them.
  if (std::unique_ptr<UserJsManager> manager = UserJsManager::Make(*this)) {
    user_js_manager_ = std::move(manager);
    const Status started = user_js_manager_->Start();
    // Running out of memory fails Init, and the document gets no environment at all. Any other
    // error drops just the manager, and the hooks for scripts then answer
    // STATUS_SCRIPT_NOT_STARTED.
    if (started == STATUS_NO_MEMORY) return started;
    if (IsError(started)) user_js_manager_.reset();
  }
  return STATUS_OK;
}

void DomEnvironmentImpl::AttachJsPlugins() {
  // Without the plug-in manager js_plugins_ stays null, which ClaimsPluginType and
  // CreatePluginObject take to mean that there is no library.
  if (DomPlugins* plugins = DomPlugins::TryGet()) js_plugins_ = plugins->AttachJsPlugins(*this, *window_);
}

bool DomEnvironmentImpl::ClaimsPluginType(WideView mime_type) const {
  return js_plugins_ && js_plugins_->HandlesType(mime_type);
}

void DomEnvironmentImpl::CreatePluginObject(HtmlElement& element, WideView mime_type) {
  if (js_plugins_ && IsEnabled()) IgnoreStatus(js_plugins_->MakeElementObject(mime_type, element, *runtime_));
}

void DomEnvironmentImpl::Close() {
  BeforeUnload();
  // The libraries hear that the document's objects have gone.
  js_plugins_.reset();
  // The threads go before the user script manager, and both before the document pointers are
  // cleared, so what is stopped here can still find the document while it stops.
  if (scheduler_) scheduler_->RemoveThreads(ThreadRemoval::RunnableAndWaiting);
  user_js_manager_.reset();
  runtime_->SetFramesDocument(nullptr);
  frames_document_ = nullptr;
  // The document no longer shows its elements by name.
  EsHostObject::AnswersChanged();
  // The runtime lives on, closed, until nothing refers to it; it deletes this environment then, which must not
  // happen while the scheduler is running one of its slices.
  DomRuntime* runtime = runtime_;
  // The callback holds a copy of the runtime pointer and not `this`: marking the runtime closed
  // may end in the deletion of this environment, so nothing in the callback may reach through it.
  scheduler_->RunAfterSlice([runtime] { runtime->MarkClosed(); });
}

void DomEnvironmentImpl::BeforeUnload() {
  // Each loader leaves the list as it stops.
  while (!ls_loaders_.empty()) ls_loaders_.back()->Stop();
  // Stop must leave this list alone, since the loop walks it. Processors therefore stay listed,
  // and are stopped a second time when the destructor runs after Close.
  for (DomXSLTProcessor* processor : xslt_processors_) processor->Stop();
}

void DomEnvironmentImpl::AddLsLoader(LSLoader& loader) {
  // A loader that is already listed is not entered again, so there is one entry for each loader.
  if (std::ranges::find(ls_loaders_, &loader) == ls_loaders_.end()) ls_loaders_.push_back(&loader);
}

void DomEnvironmentImpl::RemoveLsLoader(LSLoader& loader) { std::erase(ls_loaders_, &loader); }

void DomEnvironmentImpl::AddXsltProcessor(DomXSLTProcessor& processor) { xslt_processors_.push_back(&processor); }

void DomEnvironmentImpl::RemoveXsltProcessor(DomXSLTProcessor& processor) { std::erase(xslt_processors_, &processor); }

bool DomEnvironmentImpl::IsEnabled() const {
  // The document is tested first, as Close clears it and the last test reads it. The permission is
  // asked for at each call, so an environment made while scripts were allowed stops working as
  // soon as they are not.
  return frames_document_ && runtime_ && runtime_->IsReady() && frames_document_->GetScripts().IsScriptingAllowed();
}

DomObject& DomEnvironmentImpl::GetWindow() const { return *window_; }

bool DomEnvironmentImpl::IsSameOriginAsDocument(const Url& url) const {
  if (!frames_document_) return false;
  return CheckSecurity(SecurityCheck::DomOrigin, SecurityCheckContext::FromUrl(frames_document_->GetUrl()),
                       SecurityCheckContext::FromUrl(url));
}

bool DomEnvironmentImpl::MayRunJavascriptUrl(const Url& source) const {
  if (!frames_document_) return false;
  // A blank page has not got an origin of its own: it runs the script addresses of the page that it takes one from.
  if (IsAboutBlank(frames_document_->GetUrl()) && HasOriginOf(*frames_document_, source)) return true;
  return CheckSecurity(SecurityCheck::DomOrigin, SecurityCheckContext::FromUrl(source),
                       SecurityCheckContext::FromEnvironment(*this));
}

void DomEnvironmentImpl::UpdateOrigin() {
  // Does nothing once Close has cleared the document, so a closed runtime keeps the last origin it
  // was given.
  if (runtime_ && frames_document_) runtime_->SetOrigin(frames_document_);
}

const Url& DomEnvironmentImpl::GetOriginUrl() const { return runtime_->GetOriginUrl(); }

WideView DomEnvironmentImpl::GetDomain() const { return runtime_->GetDomain(); }

EsThread* DomEnvironmentImpl::GetCurrentThread() const {
  // The calling runtime may belong to another document, so this thread need not be one of this
  // environment's scheduler. Without a scope there is no calling runtime, and the answer is null.
  return calling_runtime_ ? calling_runtime_->GetCurrentThread() : nullptr;
}

EsThread* DomEnvironmentImpl::GetInsertingScript() const {
  EsThread* thread = script_insertion_ ? GetCurrentThread() : nullptr;
  // A foreign script does not count. When a script of page A inserts nodes into page B, B's
  // calling runtime is that of A, whose thread has another scheduler, and the answer is null.
  return thread && thread->GetScheduler() == scheduler_.get() ? thread : nullptr;
}

const Url* DomEnvironmentImpl::GetCallerUrl() const {
  const DocumentParts* caller = DocumentPartsOf(calling_runtime_);
  // Null outside a scope, and also when the caller's own document has gone, so a null does not
  // prove that no script is calling.
  return caller ? &caller->GetView().GetDocumentUrl() : nullptr;
}

Status DomEnvironmentImpl::RunJavascriptUrl(WideView text, const Url& url, JavascriptUrlOptions options,
                                            EsThread* interrupted) {
  if (!IsEnabled()) return STATUS_ERROR;
  return EsJavascriptUrlThread::Start(*scheduler_, text, url, options, interrupted);
}

// The user scripts' hooks.

Status DomEnvironmentImpl::BeforeJavascriptUrl(EsThread& thread) {
  // The test of the kind is what makes the cast below valid. A thread of another kind gets the
  // same answer as a document without user scripts.
  if (!user_js_manager_ || thread.GetType() != EsThread::Kind::JavascriptUrl) return STATUS_SCRIPT_NOT_STARTED;
  return user_js_manager_->BeforeJavascriptUrl(static_cast<EsJavascriptUrlThread&>(thread));
}

Status DomEnvironmentImpl::AfterJavascriptUrl(EsThread& thread) {
  if (!user_js_manager_ || thread.GetType() != EsThread::Kind::JavascriptUrl) return STATUS_SCRIPT_NOT_STARTED;
  return user_js_manager_->AfterJavascriptUrl(static_cast<EsJavascriptUrlThread&>(thread));
}

EsThread* DomEnvironmentImpl::ScriptInterruptTarget(HtmlElement& script) const {
  const DocumentProfile* profile = frames_document_ ? frames_document_->GetProfile() : nullptr;
  return profile ? profile->scripts().elements()->FindInterruptTarget(script) : nullptr;
}

bool DomEnvironmentImpl::MayRunScript(HtmlElement& script) {
  // Just the one status holds the script back. Without user scripts the hook answers
  // STATUS_SCRIPT_NOT_STARTED, which lets it run, and so does an error such as STATUS_NO_MEMORY.
  return BeforeScript(script, ScriptInterruptTarget(script)) != STATUS_SCRIPT_QUEUED;
}

bool DomEnvironmentImpl::MayLoadScript(HtmlElement& script) {
  return BeforeExternalScript(script, ScriptInterruptTarget(script)) != STATUS_SCRIPT_QUEUED;
}

Status DomEnvironmentImpl::BeforeScript(HtmlElement& script, EsThread* thread) {
  return user_js_manager_ ? user_js_manager_->BeforeScript(script, thread) : STATUS_SCRIPT_NOT_STARTED;
}

Status DomEnvironmentImpl::AfterScript(HtmlElement& script, EsThread* thread) {
  return user_js_manager_ ? user_js_manager_->AfterScript(script, thread) : STATUS_SCRIPT_NOT_STARTED;
}

Status DomEnvironmentImpl::BeforeExternalScript(HtmlElement& script, EsThread* thread) {
  return user_js_manager_ ? user_js_manager_->BeforeExternalScript(script, thread) : STATUS_SCRIPT_NOT_STARTED;
}

void DomEnvironmentImpl::PluginInitialized(HtmlElement& element) {
  if (user_js_manager_) IgnoreStatus(user_js_manager_->PluginInitialized(element));
}

bool DomEnvironmentImpl::IsHandlingBeforeScriptEvent(const HtmlElement& script) const {
  return user_js_manager_ && calling_runtime_ &&
         user_js_manager_->IsHandlingScriptElement(calling_runtime_->GetCurrentThread(), script);
}

Status DomEnvironmentImpl::Evaluate(WideView text) {
  if (!IsEnabled()) return STATUS_ERROR;
  return async_interface_->Evaluate(text, nullptr, nullptr);
}

Status DomEnvironmentImpl::EnsureDocument() {
  if (document_) return STATUS_OK;
  LogicalDocument* logical = frames_document_ ? frames_document_->GetLogicalDocument() : nullptr;
  if (!logical || !runtime_->IsReady()) return STATUS_ERROR;
  DomDocument* made = nullptr;
  RETURN_IF_ERROR(DomDocument::MakeForLogicalDocument(*runtime_, *logical, made));
  // Comes before document_ is set, so that the member does not point to an object that the
  // collector may free. After a failure document_ is still null, and the next call tries again.
  RETURN_IF_ERROR(runtime_->KeepAlive(*made));
  document_ = made;
  DomProxyResolver::TargetsChanged();
  return STATUS_OK;
}

Status DomEnvironmentImpl::SetDocumentObject(DomDocument& document) {
  // When this fails, the former document object stays in place.
  RETURN_IF_ERROR(runtime_->KeepAlive(document));
  document_ = &document;
  DomProxyResolver::TargetsChanged();
  return STATUS_OK;
}

Status DomEnvironmentImpl::GetNodeObject(HtmlElement& element, DomNode*& node) {
  // The owner is null unless a scope has set one, and the document's own object is then used, made
  // if need be.
  return GetNodeObjectWithOwner(element, owner_document_, node);
}

Status DomEnvironmentImpl::GetNodeObjectWithOwner(HtmlElement& element, DomDocument* owner, DomNode*& node) {
  // An object that exists is returned whatever `owner` says: the owner matters only for the making
  // of a new one.
  node = element.dom_node();
  if (node) return STATUS_OK;
  if (!owner) {
    RETURN_IF_ERROR(EnsureDocument());
    owner = document_;
    // Making the document may have given the element its object, as it does the root.
    if ((node = element.dom_node())) return STATUS_OK;
  }
  RETURN_IF_ERROR(DomMakeNodeObject(element, owner, *runtime_, node));
  // The element's handler attributes become the new object's listeners. Without them the object is not given out, and
  // neither it nor the element refers to the other any longer.
  if (const Status status = TrapFrame::Run([&] { RegisterNodeHandlers(element); }); IsError(status)) {
    if (node != owner) {  // the document stays its root's object
      element.set_dom_node(nullptr);
      node->SetTreeElement(nullptr);
    }
    node = nullptr;
    return status;
  }
  return STATUS_OK;
}

/// The window's handlers that a body has written are the window's once it has taken them, and a script may since have
/// set others in their place, which registering them again would undo.
void DomEnvironmentImpl::RegisterNodeHandlers(HtmlElement& element) {
  // While the window holds no handlers from a body, the whole element is registered the ordinary
  // way. Afterwards its attributes are gone through one by one, and those that belong to the
  // window are left out.
  if (!window_->HasBodyHandlers()) return RegisterEventHandlers(element, *this);
  for (const HtmlAttrEntry& entry : element.attributes()) {
    if (!entry.is_event_handler) continue;
    const DomEventType type = EventTypeFromAttrCode(entry.key);
    if (!HandlerGoesToWindow(element, type)) SetEventHandler(element, type, entry.value.text());
  }
}

void DomEnvironmentImpl::ReleaseNodes() {
  // The node objects may outlive the tree in scripts' hands, but no longer reach into it.
  LogicalDocument* logical = frames_document_ ? frames_document_->GetLogicalDocument() : nullptr;
  // The tree is found through frames_document_, so this has to run before Close: afterwards no
  // tree is found, and no node is detached. The events hear of the tree first, while its elements
  // still have their node objects.
  if (logical && logical->root()) {
    if (events_) events_->TreeFreed(*logical->root());
    DomNode::DetachNodes(*logical->root());
  }
  document_ = nullptr;
  DomProxyResolver::TargetsChanged();
}

DomEnvironmentEvents& DomEnvironmentImpl::GetEvents() { return *events_; }

bool DomEnvironmentImpl::HasHandlers(DomEventType type) const { return events_->HasHandlers(type); }

void DomEnvironmentImpl::AddHandlerCount(DomEventType type) { events_->handler_counts().Add(type); }

void DomEnvironmentImpl::RemoveHandlerCount(DomEventType type) { events_->handler_counts().Remove(type); }

bool DomEnvironmentImpl::HandleEvent(const DomEventData& event, EsThread* interrupted) {
  // True means that the handling has been queued and is still to come. False covers disabled
  // scripts and every other status, errors included.
  return IsEnabled() && events_->HandleEvent(event, interrupted) == STATUS_SCRIPT_QUEUED;
}

void DomEnvironmentImpl::SetListenerAttribute(HtmlElement& element, XmlEventsAttr attribute, WideView value) {
  events_->SetListenerAttribute(element, attribute, value);
}

void DomEnvironmentImpl::SetEventHandler(HtmlElement& element, DomEventType type, WideView text) {
  IgnoreStatus(events_->SetAttributeHandler(element, type, text));
}

bool DomEnvironmentImpl::HasEventHandler(const HtmlElement& element, DomEventType type, bool with_path) const {
  return with_path ? events_->HasEventHandler(element, type) : events_->HasHandlerOnElement(element, type);
}

/// A page without the web-UI object has no one to hear the event, which the embedder needs not know.
void DomEnvironmentImpl::SendPlatformEvent(WideView name, WideView data) {
  IgnoreStatus(DomSendPlatformEvent(*this, name, data));
}

namespace {

/// The object that a script plug-in library made for an OBJECT element, if any.
JsPluginElementObject* PluginObjectOf(const HtmlElement& element) {
  // Reads the node object that is there and does not ask for one, so the question makes nothing:
  // an element without a node object has no plug-in object either.
  const DomNode* node = element.IsMatchingType(ElementType::Object) ? element.dom_node() : nullptr;
  JsPluginObject* object = node ? HtmlObjectElementNode::GetPluginScriptable(*node) : nullptr;
  // StandsForElement is what makes the downcast valid, so it has to be asked first.
  return object && object->StandsForElement() ? static_cast<JsPluginElementObject*>(object) : nullptr;
}

/// Whether the element hangs in the document's own tree, rather than in a subtree apart.
bool IsInDocument(const HtmlElement& element) {
  const HtmlElement* top = &element;
  while (top->parent()) top = top->parent();
  return top->IsRoot();
}

}  // namespace

void DomEnvironmentImpl::NewRootElement(HtmlElement& element) {
  // Without a document object there is nothing to bring up to date: EnsureDocument makes one from
  // the tree of the moment when it is first wanted.
  if (!document_ || !IsEnabled()) return;
  // The document element hangs below the document's own root, which a new logical document replaces.
  LogicalDocument* logical = frames_document_->GetLogicalDocument();
  if (logical && logical->root() && document_->GetRootElement() != logical->root() &&
      RanOutOfMemory(document_->SetRootElement(logical->root())))
    return;
  // The object itself is not used here. The call is made for its effect: the new element gets its
  // node object, and its handler attributes are registered at once.
  DomNode* node = nullptr;
  IgnoreStatus(GetNodeObjectWithOwner(element, document_, node));
}

void DomEnvironmentImpl::ElementInserted(HtmlElement& element) { IgnoreStatus(events_->ElementInserted(element)); }

void DomEnvironmentImpl::ElementRemoved(HtmlElement& element) { IgnoreStatus(events_->ElementRemoved(element)); }

void DomEnvironmentImpl::StartElementPlugin(HtmlElement& object) {
  if (JsPluginElementObject* plugin = PluginObjectOf(object); plugin && IsInDocument(object)) plugin->ElementInserted();
}

void DomEnvironmentImpl::StopElementPlugin(HtmlElement& object) {
  // Unlike the start, this does not ask whether the element is in the document, so a plug-in in a
  // subtree apart hears of the removal too.
  if (JsPluginElementObject* plugin = PluginObjectOf(object)) plugin->ElementRemoved();
}

void DomEnvironmentImpl::ElementTextChanged(HtmlElement& element) {
  IgnoreStatus(events_->ElementTextChanged(element));
}

void DomEnvironmentImpl::OnAttributeChanged(HtmlElement& element, WideView) {
  IgnoreStatus(events_->AttributeChanged(element));
}

void DomEnvironmentImpl::ElementCollectionsChanged(HtmlElement& element) {
  IgnoreStatus(events_->ElementCollectionsChanged(element));
}

namespace {

// Every scope of a script's property access asks this, so the final class's type is compared directly.
DomEnvironmentImpl* ImplOf(DomEnvironment& environment) {
  // An exact match is enough because the class is final. With a class derived from it, this would
  // give null, and scopes on such an environment would set nothing without any sign of it.
  return typeid(environment) == typeid(DomEnvironmentImpl) ? static_cast<DomEnvironmentImpl*>(&environment) : nullptr;
}

}  // namespace

// The state that a scope sets lives in the environment's implementation; another environment keeps none.
DomEnvironmentScope::DomEnvironmentScope(DomEnvironment& environment, DomRuntime* caller) : impl_(ImplOf(environment)) {
  if (!impl_) return;
  // Everything that the scope or its setters can change is saved here. On entry the owner and the
  // two script marks are not reset, so an inner scope starts with those of the scope around it.
  saved_ = Saved{impl_->calling_runtime_, impl_->owner_document_, impl_->script_insertion_, impl_->script_attribute_,
                 IsUnrequestedScriptActivity()};
  impl_->calling_runtime_ = caller;
  const EsThread* thread = caller ? caller->GetCurrentThread() : nullptr;
  // The mark is raised here but not lowered. If an outer scope runs for a timer thread without a
  // user's action and an inner one for a thread with it, the mark stays set in both, until the
  // outer scope puts the earlier value back.
  if (thread && !thread->GetOriginInfo().user_acted) SetUnrequestedScriptActivity(true);
}

DomEnvironmentScope::~DomEnvironmentScope() {
  if (!impl_) return;
  // Right only when scopes end in the reverse order of their making. With callers none, A, then B,
  // the inner end gives back A and the outer end none. Ended the other way round, the last one
  // would leave A as the caller after both were gone.
  impl_->calling_runtime_ = saved_.calling_runtime;
  impl_->owner_document_ = saved_.owner_document;
  impl_->script_insertion_ = saved_.script_insertion;
  impl_->script_attribute_ = saved_.script_attribute;
  SetUnrequestedScriptActivity(saved_.not_user_requested);
}

void DomEnvironmentScope::SetScriptInsertion() {
  // Cannot be cleared within the scope: it holds until the destructor puts the former value back,
  // so code that should not count as a script's insertion has to run after the scope has ended.
  if (impl_) impl_->script_insertion_ = true;
}

void DomEnvironmentScope::SetScriptAttribute() {
  if (impl_) impl_->script_attribute_ = true;
}

void DomEnvironmentScope::SetOwnerDocument(DomDocument* document) {
  // Null is a valid value and makes GetNodeObject fall back on the document's own object.
  if (impl_) impl_->owner_document_ = document;
}

}  // namespace torvi
