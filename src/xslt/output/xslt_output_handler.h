// Where a transformation writes its result: a serializer, the token output into a new document, a result-tree
// fragment, or one of the engine's capture handlers.
#pragma once

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "xml/names/xml_names.h"

namespace torvi {

class XmlNamespaceChain;
class XsltElement;

/// What a result attribute is besides its name and value.
struct AttributeFlags {
  bool is_id = false;
  bool specified = true;
};

/// Receives the events of a result tree in document order. Lack of memory is raised; the names and texts are
/// borrowed for the call.
class XsltOutputHandler {
 public:
  virtual ~XsltOutputHandler() = default;

  /// A new element starts; its attributes follow.
  virtual void StartElement(const XmlNameRef& name) = 0;
  /// The namespace declarations that a literal result element or a copied element brings along. `element` tells
  /// which namespaces the stylesheet excludes; null for a copied element.
  virtual void SetNamespacesInScope(const XsltElement* element, const XmlNamespaceChain& declarations) {
    static_cast<void>(element);
    static_cast<void>(declarations);
  }
  /// An attribute of the element just started. The engine passes the default flags.
  virtual void AddAttribute(const XmlNameRef& name, WideView value, AttributeFlags flags) = 0;
  /// Character data. False when the handler refuses it, which the engine reports as an error.
  [[nodiscard]] virtual bool Text(WideView text, bool disable_escaping) = 0;
  virtual void Comment(WideView text) = 0;
  virtual void ProcessingInstruction(WideView target, WideView data) = 0;
  virtual void EndElement(const XmlNameRef& name) = 0;
  /// The output ends. The status becomes that of the transformation's last slice.
  virtual Status EndDocument() = 0;
};

}  // namespace torvi
