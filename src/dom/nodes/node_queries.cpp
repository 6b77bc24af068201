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

DomNode* NodeArgument(const DomCall& call, size_t index) {
  DomObject* object = DomObject::FromEngineObject(AsObject(call.Argument(index)));
  return object && object->Is(DomKind::Node) ? static_cast<DomNode*>(object) : nullptr;
}

EsCallResult WrongArguments(const DomCall& call, EsExportedValue& result) {
  return call.This()->CallThrowInternalException(InternalExceptionIndex::WrongArguments, result);
}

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

EsCallResult DomNode::hasChildNodes(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, DomKind::Node, result)) return *refused;
  const HtmlElement* container = static_cast<DomNode&>(*call.This()).GetChildContainer();
  result = container && container->FirstChildActual();
  return EsCallResult::Value;
}

EsCallResult DomNode::cloneNode(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, DomKind::Node, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "b", result)) return *refused;
  auto& node = static_cast<DomNode&>(*call.This());
  const bool deep = std::get<bool>(call.Argument(0));
  DomDocument* document = node.GetOwnerDocument();
  const auto done = [&](Status status, DomNode* copy) {
    if (IsError(status)) return RanOutOfMemory(status) ? EsCallResult::NoMemory : EsCallResult::Value;
    result = copy->GetEngineObject();
    return EsCallResult::Value;
  };
  switch (node.GetNodeType()) {
    case DomNodeType::Element:
    case DomNodeType::Text:
    case DomNodeType::CdataSection:
    case DomNodeType::Comment:
    case DomNodeType::ProcessingInstruction: {
      DomEnvironment* environment = node.GetEnvironment();
      if (!environment || !node.GetTreeElement()) return EsCallResult::Value;
      std::unique_ptr<HtmlElement> copy = DomCloneNode(node.GetDocumentContext(), *node.GetTreeElement(), deep);
      DomNode* made = nullptr;
      const Status status = environment->GetNodeObjectWithOwner(*copy, document, made);
      if (IsOk(status)) {
        static_cast<void>(copy.release());
        made->SetKeepAlive();
      }
      return done(status, made);
    }
    case DomNodeType::DocumentFragment: {
      HtmlElement* container = node.GetChildContainer();
      DomDocumentFragment* copy = nullptr;
      const Status status = DomDocumentFragment::Make(
          node, deep && container ? DomCloneNode(node.GetDocumentContext(), *container, true) : nullptr, copy);
      return done(status, copy);
    }
    case DomNodeType::Attribute: {
      DomAttr* copy = nullptr;
      const Status status = static_cast<DomAttr&>(node).Clone(node, copy);
      return done(status, copy);
    }
    default: return node.CallThrowDomException(DomExceptionCode::NotSupported, result);
  }
}

EsCallResult DomNode::isSupported(const DomCall& call, EsExportedValue& result, FeatureQuery query) {
  if (auto refused = DomCheckThis(call, DomKind::Node, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "sS", result)) return *refused;
  auto& node = static_cast<DomNode&>(*call.This());
  const WideString* version = AsString(call.Argument(1));
  const bool supported = ImplementationOf(node) &&
                         DomDOMImplementation::HasFeature(*AsString(call.Argument(0)),
                                                          version ? std::optional<WideView>(*version) : std::nullopt);
  if (query == FeatureQuery::Supported)
    result = supported;
  else
    result = supported ? EsExportedValue(node.GetEngineObject()) : EsExportedValue(nullptr);
  return EsCallResult::Value;
}

EsCallResult DomNode::hasAttributes(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, DomKind::Node, result)) return *refused;
  auto& node = static_cast<DomNode&>(*call.This());
  const HtmlElement* element = node.GetNodeType() == DomNodeType::Element ? node.GetTreeElement() : nullptr;
  result = element && !DomAttributes(*element).empty();
  return EsCallResult::Value;
}

EsCallResult DomNode::isSameNode(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, DomKind::Node, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "o", result)) return *refused;
  result = AsObject(call.Argument(0)) == &call.ThisEngineObject();
  return EsCallResult::Value;
}

EsCallResult DomNode::compareDocumentPosition(const DomCall& call, EsExportedValue& result) {
  if (auto refused = DomCheckThis(call, DomKind::Node, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "o", result)) return *refused;
  DomNode* other = NodeArgument(call, 0);
  if (!other) return WrongArguments(call, result);
  result = static_cast<double>(ComparePositions(static_cast<DomNode&>(*call.This()), *other));
  return EsCallResult::Value;
}

EsCallResult DomNode::lookupNamespace(const DomCall& call, EsExportedValue& result, NamespaceLookup lookup) {
  if (auto refused = DomCheckThis(call, DomKind::Node, result)) return *refused;
  if (auto refused = DomCheckArguments(call, "S", result)) return *refused;
  const WideString* argument = AsString(call.Argument(0));
  const WideView text = argument ? WideView(*argument) : WideView();
  const HtmlElement* element = LookupElement(static_cast<DomNode&>(*call.This()));
  result = lookup == NamespaceLookup::IsDefault ? EsExportedValue(false) : EsExportedValue(nullptr);
  if (!element || (lookup != NamespaceLookup::Uri && text.empty())) return EsCallResult::Value;
  switch (lookup) {
    case NamespaceLookup::Prefix:
      if (std::optional<WideView> prefix = LookupNamespacePrefix(*element, text); prefix && !prefix->empty())
        result = WideString(*prefix);
      break;
    case NamespaceLookup::IsDefault: {
      const std::optional<WideView> uri = LookupNamespaceUri(*element, {});
      result = uri && !uri->empty() && *uri == text;
      break;
    }
    case NamespaceLookup::Uri:
      // Scripts see the bindings that the tree declares, not the one that XML gives "xml" by itself.
      if (std::optional<WideView> uri = LookupNamespaceUri(*element, text, true); uri && !uri->empty())
        result = WideString(*uri);
      break;
  }
  return EsCallResult::Value;
}

}  // namespace torvi
