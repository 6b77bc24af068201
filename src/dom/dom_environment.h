#pragma once

#include <memory>

#include "browsing/documents/pointer_event.h"
#include "browsing/navigation/navigation_options.h"
#include "document/names/auxiliary_names.h"
#include "dom/dom_event_type.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class EsThread;
class FramesDocument;
class HtmlElement;
class ScriptScheduler;
class Url;

/// One event on its way to scripts.
struct DomEventData {
  DomEventType type = DomEventType::None;
  HtmlElement* target = nullptr;
  HtmlElement* related_target = nullptr;
  KeyModifiers modifiers{};
  int detail = 0;
  Point screen{};
  Point client{};
  Point offset{};
  int button = 0;
  Key key = Key::None;
  bool is_document_event = false;
};

/// How a javascript: address is run.
struct JavascriptUrlOptions {
  bool writes_document = true;  ///< A result replaces the document.
  bool user_action = false;
  LinkDisposition disposition{};
};

/// The script binding of one document.
class DomEnvironment {
 public:
  /// Null when scripts cannot run in the document.
  static std::unique_ptr<DomEnvironment> Create(FramesDocument& document);
  virtual ~DomEnvironment() = default;

  virtual bool IsEnabled() const = 0;
  virtual FramesDocument* GetFramesDocument() const = 0;
  virtual ScriptScheduler& GetScheduler() = 0;
  /// The address that gives the document its origin, and the host as document.domain has left it.
  virtual const Url& GetOriginUrl() const = 0;
  virtual WideView GetDomain() const = 0;

  /// Lets go of every node and listener, before the tree is deleted.
  virtual void ReleaseNodes() = 0;
  virtual void OnUrlChanged() = 0;
  virtual void OnDocumentSuspended() = 0;

  /// True when a script took the event; the default action then runs when the script is done.
  virtual bool HandleEvent(const DomEventData& event, EsThread* interrupted = nullptr) = 0;
  virtual bool MayRunJavascriptUrl(const Url& source) const = 0;
  virtual Status RunJavascriptUrl(WideView text, const Url& url, JavascriptUrlOptions options,
                                  EsThread* interrupted) = 0;
  virtual Status Evaluate(WideView text) = 0;
  /// Lets a thread of another document go on in this one when the current script ends.
  virtual void ContinueThread(EsThread& thread) = 0;
  virtual void DispatchPlatformEvent(WideView name, WideView data) = 0;

  /// Lets user scripts see a SCRIPT first. False when one of them has held it back.
  virtual bool MayRunScript(HtmlElement& script) = 0;
  virtual bool MayLoadScript(HtmlElement& script) = 0;

  // Notices from the element tree.
  virtual void OnDocumentElementChanged() = 0;
  virtual void OnNodeInserted(HtmlElement& element) = 0;
  virtual void OnNodeRemoved(HtmlElement& element) = 0;
  /// Sets a part of the XML Events listener that the element declares.
  virtual void SetListenerAttribute(HtmlElement& element, XmlEventsAttr attribute, WideView value) = 0;
  /// Whether a JavaScript plug-in library claims the type of an OBJECT; it then makes the element's object.
  virtual bool ClaimsPluginType(WideView mime_type) const = 0;
  virtual void CreatePluginObject(HtmlElement& element, WideView mime_type) = 0;
  /// Also drops the cached collections that depend on the attribute.
  virtual void OnAttributeChanged(HtmlElement& element, WideView name) = 0;
  virtual void OnNamesChanged(HtmlElement& element) = 0;
  virtual void NotifyPluginInitialized(HtmlElement& element) = 0;
  /// An empty text removes the handler.
  virtual void SetEventHandler(HtmlElement& element, DomEventType type, WideView text) = 0;
  virtual bool HasEventHandler(const HtmlElement& element, DomEventType type, bool with_path) const = 0;
};

}  // namespace torvi
