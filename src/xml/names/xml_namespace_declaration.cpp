/*
 * Keeps the namespace declarations in force as a linked chain, newest first, so that a search from
 * the head meets inner declarations before the outer ones they hide. ProcessAttribute checks and
 * pushes declarations, PopLevel drops those of a level that ends, and Resolve turns prefixes into
 * URIs.
 */
#include "xml/names/xml_namespace_declaration.h"

namespace torvi {

XmlNamespaceDeclaration::~XmlNamespaceDeclaration() {
  // A document can make the chain as long as it likes, so it is not released by recursion.
  while (next && next->RefCount() == 1) next = std::move(next->next);
}

void XmlNamespaceChain::Push(WideView uri, WideView prefix, int level) {
  auto declaration = MakeRef<XmlNamespaceDeclaration>();
  declaration->uri = uri;
  declaration->prefix = prefix;
  declaration->level = level;
  // Must come before head_ is moved from, as FindPrefix reads it. Each node thus knows the default
  // declaration in force, itself or one further down that its next links keep alive.
  declaration->default_declaration = prefix.empty() ? declaration.get() : FindPrefix({});
  declaration->next = std::move(head_);
  head_ = std::move(declaration);
}

// Stops at the first other level, so deeper levels must be popped first: with 2, 1, 1 from the
// head, popping 1 removes nothing.
void XmlNamespaceChain::PopLevel(int level) {
  while (head_ && head_->level == level) head_ = head_->next;
}

Status XmlNamespaceChain::ProcessAttribute(const XmlNameRef& attribute, WideView value, int level) {
  if (!attribute.IsNamespaceDeclaration()) return STATUS_OK;
  const WideView prefix = attribute.DeclaredPrefix();
  const bool misuses_xml = (prefix == u"xml") != (value == kXmlNamespaceUri);
  const bool misuses_xmlns = prefix == u"xmlns" || value == kXmlnsNamespaceUri;
  // An empty value is an error for a prefix, but xmlns="" is pushed and cancels an outer default.
  if (misuses_xml || misuses_xmlns || (!prefix.empty() && value.empty())) return STATUS_ERROR;
  Push(value, prefix, level);
  return STATUS_OK;
}

const XmlNamespaceDeclaration* XmlNamespaceChain::FindPrefix(WideView prefix) const {
  const XmlNamespaceDeclaration* declaration = head_.get();
  if (prefix.empty()) return declaration ? declaration->default_declaration : nullptr;
  while (declaration && declaration->prefix != prefix) declaration = declaration->next.get();
  return declaration;
}

WideView XmlNamespaceChain::UriForPrefix(WideView prefix) const {
  const XmlNamespaceDeclaration* declaration = FindPrefix(prefix);
  return declaration ? WideView(declaration->uri) : WideView();
}

std::optional<WideView> XmlNamespaceChain::PrefixForUri(WideView uri) const {
  for (const XmlNamespaceDeclaration* each = head_.get(); each; each = each->next.get())
    if (!each->prefix.empty() && each->uri == uri && FindPrefix(each->prefix) == each) return each->prefix;
  return std::nullopt;
}

// False only for a prefix without a URI. The URI put into the name is borrowed from the chain, or
// is a constant.
bool XmlNamespaceChain::Resolve(XmlNameRef& name, bool use_default_namespace) const {
  if (name.IsNamespaceDeclaration()) {
    name.uri = kXmlnsNamespaceUri;
  } else if (name.prefix == u"xml") {
    name.uri = kXmlNamespaceUri;
  } else if (use_default_namespace || !name.prefix.empty()) {
    const WideView uri = UriForPrefix(name.prefix);
    if (uri.empty()) return name.prefix.empty();
    name.uri = uri;
  }
  return true;
}

}  // namespace torvi
