// The members of a live collection, found by walking the tree in document order, with the caches that make loops
// over all indexes linear and repeated probes for absent names cheap.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "dom/nodes/collection_filters.h"

namespace torvi {

class DocumentParts;
class HtmlElement;
class LogicalDocument;

/// Where a walk runs: from `start` (itself a candidate when `include_start`) to the end of its subtree, or, for a
/// form's collection, to the end of the document with `form` deciding membership too.
struct CollectionScope {
  HtmlElement* start = nullptr;
  bool include_start = false;
  LogicalDocument* document = nullptr;  ///< Of the shown document, for its id and name table.
  /// The walk lies in that document, so its id and name table knows the candidates; a tree outside it is walked.
  bool in_document = false;
  const HtmlElement* form = nullptr;
  /// The document's parts, for the forms that `form` lists by their form attribute.
  DocumentParts* document_parts = nullptr;
};

class CollectionWalker {
 public:
  explicit CollectionWalker(std::unique_ptr<DomCollectionFilter> filter) : filter_(std::move(filter)) {}

  const DomCollectionFilter& filter() const { return *filter_; }

  size_t Length(const CollectionScope& scope);
  HtmlElement* Item(const CollectionScope& scope, size_t index);
  /// The first member whose name or id is `name`; `several` tells whether there is a second. The last few names
  /// that found nothing are remembered until the tree changes, since scripts probe the same absent names (a
  /// method's, say) again and again.
  HtmlElement* NamedItem(const CollectionScope& scope, WideView name, bool match_name, bool match_id,
                         bool* several = nullptr);
  /// Whether `name` is one of the remembered names that found nothing.
  bool IsRecentMiss(WideView name) const;
  /// Forgets what the tree may have changed.
  void ResetCaches();

 private:
  struct Position {
    size_t index;
    HtmlElement* element;
  };

  bool IsMember(const CollectionScope& scope, const DomCollectionFilter& filter, const HtmlElement& element) const;
  HtmlElement* First(const CollectionScope& scope) const;
  /// The next candidate after `element`, where `descend` says whether its children are candidates.
  HtmlElement* Following(const CollectionScope& scope, const DomCollectionFilter& filter, HtmlElement& element) const;
  /// The member `count` places on, counting `from` itself when it is a candidate.
  HtmlElement* Forward(const CollectionScope& scope, HtmlElement* from, bool from_is_candidate, size_t count) const;
  HtmlElement* Backward(const CollectionScope& scope, HtmlElement* from, size_t count) const;
  void RememberMiss(WideView name);
  /// Whether every ancestor of `element` below the start lets the walk into its children.
  bool IsReachable(const CollectionScope& scope, const DomCollectionFilter& filter, const HtmlElement& element) const;

  std::unique_ptr<DomCollectionFilter> filter_;
  std::optional<size_t> cached_length_;
  std::optional<Position> cached_position_;
  std::array<std::optional<WideString>, 3> recent_misses_;
};

}  // namespace torvi
