#pragma once

#include <functional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace torvi {

class HtmlElement;

/// Which elements of a document refer to which: use, tref and textPath to their targets, painted elements to their
/// paint servers, and elements to the ids they name. Each pair is kept from both ends, once.
class SvgDependencyTable {
 public:
  void AddReference(HtmlElement& dependent, HtmlElement& target);
  /// The elements that refer to `target`; empty when none is recorded. Valid until the table next changes.
  std::span<HtmlElement* const> GetDependents(const HtmlElement& target) const;
  /// The elements that `dependent` refers to.
  std::span<HtmlElement* const> GetReferences(const HtmlElement& dependent) const;
  /// Nothing refers to `target` any more.
  void ForgetTarget(HtmlElement& target);
  /// The element leaves the document: it neither refers nor is referred to.
  void RemoveNode(HtmlElement& element);
  void Clear();

 private:
  using Lists = std::unordered_map<const HtmlElement*, std::vector<HtmlElement*>>;

  static void AddTo(Lists& lists, const HtmlElement& key, HtmlElement& element);
  /// An emptied list goes with its key.
  static void RemoveFrom(Lists& lists, const HtmlElement& key, const HtmlElement& element);
  static std::span<HtmlElement* const> Find(const Lists& lists, const HtmlElement& key);

  Lists dependents_;
  Lists references_;
};

/// Everything that depends on a set of elements, directly or through others: each element is visited once, so that
/// a cycle of references ends.
class SvgDependencyClosure {
 public:
  using Visit = std::function<void(HtmlElement&)>;

  /// With `with_ancestors`, the ancestors of a visited element are searched for dependents as well.
  SvgDependencyClosure(const SvgDependencyTable& table, Visit visit, bool with_ancestors)
      : table_(table), visit_(std::move(visit)), with_ancestors_(with_ancestors) {}

  void Add(HtmlElement& element) { work_.push_back(&element); }
  /// The element and all its ancestors.
  void AddWithAncestors(HtmlElement& element);
  void Run();

 private:
  const SvgDependencyTable& table_;
  Visit visit_;
  bool with_ancestors_;
  std::unordered_set<const HtmlElement*> visited_;
  std::vector<HtmlElement*> work_;
};

}  // namespace torvi
