/*
 * Runs test scripts against a DOM runtime that has no frame behind it. NodeTest creates the
 * runtime over a NodeTestEnvironment, gives it an empty document under the global name "document",
 * and offers helpers that compile a script and return its outcome as text. The environment gives
 * the runtime mostly fixed answers, but making node objects and reporting tree changes go to the
 * real DomMakeNodeObject and DomEnvironmentEvents. Order matters in the setup: the environment
 * exists first, the runtime is created over it, and only then does SetRuntime tell the environment
 * about its runtime and window.
 */
#pragma once

#include <gtest/gtest.h>

#include "document/html_element.h"
#include "dom/dom_environment.h"
#include "dom/events/environment_events.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_implementation.h"
#include "dom/nodes/node_factory.h"
#include "dom/threads/es_thread.h"
#include "dom/threads/script_scheduler.h"
#include "foundation/core/message_loop.h"
#include "script/es_context.h"
#include "script/es_engine.h"
#include "support/engine/engine_test.h"
#include "support/engine/script_case.h"
#include "url/url.h"

namespace torvi {

/// The environment of a runtime of no frame: enough for node objects, their factory and their collections.
class NodeTestEnvironment final : public DomEnvironment {
 public:
  // The event helper receives the environment while that is still under construction: events_ is
  // declared first, so the members after it have no values yet.
  NodeTestEnvironment() : events_(*this) {}

  // Second half of a setup in two steps, since the runtime cannot exist before its environment.
  // GetRuntime, GetWindow and GetScheduler dereference what is stored here, so nothing may call
  // them before this has run.
  void SetRuntime(DomRuntime& runtime, DomObject& window) {
    runtime_ = &runtime;
    window_ = &window;
    scheduler_ = std::make_unique<ScriptScheduler>(&runtime, nullptr);
  }
  // Sets the document that EnsureDocument reports and that new node objects fall back to. Only the
  // pointer is stored; MakeDocument sees to it that the object stays alive.
  void SetDocument(DomDocument& document) { document_ = &document; }

  void BeforeUnload() override {}
  void AddLsLoader(LSLoader&) override {}
  void RemoveLsLoader(LSLoader&) override {}
  bool HasRunningLoads() const override { return false; }
  void AddXsltProcessor(DomXSLTProcessor&) override {}
  void RemoveXsltProcessor(DomXSLTProcessor&) override {}
  bool IsEnabled() const override { return true; }
  DomRuntime& GetRuntime() const override { return *runtime_; }
  ScriptScheduler& GetScheduler() override { return *scheduler_; }
  // One scheduler serves both interfaces, so threads added through either of them land in the same
  // place.
  DocumentScriptThreads& GetScriptThreads() override { return *scheduler_; }
  void Discard() override {}
  // The return type is a reference and there is no object to refer to, so a test that gets here
  // ends the process at once.
  EsAsyncInterface& GetAsyncInterface() override { std::abort(); }
  DomObject& GetWindow() const override { return *window_; }
  DomDocument* GetDocument() const override { return document_; }
  // Reports whether a document is set and makes none itself, so it fails until SetDocument or
  // SetDocumentObject has been called.
  Status EnsureDocument() override { return document_ ? STATUS_OK : STATUS_ERROR; }
  Status SetDocumentObject(DomDocument& document) override {
    document_ = &document;
    return STATUS_OK;
  }
  FramesDocument* GetFramesDocument() const override { return nullptr; }
  DocumentParts* GetDocumentParts() const override { return nullptr; }
  bool IsSameOriginAsDocument(const Url&) const override { return true; }
  void UpdateOrigin() override {}
  const Url& GetOriginUrl() const override { return url_; }
  WideView GetDomain() const override { return {}; }
  EsThread* GetCurrentThread() const override { return nullptr; }
  const Url* GetCallerUrl() const override { return nullptr; }
  bool GetScriptInsertionFlag() const override { return false; }
  EsThread* GetInsertingScript() const override { return nullptr; }
  Status GetNodeObject(HtmlElement& element, DomNode*& node) override {
    return GetNodeObjectWithOwner(element, nullptr, node);
  }
  // An element that has a node object already gives that one back, whatever `owner` says, so
  // repeated lookups yield the same object. `owner` matters only when a new object is made, and
  // null then means the current document.
  Status GetNodeObjectWithOwner(HtmlElement& element, DomDocument* owner, DomNode*& node) override {
    if ((node = element.dom_node())) return STATUS_OK;
    return DomMakeNodeObject(element, owner ? owner : document_, *runtime_, node);
  }
  Status GetCssRuleObject(CssRule&, DomObject*&) override { return STATUS_NOT_SUPPORTED; }
  UserJsManager* GetUserJsManager() const override { return nullptr; }
  void ReleaseNodes() override {}
  void OnUrlChanged() override {}
  DomEnvironmentEvents& GetEvents() override { return events_; }
  bool HasHandlers(DomEventType type) const override { return events_.HasHandlers(type); }
  void AddHandlerCount(DomEventType type) override { events_.handler_counts().Add(type); }
  void RemoveHandlerCount(DomEventType type) override { events_.handler_counts().Remove(type); }
  bool HandleEvent(const DomEventData&, EsThread*) override { return false; }
  void SendPlatformEvent(WideView, WideView) override {}
  void SetEventHandler(HtmlElement&, DomEventType, WideView) override {}
  bool HasEventHandler(const HtmlElement& element, DomEventType type, bool) const override {
    return events_.HasEventHandler(element, type);
  }
  void SetListenerAttribute(HtmlElement&, XmlEventsAttr, WideView) override {}
  bool MayRunJavascriptUrl(const Url&) const override { return false; }
  Status RunJavascriptUrl(WideView, const Url&, JavascriptUrlOptions, EsThread*) override {
    return STATUS_NOT_SUPPORTED;
  }
  Status BeforeJavascriptUrl(EsThread&) override { return STATUS_OK; }
  Status AfterJavascriptUrl(EsThread&) override { return STATUS_OK; }
  Status Evaluate(WideView) override { return STATUS_NOT_SUPPORTED; }
  bool MayRunScript(HtmlElement&) override { return true; }
  bool MayLoadScript(HtmlElement&) override { return true; }
  Status BeforeScript(HtmlElement&, EsThread*) override { return STATUS_OK; }
  Status AfterScript(HtmlElement&, EsThread*) override { return STATUS_OK; }
  Status BeforeExternalScript(HtmlElement&, EsThread*) override { return STATUS_OK; }
  bool IsHandlingBeforeScriptEvent(const HtmlElement&) const override { return false; }
  void NewRootElement(HtmlElement&) override {}
  // The notices about tree changes return nothing, so a failure inside events_ cannot be passed on
  // and its status is dropped.
  void ElementInserted(HtmlElement& element) override { IgnoreStatus(events_.ElementInserted(element)); }
  void ElementRemoved(HtmlElement& element) override { IgnoreStatus(events_.ElementRemoved(element)); }
  void ElementTextChanged(HtmlElement& element) override { IgnoreStatus(events_.ElementTextChanged(element)); }
  // The attribute's name is ignored: a change of 'title' is reported to the collections just as a
  // change of 'class' is, because a live list may depend on attributes.
  void OnAttributeChanged(HtmlElement& element, WideView) override {
    IgnoreStatus(events_.ElementCollectionsChanged(element));
  }
  void ElementCollectionsChanged(HtmlElement& element) override {
    IgnoreStatus(events_.ElementCollectionsChanged(element));
  }
  bool ClaimsPluginType(WideView) const override { return false; }
  void CreatePluginObject(HtmlElement&, WideView) override {}
  void StartElementPlugin(HtmlElement&) override {}
  void StopElementPlugin(HtmlElement&) override {}
  void PluginInitialized(HtmlElement&) override {}

 private:
  DomEnvironmentEvents events_;
  // The three raw pointers own nothing and are null until the setters have run.
  DomRuntime* runtime_ = nullptr;
  DomObject* window_ = nullptr;
  DomDocument* document_ = nullptr;
  // Made in SetRuntime rather than in the constructor, because a scheduler needs the runtime.
  std::unique_ptr<ScriptScheduler> scheduler_;
  Url url_;
};

/// A runtime with an empty document of its own as the global "document", and scripts run to their end.
class NodeTest : public EngineTest {
 protected:
  NodeTest() {
    // A bare DomObject is enough of a window for these tests.
    struct Window final : DomObject {};
    // The runtime owns its environment.
    environment_ = new NodeTestEnvironment;
    RaiseIfError(DomRuntime::Create(environment_, std::make_unique<Window>(), "Window", runtime_));
    // The window has been moved into the runtime by now, so it is reached again through the engine
    // runtime, which is the engine object that stands for it.
    environment_->SetRuntime(*runtime_, *DomObject::FromEngineObject(&runtime_->GetEngineRuntime()));
    MakeDocument(false);
  }
  /// Node objects go before the tables that their elements use.
  ~NodeTest() override { EsEngine::Shutdown(); }

  /// Replaces the global document with a new one, XML when asked.
  DomDocument& MakeDocument(bool xml) {
    DomDOMImplementation* implementation = nullptr;
    RaiseIfError(DomDOMImplementation::Make(*runtime_, implementation));
    DomDocument* document = nullptr;
    if (xml) {
      DomXMLDocument* made = nullptr;
      RaiseIfError(DomXMLDocument::Make(*runtime_, implementation, true, made));
      document = made;
    } else {
      RaiseIfError(DomDocument::Make(*runtime_, implementation, {.make_root = true}, document));
    }
    // The environment holds a bare pointer, and a script may overwrite the global name. Keeping
    // the document alive through the runtime makes its life independent of both.
    RaiseIfError(runtime_->KeepAlive(*document));
    environment_->SetDocument(*document);
    RaiseIfError(runtime_->GetEngineRuntime().PutName(u"document", document->GetEngineObject()));
    return *document;
  }

  /// Runs `source` as a thread of the document's scheduler, so that mutation listeners run in threads of their own
  /// in front of it, until no thread is left.
  void RunAsThread(WideView source) {
    const WideView pieces[] = {source};
    std::unique_ptr<EsProgram> program;
    ASSERT_EQ(runtime_->CompileProgram({.source_pieces = pieces}, program), STATUS_OK);
    auto thread = std::make_unique<EsThread>(runtime_->CreateContext(nullptr));
    thread->SetProgram(std::move(program));
    ScriptScheduler& scheduler = environment_->GetScheduler();
    // The expected status says that the thread is queued, not that it has run. Its work happens in
    // the message loop, which the next line drives until the scheduler has nothing left to run.
    ASSERT_EQ(scheduler.AddRunnable(std::move(thread)), STATUS_SCRIPT_QUEUED);
    EXPECT_TRUE(RunMessagesUntil([&] { return !scheduler.HasRunnable(); }));
  }

  /// The completion value as text, or the uncaught exception as the console would report it. With `stress`, every
  /// call runs one step and a collection follows it.
  std::string Run(WideView source, bool stress = false) {
    const WideView pieces[] = {source};
    std::unique_ptr<EsProgram> program;
    WideString error;
    const DomCompileRequest request{
        .source_pieces = pieces, .options = {.keep_completion_value = true}, .error_text = &error};
    // A compile error becomes the returned text, so it shows up in the failed comparison of the
    // calling test.
    if (IsError(runtime_->CompileProgram(request, program))) return ToUtf8(error);
    std::unique_ptr<EsContext> context = runtime_->CreateContext(nullptr);
    if (!context || IsError(context->PushProgram(*program))) return "no context";
    while (true) {
      // The budget is set afresh on every turn. A normal run proceeds in slices of 100,000, a
      // stress run in slices of 1 with a collection before each slice, the first included.
      int budget = stress ? 1 : 100'000;
      if (stress) Collect();
      switch (context->Execute(budget, {.want_string_result = true, .want_exceptions = true})) {
        // The result can be read as a WideString because want_string_result asks for the value as
        // text; std::get would throw on another alternative.
        case EsRunResult::Finished: return ToUtf8(std::get<WideString>(context->GetResultValue()));
        case EsRunResult::FinishedUndefined: return "undefined";
        case EsRunResult::Exception: return ToUtf8(EsFormatUncaughtException(EsValueImport(context->GetResultValue())));
        case EsRunResult::Terminated: return "terminated";
        case EsRunResult::OutOfMemory: return "out of memory";
        // These results are pauses, not ends: the loop calls Execute again on the same context,
        // which carries on from where it stopped. The number of turns has no limit, so a test
        // script must end by itself.
        case EsRunResult::Suspended:
        case EsRunResult::Yielded:
        case EsRunResult::BudgetUsed: break;
      }
    }
  }

  /// The code of the exception that `script` throws, or "no exception".
  std::string Code(std::u16string script) {
    // The last expression evaluated becomes the result, either the fixed text or the code. An
    // exception without a `code`, such as a TypeError, therefore yields "undefined".
    return Run(u"try { " + script + u"; 'no exception' } catch (e) { e.code }");
  }

  static void Collect() { EsEngine::Get().RunCollection(); }

  // Belongs to the runtime, so the fixture does not delete it.
  NodeTestEnvironment* environment_ = nullptr;
  DomRuntime* runtime_ = nullptr;
};

}  // namespace torvi
