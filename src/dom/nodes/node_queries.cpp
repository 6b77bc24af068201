// The Node methods that read the tree: copies, comparisons, positions and namespace lookups.

#include "document/dom_access/dom_nodes.h"
#include "document/html_element.h"
#include "document/tree/attribute_access.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/dom_attr.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_document_type.h"
#include "dom/nodes/dom_implementation.h"
#include "dom/nodes/node_values.h"

namespace torvi {
namespace {

/// The bits of compareDocumentPosition.
enum class Position : int {
  Disconnected = 1,
  Preceding = 2,
  Following = 4,
  Contains = 8,
  ContainedBy = 16,
  ImplementationSpecific = 32,
};

constexpr int operator|(Position a, Position b) { return static_cast<int>(a) | static_cast<int>(b); }

/// Where a node hangs for the comparison of positions: attributes from their element, entities and notations from
/// the document type; documents and fragments have no parent.
DomNode* PositionParent(DomNode& node) {
  switch (node.GetNodeType()) {
    case DomNodeType::Attribute: return static_cast<DomAttr&>(node).GetOwnerElement();
    case DomNodeType::Entity:
    case DomNodeType::Notation: {
      DomDocument* document = node.GetOwnerDocument();
      DomNode* doctype = nullptr;
      if (document && IsOk(document->GetDoctype(doctype))) return doctype;
      return nullptr;
    }
    case DomNodeType::Document:
    case DomNodeType::DocumentFragment: return nullptr;
    default: {
      DomNode* parent = nullptr;
      return IsOk(node.GetParentNode(parent)) ? parent : nullptr;
    }
  }
}

/// Any consistent order serves between objects that the tree does not order.
Position ByIdentity(const DomNode& self, const DomNode& other) {
  return std::less<const DomNode*>()(&other, &self) ? Position::Following : Position::Preceding;
}

int ComparePositions(DomNode& self, DomNode& other) {
  if (&self == &other) return 0;
  std::vector<DomNode*> self_chain{&self};
  std::vector<DomNode*> other_chain{&other};
  while (DomNode* parent = PositionParent(*self_chain.back())) self_chain.push_back(parent);
  while (DomNode* parent = PositionParent(*other_chain.back())) other_chain.push_back(parent);
  if (self_chain.back() != other_chain.back()) {
    const int order = static_cast<int>(ByIdentity(*self_chain.back(), *other_chain.back()));
    return Position::Disconnected | Position::ImplementationSpecific | order;
  }
  // Walk down from the common root until the chains part.
  size_t i = self_chain.size();
  size_t j = other_chain.size();
  while (i > 0 && j > 0 && self_chain[i - 1] == other_chain[j - 1]) {
    --i;
    --j;
  }
  if (j == 0) return Position::Contains | Position::Preceding;
  if (i == 0) return Position::ContainedBy | Position::Following;
  DomNode& self_side = *self_chain[i - 1];
  DomNode& other_side = *other_chain[j - 1];
  const HtmlElement* self_element = self_side.GetTreeElement();
  const HtmlElement* other_element = other_side.GetTreeElement();
  if (self_element && other_element) {
    for (const HtmlElement* next = self_element->NextSiblingActual(); next; next = next->NextSiblingActual())
      if (next == other_element) return static_cast<int>(Position::Following);
    return static_cast<int>(Position::Preceding);
  }
  if (self_element) return static_cast<int>(Position::Preceding);
  if (other_element) return static_cast<int>(Position::Following);
  if (self_side.GetNodeType() != other_side.GetNodeType())
    return static_cast<int>(self_side.GetNodeType() > other_side.GetNodeType() ? Position::Following
                                                                               : Position::Preceding);
  if (self_side.GetNodeType() == DomNodeType::Attribute) return Position::ImplementationSpecific | Position::Following;
  return Position::ImplementationSpecific | ByIdentity(self_side, other_side);
}

/// The element whose namespace declarations a lookup uses.
const HtmlElement* LookupElement(DomNode& node) {
  switch (node.GetNodeType()) {
    case DomNodeType::Attribute: {
      DomElement* owner = static_cast<DomAttr&>(node).GetOwnerElement();
      return owner ? owner->GetTreeElement() : nullptr;
    }
    case DomNodeType::Document: return static_cast<DomDocument&>(node).GetDocumentElement();
    case DomNodeType::Entity:
    case DomNodeType::DocumentType:
    case DomNodeType::DocumentFragment:
    case DomNodeType::Notation: return nullptr;
    default: return node.GetTreeElement();
  }
}

DomDOMImplementation* ImplementationOf(DomNode& node) {
  DomDocument* document =
      node.GetNodeType() == DomNodeType::Document ? static_cast<DomDocument*>(&node) : node.GetOwnerDocument();
  return document ? document->GetImplementation() : nullptr;
}

}  // namespace

// DOM Level 3 Core §1.4, Node.

DomResult<bool> DomNode::hasChildNodes() {
  const HtmlElement* container = GetChildContainer();
  return container && container->FirstChildActual();
}

DomResult<DomNode*> DomNode::cloneNode(bool deep) {
  DomDocument* document = GetOwnerDocument();
  const auto done = [](Status status, DomNode* copy) -> DomResult<DomNode*> {
    if (IsError(status)) return DomFailure::FromStatus(status);
    return copy;
  };
  switch (GetNodeType()) {
    case DomNodeType::Element:
    case DomNodeType::Text:
    case DomNodeType::CdataSection:
    case DomNodeType::Comment:
    case DomNodeType::ProcessingInstruction: {
      DomEnvironment* environment = GetEnvironment();
      if (!environment || !GetTreeElement()) return DomFailure::Failed();
      std::unique_ptr<HtmlElement> copy = DomCloneNode(GetDocumentContext(), *GetTreeElement(), deep);
      DomNode* made = nullptr;
      const Status status = environment->GetNodeObjectWithOwner(*copy, document, made);
      if (IsOk(status)) {
        static_cast<void>(copy.release());
        made->SetKeepAlive();
      }
      return done(status, made);
    }
    case DomNodeType::DocumentFragment: {
      HtmlElement* container = GetChildContainer();
      DomDocumentFragment* copy = nullptr;
      const Status status = DomDocumentFragment::Make(
          *this, deep && container ? DomCloneNode(GetDocumentContext(), *container, true) : nullptr, copy);
      return done(status, copy);
    }
    case DomNodeType::Attribute: {
      DomAttr* copy = nullptr;
      const Status status = static_cast<DomAttr&>(*this).Clone(*this, copy);
      return done(status, copy);
    }
    default: return DomExceptionCode::NotSupported;
  }
}

DomResult<bool> DomNode::isSupported(WideView feature, std::optional<WideView> version) {
  return ImplementationOf(*this) && DomDOMImplementation::HasFeature(feature, version);
}

DomResult<DomNode*> DomNode::getFeature(WideView feature, std::optional<WideView> version) {
  const bool supported = ImplementationOf(*this) && DomDOMImplementation::HasFeature(feature, version);
  return supported ? this : nullptr;
}

DomResult<bool> DomNode::hasAttributes() {
  const HtmlElement* element = GetNodeType() == DomNodeType::Element ? GetTreeElement() : nullptr;
  return element && DomAttributeCount(*element) != 0;
}

DomResult<bool> DomNode::isSameNode(EsObject& other) { return &other == GetEngineObject(); }

DomResult<double> DomNode::compareDocumentPosition(DomNode& other) {
  return static_cast<double>(ComparePositions(*this, other));
}

// An empty namespace is no namespace: it has no prefix and is never the default one.

DomResult<std::optional<WideString>> DomNode::lookupPrefix(WideView uri) {
  const HtmlElement* element = LookupElement(*this);
  if (!element || uri.empty()) return std::optional<WideString>();
  const std::optional<WideView> prefix = LookupNamespacePrefix(*element, uri);
  if (!prefix || prefix->empty()) return std::optional<WideString>();
  return std::optional<WideString>(*prefix);
}

DomResult<bool> DomNode::isDefaultNamespace(WideView uri) {
  const HtmlElement* element = LookupElement(*this);
  if (!element || uri.empty()) return false;
  const std::optional<WideView> found = LookupNamespaceUri(*element, {});
  return found && !found->empty() && *found == uri;
}

DomResult<std::optional<WideString>> DomNode::lookupNamespaceURI(WideView prefix) {
  const HtmlElement* element = LookupElement(*this);
  // No prefix is the empty text, so nothing is bound to it: the default namespace is not its binding.
  if (!element || prefix.empty()) return std::optional<WideString>();
  // Scripts see the bindings that the tree declares, not the one that XML gives "xml" by itself.
  const std::optional<WideView> uri = LookupNamespaceUri(*element, prefix, true);
  if (!uri || uri->empty()) return std::optional<WideString>();
  return std::optional<WideString>(*uri);
}

}  // namespace torvi
