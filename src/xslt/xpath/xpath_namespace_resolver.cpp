/*
 * Keeps prefix bindings in a list, for order and access by index, beside a map from prefix to list
 * position. Adding and removing must update both, while a new URI touches only the list.
 * Collecting prefixes runs the lexer over an expression and inserts through the same path as a
 * direct call.
 */
#include "xslt/xpath/xpath_namespace_resolver.h"

#include "xml/names/xml_names.h"
#include "xslt/xpath/xpath_lexer.h"

namespace torvi {

void XPathNamespaceResolver::Set(WideView prefix, std::optional<WideView> uri) {
  const auto found = by_prefix_.find(WideString(prefix));
  if (found != by_prefix_.end()) {
    entries_[found->second].uri = uri ? std::optional<WideString>(*uri) : std::nullopt;
    return;
  }
  entries_.push_back({WideString(prefix), uri ? std::optional<WideString>(*uri) : std::nullopt});
  by_prefix_.emplace(WideString(prefix), entries_.size() - 1);
}

std::optional<WideView> XPathNamespaceResolver::Lookup(WideView prefix) const {
  // Answered before the map, so an entry stored under either name never changes what Lookup
  // returns for it.
  if (prefix == u"xml") return kXmlNamespaceUri;
  if (prefix == u"xmlns") return kXmlnsNamespaceUri;
  const auto found = by_prefix_.find(WideString(prefix));
  if (found == by_prefix_.end()) return std::nullopt;
  return UriAt(static_cast<int>(found->second));
}

bool XPathNamespaceResolver::Remove(WideView prefix) {
  const auto found = by_prefix_.find(WideString(prefix));
  if (found == by_prefix_.end()) return false;
  entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(found->second));
  by_prefix_.clear();
  // Erasing shifts later entries down: with a, b, c, removing b moves c from 2 to 1, so the old
  // positions can't be kept.
  for (size_t index = 0; index < entries_.size(); ++index) by_prefix_.emplace(entries_[index].prefix, index);
  return true;
}

std::optional<WideView> XPathNamespaceResolver::UriAt(int index) const {
  const auto& uri = entries_.at(static_cast<size_t>(index)).uri;
  return uri ? std::optional<WideView>(*uri) : std::nullopt;
}

void XPathNamespaceResolver::SetUriAt(int index, std::optional<WideView> uri) {
  // at() throws on a bad index; a negative one becomes a huge size_t and fails too.
  entries_.at(static_cast<size_t>(index)).uri = uri ? std::optional<WideString>(*uri) : std::nullopt;
}

void XPathNamespaceResolver::CollectPrefixes(WideView expression) {
  XPathLexer lexer(expression);
  for (const XPathToken* token = &lexer.Peek(); !token->IsKind(XPathTokenKind::End); token = &lexer.Advance()) {
    if (!token->IsKind(XPathTokenKind::FunctionName) && !token->IsKind(XPathTokenKind::VariableReference) &&
        !token->IsKind(XPathTokenKind::NameTest))
      continue;
    const XmlNameRef name = XmlQNameSplit(token->text);
    // The check protects a prefix that is already bound, since Set with nullopt would drop its
    // URI.
    if (!name.prefix.empty() && !by_prefix_.contains(WideString(name.prefix))) Set(name.prefix, std::nullopt);
  }
}

}  // namespace torvi
