// What the transformation writes: namespace nodes, copies of source nodes, and the result's elements, attributes
// and texts.
#include <algorithm>

#include "xslt/engine/xslt_engine.h"

namespace torvi {

/// The namespace nodes that an element brings along; a literal result element leaves out the XSLT namespace and the
/// excluded ones.
void XsltEngine::OutNamespaces(XmlTreeAccessor& tree, XmlTreeNode element, const Instr* literal) {
  if (literal) {
    // What a literal result element declares depends on the stylesheet alone.
    NodeInfo& info = Info(*literal);
    if (!info.literal_namespaces) info.literal_namespaces = NamespacesOf(tree, element, literal);
    for (const auto& [prefix, uri] : *Info(*literal).literal_namespaces) OutNamespace(prefix, uri);
    return;
  }
  for (const auto& [prefix, uri] : NamespacesOf(tree, element, nullptr)) OutNamespace(prefix, uri);
}

void XsltEngine::OutNamespace(const WideString& prefix, const WideString& uri) {
  if (prefix.empty()) {
    OutAttribute({kXmlnsNamespaceUri, u"xmlns", u""}, uri);
  } else {
    OutAttribute({kXmlnsNamespaceUri, prefix, u"xmlns"}, uri);
  }
}

std::vector<std::pair<WideString, WideString>> XsltEngine::NamespacesOf(XmlTreeAccessor& tree, XmlTreeNode element,
                                                                        const Instr* literal) {
  XmlTreeNamespaceIterator* namespaces = nullptr;
  if (IsError(tree.OpenNamespaces(namespaces, element)) || !namespaces) return {};
  // The element's own declarations come first, in the order that it makes them, then those that it inherits.
  std::vector<std::pair<WideString, WideString>> candidates;
  XmlTreeAttributeIterator& attributes = tree.GetAttributes(element, {});
  for (int i = 0; i < attributes.Count(); ++i) {
    XmlTreeAttribute attribute;
    WideString buffer;
    if (IsError(attributes.Get(i, attribute, buffer))) break;
    if (attribute.name.IsNamespaceDeclaration() && !attribute.value.empty())
      candidates.emplace_back(WideString(attribute.name.DeclaredPrefix()), WideString(attribute.value));
  }
  // Reading the attributes may have moved the tree's iterators.
  if (IsError(tree.OpenNamespaces(namespaces, element)) || !namespaces) return {};
  for (int i = 0; i < namespaces->Count(); ++i) {
    WideView uri;
    WideView prefix;
    if (namespaces->Get(i, uri, prefix)) candidates.emplace_back(WideString(prefix), WideString(uri));
  }
  std::vector<std::pair<WideString, WideString>> declarations;
  std::vector<WideString> excluded = excluded_uris_;
  if (literal) {
    XmlTreeAttribute attribute;
    WideString buffer;
    if (IsOk(tree.GetAttribute(element, {kXsltNamespaceUri, u"exclude-result-prefixes", u""}, attribute, buffer))) {
      for (WideString& uri : ExcludedUris(*literal, attribute.value)) excluded.push_back(std::move(uri));
    }
  }
  for (auto& [prefix, uri] : candidates) {
    if (prefix == u"xml") continue;
    if (literal && (uri == kXsltNamespaceUri || std::ranges::find(excluded, uri) != excluded.end())) continue;
    WideString result_uri = std::move(uri);
    if (literal) {
      if (const auto alias = namespace_aliases_.find(result_uri); alias != namespace_aliases_.end()) {
        result_uri = alias->second.second;
        // An alias to no namespace declares nothing: the names that need it have lost their prefix.
        if (result_uri.empty()) continue;
      }
    }
    const WideString& declared = prefix;  // Some compilers refuse to capture a structured binding.
    if (std::ranges::any_of(declarations, [&](const auto& each) { return each.first == declared; })) continue;
    declarations.emplace_back(std::move(prefix), std::move(result_uri));
  }
  return declarations;
}

void XsltEngine::CopyNode(const XPathTreeNode& node, bool deep) {
  CheckNesting();
  switch (node.kind) {
    case XPathNodeKind::Root:
      if (deep)
        for (const XPathTreeNode& child : ChildrenOf(node)) CopyNode(child, true);
      break;
    case XPathNodeKind::Element: {
      const XmlCompleteName name(node.tree->GetName(node.handle));
      OutStart(name.AsRef());
      OutNamespaces(*node.tree, node.handle, nullptr);
      if (deep) {
        for (const XPathTreeNode& attribute : AttributesOf(node)) CopyNode(attribute, false);
        for (const XPathTreeNode& child : ChildrenOf(node)) CopyNode(child, true);
      }
      OutEnd(name.AsRef());
      break;
    }
    case XPathNodeKind::Attribute: OutAttribute(node.name.AsRef(), node.GetStringValue()); break;
    case XPathNodeKind::Namespace: {
      const WideString prefix = node.name.local_part;
      if (prefix.empty()) {
        OutAttribute({kXmlnsNamespaceUri, u"xmlns", u""}, node.name.uri);
      } else {
        OutAttribute({kXmlnsNamespaceUri, prefix, u"xmlns"}, node.name.uri);
      }
      break;
    }
    case XPathNodeKind::Text: OutText(node.GetStringValue(), false); break;
    case XPathNodeKind::Comment:
      can_add_attribute_ = false;
      out_->Comment(node.GetStringValue());
      break;
    case XPathNodeKind::ProcessingInstruction:
      can_add_attribute_ = false;
      out_->ProcessingInstruction(node.tree->GetPITarget(node.handle), node.GetStringValue());
      break;
    default: break;
  }
}

// Output.

void XsltEngine::OutStart(const XmlNameRef& name) {
  out_->StartElement(name);
  can_add_attribute_ = true;
}

void XsltEngine::OutAttribute(const XmlNameRef& name, WideView value) {
  if (!can_add_attribute_) return;  // XSLT 1.0 lets an attribute after children be ignored.
  out_->AddAttribute(name, value, {});
}

void XsltEngine::OutText(WideView text, bool disable_escaping) {
  if (text.empty()) return;
  can_add_attribute_ = false;
  // A result tree fragment keeps no text with escaping disabled. XSLT 1.0 §16.4 lets that be an error or be
  // recovered from by escaping the text after all; stylesheets in use expect the recovery.
  if (!out_->Text(text, disable_escaping) && !out_->Text(text, false)) Fail(u"the output refuses text");
}

void XsltEngine::OutEnd(const XmlNameRef& name) {
  can_add_attribute_ = false;
  out_->EndElement(name);
}

}  // namespace torvi
