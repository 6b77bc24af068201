#pragma once

#include <optional>
#include <unordered_map>
#include <vector>

#include "foundation/containers/ref.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// The prefixes that an expression may use and the namespace URIs bound to them, in the order they were added.
/// "xml" and "xmlns" are always bound.
class XPathNamespaceResolver : public RefCounted<XPathNamespaceResolver> {
 public:
  /// Binds or rebinds a prefix; nullopt leaves it unbound.
  void Set(WideView prefix, std::optional<WideView> uri);
  std::optional<WideView> Lookup(WideView prefix) const;
  /// False when the prefix is not there.
  bool Remove(WideView prefix);
  int Count() const { return static_cast<int>(entries_.size()); }
  WideView PrefixAt(int index) const { return entries_.at(static_cast<size_t>(index)).prefix; }
  std::optional<WideView> UriAt(int index) const;
  void SetUriAt(int index, std::optional<WideView> uri);
  /// Adds, unbound, every prefix of a name test, variable reference or function name of the expression. A lexical
  /// error ends the collection and is raised.
  void CollectPrefixes(WideView expression);

 private:
  struct Entry {
    WideString prefix;
    std::optional<WideString> uri;
  };

  std::vector<Entry> entries_;
  std::unordered_map<WideString, size_t> by_prefix_;
};

}  // namespace torvi
