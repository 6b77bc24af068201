#pragma once

#include <memory>

#include "browsing/document_script_environment.h"
#include "document/dom_event_data.h"
#include "document/event_type_table.h"
#include "document/names/auxiliary_names.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "prefs/input/pointer_event.h"

namespace torvi {

class CssRule;
class DocumentParts;
class DocumentScriptHost;
class DomDocument;
class DomEnvironmentEvents;
class DomEnvironmentImpl;
class DomNode;
class DomObject;
class DomRuntime;
class DomXSLTProcessor;
class EsAsyncInterface;
class EsThread;
class FramesDocument;
class HtmlElement;
class JsPluginRegistry;
class LogicalDocument;
class LSLoader;
class ScriptScheduler;
class Url;
class UserJsManager;

/// The script binding of one document: it owns what the document's scripts need, decides whether they may run,
/// and is the one interface through which the rest of the engine talks to the DOM; the element tree sees it as its
/// ElementScriptEnvironment and the document as its DocumentScriptEnvironment. Once made, it belongs to its runtime,
/// which deletes it when the collector frees the runtime.
class DomEnvironment : public DocumentScriptEnvironment {
 public:
  /// Null when scripts may not run in the document, or memory ran out.
  static std::unique_ptr<DomEnvironment> Create(FramesDocument& document);
  /// The environment that a document's scripting holds; null until it has been made.
  static DomEnvironment* Of(const DocumentScriptHost& scripts);
  /// The parts of the document whose scripts own `object`; null once the document has gone.
  static DocumentParts* DocumentPartsOf(const DomObject& object);
  /// The parts of the document whose scripts `runtime` runs; null without a runtime or once the document has gone.
  static DocumentParts* DocumentPartsOf(const DomRuntime* runtime);

  /// The loads and transformations that end with the document. A loader is listed while its load runs, a
  /// processor while it exists; HasRunningLoads is true while a loader is listed. BeforeUnload stops them all.
  virtual void AddLsLoader(LSLoader& loader) = 0;
  virtual void RemoveLsLoader(LSLoader& loader) = 0;
  virtual void AddXsltProcessor(DomXSLTProcessor& processor) = 0;
  virtual void RemoveXsltProcessor(DomXSLTProcessor& processor) = 0;
  virtual DomRuntime& GetRuntime() const = 0;
  virtual ScriptScheduler& GetScheduler() = 0;
  virtual EsAsyncInterface& GetAsyncInterface() = 0;
  virtual DomObject& GetWindow() const = 0;
  /// Null until a script first asks for it.
  virtual DomDocument* GetDocument() const = 0;
  /// Made when it does not exist yet. STATUS_ERROR without a logical document.
  virtual Status EnsureDocument() = 0;
  /// The element tree of the document, from its parts; null before the tree is made or once the document has gone.
  LogicalDocument* GetLogicalDocument() const;
  /// Replaces the document object, as when a script writes a new document.
  virtual Status SetDocumentObject(DomDocument& document) = 0;
  /// Whether the document's address and `url` pass the DOM origin check.
  virtual bool IsSameOriginAsDocument(const Url& url) const = 0;
  /// Lets the runtime take the document's address as its origin.
  virtual void UpdateOrigin() = 0;

  // The script on whose behalf the current operation runs, as a DomEnvironmentScope has set it.
  /// The thread running in the calling runtime's scheduler, if any.
  virtual EsThread* GetCurrentThread() const = 0;
  virtual bool GetScriptInsertionFlag() const = 0;

  /// The element's node object, made on first request with the scope's owner document.
  virtual Status GetNodeObject(HtmlElement& element, DomNode*& node) = 0;
  virtual Status GetNodeObjectWithOwner(HtmlElement& element, DomDocument* owner, DomNode*& node) = 0;
  Status HoldElement(HtmlElement& element) final {
    DomNode* node = nullptr;
    return GetNodeObject(element, node);
  }
  virtual Status GetCssRuleObject(CssRule& rule, DomObject*& object) = 0;
  /// Null when user scripts are off for the document.
  virtual UserJsManager* GetUserJsManager() const = 0;

  // Events.
  /// How events reach the document's scripts, and the tree's notices to those who watch it.
  virtual DomEnvironmentEvents& GetEvents() = 0;
  virtual bool HasHandlers(DomEventType type) const = 0;
  virtual void AddHandlerCount(DomEventType type) = 0;
  virtual void RemoveHandlerCount(DomEventType type) = 0;
  virtual void SendPlatformEvent(WideView name, WideView data) = 0;

  // javascript: addresses.
  virtual Status BeforeJavascriptUrl(EsThread& thread) = 0;
  virtual Status AfterJavascriptUrl(EsThread& thread) = 0;

  // Script elements, which user scripts see first.
  virtual Status BeforeScript(HtmlElement& script, EsThread* thread) = 0;
  virtual Status AfterScript(HtmlElement& script, EsThread* thread) = 0;
  virtual Status BeforeExternalScript(HtmlElement& script, EsThread* thread) = 0;
  virtual bool IsHandlingBeforeScriptEvent(const HtmlElement& script) const = 0;

  // Plug-ins.
  virtual void PluginInitialized(HtmlElement& element) = 0;
  /// The libraries that the document sees; null when it sees none.
  virtual JsPluginRegistry* GetJsPluginRegistry() const { return nullptr; }
};

/// Says, for as long as it lives, on whose behalf the code below acts: which runtime calls, which document owns the
/// nodes it makes, and whether a script inserts nodes or sets an attribute. Strictly nested.
class DomEnvironmentScope {
 public:
  DomEnvironmentScope(DomEnvironment& environment, DomRuntime* caller);
  ~DomEnvironmentScope();
  DomEnvironmentScope(const DomEnvironmentScope&) = delete;
  DomEnvironmentScope& operator=(const DomEnvironmentScope&) = delete;

  void SetScriptInsertion();
  void SetScriptAttribute();
  void SetOwnerDocument(DomDocument* document);

 private:
  /// What the scope changes, to be put back when it ends.
  struct Saved {
    DomRuntime* calling_runtime;
    DomDocument* owner_document;
    bool script_insertion;
    bool script_attribute;
    bool not_user_requested;
  };

  /// Where the state lives; null for an environment that keeps none.
  DomEnvironmentImpl* impl_;
  Saved saved_{};
};

}  // namespace torvi
