// A script environment of no document, for tests of events outside a page.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/html_element.h"
#include "document/tree/attribute_access.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event.h"
#include "dom/events/dom_event_target.h"
#include "dom/events/environment_events.h"
#include "dom/events/event_natives.h"
#include "dom/events/ui_events.h"
#include "dom/nodes/dom_node.h"
#include "dom/nodes/node_factory.h"
#include "dom/threads/es_async_interface.h"
#include "dom/threads/script_scheduler.h"
#include "dom/threads/script_threads.h"
#include "foundation/core/message_loop.h"
#include "url/url.h"

namespace torvi {

namespace test_environment {

// An argument that is not a string reads as empty text. The view points into `value` and must not
// outlive it.
inline WideView TextOf(const EsExportedValue& value) {
  const WideString* text = std::get_if<WideString>(&value);
  return text ? WideView(*text) : WideView();
}

// Declared ahead because its body uses TestGlobal, which is defined further down.
inline EsCallResult Log(const DomCall& call, EsExportedValue&);

// On failure `result` is left as it was and the script's call ends in an error.
inline EsCallResult CreateEvent(const DomCall& call, EsExportedValue& result) {
  DomEvent* event = nullptr;
  if (IsError(DomCreateEvent(*call.Caller(), TextOf(call.Argument(0)), event))) return EsCallResult::Error;
  result = event->GetEngineObject();
  return EsCallResult::Value;
}

}  // namespace test_environment

/// The global object of a runtime of no document: a target outside any tree, which gives scripts log(),
/// createEvent() and the listener methods.
class TestGlobal final : public DomObject {
 public:
  DomEventTarget* GetEventTarget() override { return target_.get(); }
  // A second call keeps the existing target, and with it the listeners already added.
  Status CreateEventTarget() override {
    if (!target_) target_ = std::make_unique<DomEventTarget>(*this);
    return STATUS_OK;
  }
  void Initialize(EsHostRuntime& runtime) override;
  // Passes the trace on, so that the collector learns of what the target holds; before a target is
  // made there is nothing to trace.
  void GCTrace(EsHeap& heap) override {
    if (target_) target_->GCTrace(heap);
  }

  /// Where log() writes; nothing is written while it is null.
  inline static std::vector<std::string>* log = nullptr;

 private:
  std::unique_ptr<DomEventTarget> target_;
};

/// The environment of a runtime without a document, whose global object stands in for the window, and its scheduler.
class TestEnvironment final : public DomEnvironment {
 public:
  // The order matters: the scheduler is built on the runtime, and the async interface on both.
  TestEnvironment() {
    auto global = std::make_unique<TestGlobal>();
    // Taken before the move below, which leaves `global` null.
    window_ = global.get();
    RaiseIfError(DomRuntime::Create(this, std::move(global), "Window", runtime_));
    scheduler_ = std::make_unique<ScriptScheduler>(runtime_, nullptr);
    async_ = std::make_unique<EsAsyncInterface>(*runtime_, *scheduler_);
  }
  // Takes things down in reverse: the async interface refers to the scheduler and the runtime, and
  // the threads must go while the runtime is still open.
  ~TestEnvironment() override {
    async_.reset();
    scheduler_->RemoveThreads(ThreadRemoval::RunnableAndWaiting);
    scheduler_.reset();
    runtime_->Close();
  }

  TestGlobal& global() const { return *window_; }
  /// The address whose origin the scripts have; none at first.
  void SetOriginUrl(const Url& url) { url_ = url; }

  /// Compiles the program and runs it and all that it starts, for at most `timeout_ms`. False when it did not
  /// compile, or did not end in time; then what is left is cancelled.
  bool RunScript(WideView source, int timeout_ms = 10'000, WideString* error = nullptr) {
    const WideView pieces[] = {source};
    std::unique_ptr<EsProgram> program;
    // A program is required as well as a good status, because the thread below takes it over.
    if (IsError(runtime_->CompileProgram({.source_pieces = pieces, .error_text = error}, program)) || !program)
      return false;
    auto thread = std::make_unique<EsInlineScriptThread>(runtime_->CreateContext(nullptr), std::move(program));
    // Only the queued status counts as success; even STATUS_OK would give false here.
    if (scheduler_->AddRunnable(std::move(thread)) != STATUS_SCRIPT_QUEUED) return false;
    // The thread has only been queued so far; it runs as the message loop turns here.
    if (RunMessagesUntil([this] { return !scheduler_->HasRunnable(); }, timeout_ms)) return true;
    // The environment outlives a script that ran out of time, so the scheduler is emptied and
    // reopened for the next RunScript. Nothing is written to `error` here, which lets
    // EventTest::Run tell this case from a syntax error and still return what was logged.
    scheduler_->RemoveThreads(ThreadRemoval::Runnable);
    IgnoreStatus(scheduler_->Reopen());
    return false;
  }

  /// Makes the element's node object a global variable of the scripts.
  void Expose(WideView name, HtmlElement& element) {
    // Exposing one element under two names gives both the same object, since GetNodeObject makes
    // it only once. Failures are raised, not returned.
    DomNode* node = nullptr;
    RaiseIfError(GetNodeObject(element, node));
    RaiseIfError(runtime_->GetEngineRuntime().PutName(name, node->GetEngineObject()));
  }

  /// Cuts the tree from its node objects, which the collector frees later, as a document does before it frees its
  /// tree.
  static void ReleaseNodes(HtmlElement& tree) {
    // Next() can walk on past the end of the tree, so each element must be the root or lie below
    // it. The null test ends the walk when nothing follows the tree.
    for (HtmlElement* element = &tree; element && (element == &tree || tree.IsAncestorOf(element));
         element = element->Next()) {
      // Both directions of the link are cut, the node's first, because the node is reached through
      // the element.
      if (DomNode* node = element->dom_node()) node->SetTreeElement(nullptr);
      element->set_dom_node(nullptr);
    }
  }

  // From here on the environment answers its interface. Nodes, threads and handlers are really
  // served; questions about a document mostly get null, false or an error, and notices of changes
  // are dropped.
  void BeforeUnload() override {}
  void AddLsLoader(LSLoader&) override {}
  void RemoveLsLoader(LSLoader&) override {}
  bool HasRunningLoads() const override { return false; }
  void AddXsltProcessor(DomXSLTProcessor&) override {}
  void RemoveXsltProcessor(DomXSLTProcessor&) override {}
  bool IsEnabled() const override { return true; }
  DomRuntime& GetRuntime() const override { return *runtime_; }
  ScriptScheduler& GetScheduler() override { return *scheduler_; }
  // The same object as GetScheduler() returns, so threads added either way share one scheduler.
  DocumentScriptThreads& GetScriptThreads() override { return *scheduler_; }
  void Discard() override {}
  EsAsyncInterface& GetAsyncInterface() override { return *async_; }
  DomObject& GetWindow() const override { return *window_; }
  DomDocument* GetDocument() const override { return nullptr; }
  Status EnsureDocument() override { return STATUS_ERROR; }
  Status SetDocumentObject(DomDocument&) override { return STATUS_ERROR; }
  FramesDocument* GetFramesDocument() const override { return nullptr; }
  DocumentParts* GetDocumentParts() const override { return nullptr; }
  // True for every address, whatever SetOriginUrl() was given; that address shows only in
  // GetOriginUrl() and GetDomain().
  bool IsSameOriginAsDocument(const Url&) const override { return true; }
  void UpdateOrigin() override {}
  const Url& GetOriginUrl() const override { return url_; }
  WideView GetDomain() const override { return url_.UniHostName(); }
  EsThread* GetCurrentThread() const override { return scheduler_->GetCurrentThread(); }
  const Url* GetCallerUrl() const override { return nullptr; }
  bool GetScriptInsertionFlag() const override { return false; }
  EsThread* GetInsertingScript() const override { return nullptr; }
  /// Made by the node factory, with the handlers of the element's attributes.
  Status GetNodeObject(HtmlElement& element, DomNode*& node) override {
    // An element keeps its first node object, so its attribute handlers are registered once, when
    // the object is made, and not on later calls. If making it fails, nothing is registered.
    node = element.dom_node();
    if (node) return STATUS_OK;
    RETURN_IF_ERROR(DomMakeNodeObject(element, nullptr, *runtime_, node));
    RegisterEventHandlers(element, *this);
    return STATUS_OK;
  }
  // The owner is ignored, as nodes here are made without a document.
  Status GetNodeObjectWithOwner(HtmlElement& element, DomDocument*, DomNode*& node) override {
    return GetNodeObject(element, node);
  }
  Status GetCssRuleObject(CssRule&, DomObject*&) override { return STATUS_ERROR; }
  UserJsManager* GetUserJsManager() const override { return nullptr; }
  // Does nothing, as the environment holds no tree; tests pass theirs to the static overload.
  void ReleaseNodes() override {}
  void OnUrlChanged() override {}
  DomEnvironmentEvents& GetEvents() override { return events_; }
  bool HasHandlers(DomEventType type) const override { return events_.HasHandlers(type); }
  // The counts live in events_, which HasHandlers() asks, so each addition needs its own removal.
  void AddHandlerCount(DomEventType type) override { events_.handler_counts().Add(type); }
  void RemoveHandlerCount(DomEventType type) override { events_.handler_counts().Remove(type); }
  bool HandleEvent(const DomEventData&, EsThread*) override { return false; }
  void SendPlatformEvent(WideView, WideView) override {}
  // The interface has no way to return a status, so a handler that cannot be set is passed over
  // silently.
  void SetEventHandler(HtmlElement& element, DomEventType type, WideView text) override {
    IgnoreStatus(events_.SetAttributeHandler(element, type, text));
  }
  bool HasEventHandler(const HtmlElement&, DomEventType, bool) const override { return false; }
  void SetListenerAttribute(HtmlElement& element, XmlEventsAttr attribute, WideView value) override {
    events_.SetListenerAttribute(element, attribute, value);
  }
  // Script addresses are refused twice: this check says no, and RunJavascriptUrl() returns an
  // error. The steps before and after succeed without doing anything.
  bool MayRunJavascriptUrl(const Url&) const override { return false; }
  Status RunJavascriptUrl(WideView, const Url&, JavascriptUrlOptions, EsThread*) override { return STATUS_ERROR; }
  Status BeforeJavascriptUrl(EsThread&) override { return STATUS_OK; }
  Status AfterJavascriptUrl(EsThread&) override { return STATUS_OK; }
  Status Evaluate(WideView) override { return STATUS_ERROR; }
  bool MayRunScript(HtmlElement&) override { return true; }
  bool MayLoadScript(HtmlElement&) override { return true; }
  Status BeforeScript(HtmlElement&, EsThread*) override { return STATUS_OK; }
  Status AfterScript(HtmlElement&, EsThread*) override { return STATUS_OK; }
  Status BeforeExternalScript(HtmlElement&, EsThread*) override { return STATUS_OK; }
  bool IsHandlingBeforeScriptEvent(const HtmlElement&) const override { return false; }
  void NewRootElement(HtmlElement&) override {}
  void ElementInserted(HtmlElement&) override {}
  void ElementRemoved(HtmlElement&) override {}
  void ElementTextChanged(HtmlElement&) override {}
  void OnAttributeChanged(HtmlElement&, WideView) override {}
  void ElementCollectionsChanged(HtmlElement&) override {}
  bool ClaimsPluginType(WideView) const override { return false; }
  void CreatePluginObject(HtmlElement&, WideView) override {}
  void StartElementPlugin(HtmlElement&) override {}
  void StopElementPlugin(HtmlElement&) override {}
  void PluginInitialized(HtmlElement&) override {}

 private:
  DomRuntime* runtime_ = nullptr;
  // Not owned: the global object was handed to the runtime, and this pointer is for access only.
  TestGlobal* window_ = nullptr;
  std::unique_ptr<ScriptScheduler> scheduler_;
  std::unique_ptr<EsAsyncInterface> async_;
  // Built before the constructor's body runs, so it is already there when the runtime is created.
  DomEnvironmentEvents events_{*this};
  Url url_;
};

// An argument that is no string still adds an entry, an empty one. With no log set the call
// succeeds and leaves no trace.
inline EsCallResult test_environment::Log(const DomCall& call, EsExportedValue&) {
  if (TestGlobal::log) TestGlobal::log->push_back(ToUtf8(TextOf(call.Argument(0))));
  return EsCallResult::Value;
}

// The listener methods come from the shared table, so one added there appears on this global
// without a change here.
inline void TestGlobal::Initialize(EsHostRuntime&) {
  DomAddFunction(*this, test_environment::Log, "log", "s");
  DomAddFunction(*this, test_environment::CreateEvent, "createEvent", "s");
  for (const DomMethod& method : kDomEventTargetMethods)
    DomAddFunction(*this, method.routine, method.name, method.signature);
}

}  // namespace torvi
