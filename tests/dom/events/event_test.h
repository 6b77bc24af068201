#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/events/dom_event_target.h"
#include "dom/events/environment_events.h"
#include "dom/events/event_natives.h"
#include "dom/events/ui_events.h"
#include "dom/threads/script_scheduler.h"
#include "dom/threads/script_threads.h"
#include "script/es_engine.h"
#include "support/engine/engine_test.h"
#include "url/url.h"

namespace torvi {

/// The global object of a runtime of no document: a target outside any tree, which gives scripts log(),
/// createEvent() and the listener methods.
class TestGlobal final : public DomObject {
 public:
  DomEventTarget* GetEventTarget() override { return target_.get(); }
  Status CreateEventTarget() override {
    if (!target_) target_ = std::make_unique<DomEventTarget>(*this);
    return STATUS_OK;
  }
  void Initialize(EsHostRuntime& runtime) override;
  void GCTrace(EsHeap& heap) override {
    if (target_) target_->GCTrace(heap);
  }

  static std::vector<std::string>* log;

 private:
  std::unique_ptr<DomEventTarget> target_;
};

/// The environment of a runtime without a document, whose global object stands in for the window, and its scheduler.
class TestEnvironment final : public DomEnvironment {
 public:
  TestEnvironment();
  ~TestEnvironment() override;

  TestGlobal& global() const { return *window_; }

  void BeforeUnload() override {}
  bool IsEnabled() const override { return true; }
  DomRuntime& GetRuntime() const override { return *runtime_; }
  ScriptScheduler& GetScheduler() override { return *scheduler_; }
  EsAsyncInterface& GetAsyncInterface() override { std::abort(); }
  DomObject& GetWindow() const override { return *window_; }
  DomDocument* GetDocument() const override { return nullptr; }
  Status EnsureDocument() override { return STATUS_ERROR; }
  Status SetDocumentObject(DomDocument&) override { return STATUS_ERROR; }
  FramesDocument* GetFramesDocument() const override { return nullptr; }
  bool IsSameOriginAsDocument(const Url&) const override { return true; }
  void UpdateOrigin() override {}
  const Url& GetOriginUrl() const override { return url_; }
  WideView GetDomain() const override { return {}; }
  EsThread* GetCurrentThread() const override { return scheduler_->GetCurrentThread(); }
  const Url* GetCallerUrl() const override { return nullptr; }
  bool GetScriptInsertionFlag() const override { return false; }
  WideString& GetAttributeTextBuffer() override { return buffer_; }
  /// Made by the node factory, with the handlers of the element's attributes.
  Status GetNodeObject(HtmlElement& element, DomNode*& node) override;
  Status GetNodeObjectWithOwner(HtmlElement& element, DomDocument*, DomNode*& node) override {
    return GetNodeObject(element, node);
  }
  Status GetCssRuleObject(CssRule&, DomObject*&) override { return STATUS_ERROR; }
  UserJsManager* GetUserJsManager() const override { return nullptr; }
  void ReleaseNodes() override {}
  void OnUrlChanged() override {}
  void OnDocumentSuspended() override {}
  DomEnvironmentEvents& GetEvents() override { return events_; }
  bool HasHandlers(DomEventType type) const override { return events_.HasHandlers(type); }
  void AddHandlerCount(DomEventType type) override { events_.handler_counts().Add(type); }
  void RemoveHandlerCount(DomEventType type) override { events_.handler_counts().Remove(type); }
  bool HandleEvent(const DomEventData&, EsThread*) override { return false; }
  void SendPlatformEvent(WideView, WideView) override {}
  void SetEventHandler(HtmlElement& element, DomEventType type, WideView text) override {
    IgnoreStatus(events_.SetAttributeHandler(element, type, text));
  }
  bool HasEventHandler(const HtmlElement&, DomEventType, bool) const override { return false; }
  void SetListenerAttribute(HtmlElement& element, XmlEventsAttr attribute, WideView value) override {
    events_.SetListenerAttribute(element, attribute, value);
  }
  bool MayRunJavascriptUrl(const Url&) const override { return false; }
  Status RunJavascriptUrl(WideView, const Url&, JavascriptUrlOptions, EsThread*) override { return STATUS_ERROR; }
  Status BeforeJavascriptUrl(EsThread&) override { return STATUS_OK; }
  Status AfterJavascriptUrl(EsThread&) override { return STATUS_OK; }
  Status Evaluate(WideView) override { return STATUS_ERROR; }
  void ContinueThread(EsThread&) override {}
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
  void PluginInitialized(HtmlElement&) override {}

 private:
  DomRuntime* runtime_ = nullptr;
  TestGlobal* window_ = nullptr;
  std::unique_ptr<ScriptScheduler> scheduler_;
  DomEnvironmentEvents events_{*this};
  Url url_;
  WideString buffer_;
};

/// Runs scripts as threads of a TestEnvironment, to the end of all that they started.
class EventTest : public EngineTest {
 protected:
  EventTest();
  ~EventTest() override;

  /// What the scripts logged, joined by spaces; uncaught exceptions end the script and go to the console.
  std::string Run(WideView source);
  /// Makes the element's node object a global variable of the scripts.
  void Expose(WideView name, HtmlElement& element);
  /// Cuts the tree from its node objects, which the collector frees later, as a document does before it frees its
  /// tree.
  static void ReleaseNodes(HtmlElement& tree);

  std::vector<std::string> log_;
  std::unique_ptr<TestEnvironment> environment_;
};

}  // namespace torvi
