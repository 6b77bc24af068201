#pragma once

#include "document/dom_event_type.h"
#include "document/names/auxiliary_names.h"
#include "foundation/strings/wide_string.h"
#include "platform/status_codes.h"

namespace torvi {

class DocumentParts;
class EsThread;
class FramesDocument;
class HtmlElement;
class Url;

/// The script environment of a document as its element tree reaches it: the changes that scripts watch, the handlers
/// and listeners that attributes declare, the checks before a SCRIPT runs or loads, and the script objects of
/// plug-ins. The DOM's environment is one; the tree finds it through DocumentContext.
class ElementScriptEnvironment {
 public:
  /// A frames document, a runtime that is set up, and scripting allowed for the document.
  virtual bool IsEnabled() const = 0;
  virtual FramesDocument* GetFramesDocument() const = 0;
  /// The same document, as the element tree reaches its parts.
  virtual DocumentParts* GetDocumentParts() const = 0;

  /// The script of this document that is inserting elements through the DOM now, if any; not one of another
  /// document that inserts into this one.
  virtual EsThread* GetInsertingScript() const = 0;
  /// The address of the document whose script is changing this one through the DOM now, which may be another
  /// document's; null outside a script.
  virtual const Url* GetCallerUrl() const = 0;

  // Handlers.
  /// An empty text removes the handler.
  virtual void SetEventHandler(HtmlElement& element, DomEventType type, WideView text) = 0;
  virtual bool HasEventHandler(const HtmlElement& element, DomEventType type, bool with_path) const = 0;
  /// Sets a part of the XML Events listener that the element declares.
  virtual void SetListenerAttribute(HtmlElement& element, XmlEventsAttr attribute, WideView value) = 0;

  // Script elements, which user scripts see first.
  /// False when a user script has held the element back.
  virtual bool MayRunScript(HtmlElement& script) = 0;
  virtual bool MayLoadScript(HtmlElement& script) = 0;

  /// Gives the element its script object, which keeps the element from being freed while it is out of the tree.
  virtual Status HoldElement(HtmlElement& element) = 0;

  // Notices from the element tree.
  virtual void NewRootElement(HtmlElement& element) = 0;
  virtual void ElementInserted(HtmlElement& element) = 0;
  virtual void ElementRemoved(HtmlElement& element) = 0;
  virtual void ElementTextChanged(HtmlElement& element) = 0;
  /// Also drops the cached collections that depend on the attribute.
  virtual void OnAttributeChanged(HtmlElement& element, WideView name) = 0;
  /// The element's id or name changed.
  virtual void ElementCollectionsChanged(HtmlElement& element) = 0;

  // Plug-ins.
  /// Whether a JavaScript plug-in library claims the type of an OBJECT; it then makes the element's object.
  virtual bool ClaimsPluginType(WideView mime_type) const = 0;
  virtual void CreatePluginObject(HtmlElement& element, WideView mime_type) = 0;
  /// The plug-in object of an OBJECT hears that the element has entered the document, or left it. A move within the
  /// document that keeps the element's place in the order of the tree is neither.
  virtual void StartElementPlugin(HtmlElement& object) = 0;
  virtual void StopElementPlugin(HtmlElement& object) = 0;

 protected:
  ~ElementScriptEnvironment() = default;
};

}  // namespace torvi
