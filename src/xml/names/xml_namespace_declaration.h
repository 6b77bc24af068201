#pragma once

#include <optional>

#include "foundation/containers/ref.h"
#include "foundation/status.h"
#include "xml/names/xml_names.h"

namespace torvi {

/// One link of an immutable chain of namespace declarations; scopes share the tails of their chains.
struct XmlNamespaceDeclaration : RefCounted<XmlNamespaceDeclaration> {
  ~XmlNamespaceDeclaration();

  Ref<XmlNamespaceDeclaration> next;
  /// The innermost declaration without a prefix, which may be this one.
  const XmlNamespaceDeclaration* default_declaration = nullptr;
  WideString uri;
  WideString prefix;
  int level = 0;  ///< The depth of the element that made it.
};

/// The namespace declarations in scope, innermost first. Copying one is cheap.
class XmlNamespaceChain {
 public:
  void Push(WideView uri, WideView prefix, int level);
  /// Removes the innermost declarations that were made at `level`.
  void PopLevel(int level);

  /// Pushes what the attribute declares, if anything. STATUS_ERROR when Namespaces in XML forbids the declaration.
  Status ProcessAttribute(const XmlNameRef& attribute, WideView value, int level);

  /// The visible declaration of a prefix; an empty prefix finds that of the default namespace.
  const XmlNamespaceDeclaration* FindPrefix(WideView prefix) const;
  WideView UriForPrefix(WideView prefix) const;
  /// A visible, non-empty prefix that is bound to the URI.
  std::optional<WideView> PrefixForUri(WideView uri) const;

  /// Sets the name's URI from its prefix; false when that is unbound. The URI is borrowed from the chain.
  bool Resolve(XmlNameRef& name, bool use_default_namespace) const;

  const XmlNamespaceDeclaration* Innermost() const { return head_.get(); }

 private:
  Ref<XmlNamespaceDeclaration> head_;
};

}  // namespace torvi
