#pragma once

#include <memory>
#include <vector>

#include "dom/dom_environment.h"
#include "dom/jsplugins/js_plugin_registry.h"
#include "url/url.h"

namespace torvi {

class DomWindow;

/// The one implementation of a document's script binding.
class DomEnvironmentImpl final : public DomEnvironment {
 public:
  explicit DomEnvironmentImpl(FramesDocument& document);
  ~DomEnvironmentImpl() override;

  /// Makes the window, the runtime, the scheduler and the asynchronous interface. On failure the caller deletes the
  /// environment, which deletes what was made.
  Status Init();
  /// Teardown: the threads go, the runtime is closed and lets the collector free it, and the environment with it.
  void Close();
  void Discard() override;

  void BeforeUnload() override;
  void AddLsLoader(LSLoader& loader) override;
  void RemoveLsLoader(LSLoader& loader) override;
  bool HasRunningLoads() const override { return !ls_loaders_.empty(); }
  void AddXsltProcessor(DomXSLTProcessor& processor) override;
  void RemoveXsltProcessor(DomXSLTProcessor& processor) override;
  bool IsEnabled() const override;
  DomRuntime& GetRuntime() const override { return *runtime_; }
  ScriptScheduler& GetScheduler() override { return *scheduler_; }
  DocumentScriptThreads& GetScriptThreads() override;
  EsAsyncInterface& GetAsyncInterface() override { return *async_interface_; }
  DomObject& GetWindow() const override;
  DomDocument* GetDocument() const override { return document_; }
  Status EnsureDocument() override;
  Status SetDocumentObject(DomDocument& document) override;
  FramesDocument* GetFramesDocument() const override { return frames_document_; }
  DocumentParts* GetDocumentParts() const override;
  bool IsSameOriginAsDocument(const Url& url) const override;
  void UpdateOrigin() override;
  const Url& GetOriginUrl() const override;
  WideView GetDomain() const override;

  EsThread* GetCurrentThread() const override;
  const Url* GetCallerUrl() const override;
  bool GetScriptInsertionFlag() const override { return script_insertion_; }
  EsThread* GetInsertingScript() const override;

  Status GetNodeObject(HtmlElement& element, DomNode*& node) override;
  Status GetNodeObjectWithOwner(HtmlElement& element, DomDocument* owner, DomNode*& node) override;
  Status GetCssRuleObject(CssRule& rule, DomObject*& object) override;
  UserJsManager* GetUserJsManager() const override { return user_js_manager_.get(); }

  void ReleaseNodes() override;
  void OnUrlChanged() override { UpdateOrigin(); }

  DomEnvironmentEvents& GetEvents() override;
  bool HasHandlers(DomEventType type) const override;
  void AddHandlerCount(DomEventType type) override;
  void RemoveHandlerCount(DomEventType type) override;
  bool HandleEvent(const DomEventData& event, EsThread* interrupted) override;
  void SendPlatformEvent(WideView name, WideView data) override;
  void SetEventHandler(HtmlElement& element, DomEventType type, WideView text) override;
  bool HasEventHandler(const HtmlElement& element, DomEventType type, bool with_path) const override;
  void SetListenerAttribute(HtmlElement& element, XmlEventsAttr attribute, WideView value) override;

  bool MayRunJavascriptUrl(const Url& source) const override;
  Status RunJavascriptUrl(WideView text, const Url& url, JavascriptUrlOptions options, EsThread* interrupted) override;
  Status BeforeJavascriptUrl(EsThread& thread) override;
  Status AfterJavascriptUrl(EsThread& thread) override;
  Status Evaluate(WideView text) override;

  bool MayRunScript(HtmlElement& script) override;
  bool MayLoadScript(HtmlElement& script) override;
  Status BeforeScript(HtmlElement& script, EsThread* thread) override;
  Status AfterScript(HtmlElement& script, EsThread* thread) override;
  Status BeforeExternalScript(HtmlElement& script, EsThread* thread) override;
  bool IsHandlingBeforeScriptEvent(const HtmlElement& script) const override;

  void NewRootElement(HtmlElement& element) override;
  void ElementInserted(HtmlElement& element) override;
  void ElementRemoved(HtmlElement& element) override;
  void ElementTextChanged(HtmlElement& element) override;
  void OnAttributeChanged(HtmlElement& element, WideView name) override;
  void ElementCollectionsChanged(HtmlElement& element) override;

  bool ClaimsPluginType(WideView mime_type) const override;
  void CreatePluginObject(HtmlElement& element, WideView mime_type) override;
  void StartElementPlugin(HtmlElement& object) override;
  void StopElementPlugin(HtmlElement& object) override;
  void PluginInitialized(HtmlElement& element) override;
  JsPluginRegistry* GetJsPluginRegistry() const override { return js_plugins_.get(); }
  /// Gives the window the objects of the script plug-in libraries that the document may see.
  void AttachJsPlugins();

 private:
  /// Makes the element's handler attributes the listeners of its new object.
  void RegisterNodeHandlers(HtmlElement& element);
  friend class DomEnvironmentScope;

  /// The thread in front of which the user scripts' events about the element run.
  EsThread* ScriptInterruptTarget(HtmlElement& script) const;

  bool ready_ = false;
  DomRuntime* runtime_ = nullptr;  ///< Owns this environment once Init has succeeded.
  std::unique_ptr<ScriptScheduler> scheduler_;
  std::unique_ptr<EsAsyncInterface> async_interface_;
  std::unique_ptr<DomEnvironmentEvents> events_;
  DomWindow* window_ = nullptr;
  DomDocument* document_ = nullptr;
  DomDocument* owner_document_ = nullptr;  ///< For new node objects, as the scope sets it.
  FramesDocument* frames_document_;
  bool script_insertion_ = false;
  bool script_attribute_ = false;
  bool load_pending_ = false;
  std::unique_ptr<UserJsManager> user_js_manager_;
  DomRuntime* calling_runtime_ = nullptr;
  std::unique_ptr<JsPluginRegistry> js_plugins_;
  std::vector<LSLoader*> ls_loaders_;
  std::vector<DomXSLTProcessor*> xslt_processors_;
};

}  // namespace torvi
