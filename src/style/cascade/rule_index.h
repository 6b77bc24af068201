#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "style/cascade/ancestor_filter.h"
#include "style/sheets/css_rule.h"

namespace torvi {

class SelectorMatcher;

/// One selector of a rule in force.
struct IndexedRule {
  const Selector* selector;
  const CssDeclarationList* declarations;
  /// The specificity, then the order of appearance.
  uint64_t precedence;
  /// Names that ancestors must have, up to the first 0.
  std::array<SelectorKey, 3> ancestor_keys;
  StyleOrigin origin;
};

/// The style rules in force for a document, filed by the id, class or type of their subjects. It borrows from the
/// sheets.
class RuleIndex {
 public:
  /// Sheets are added in cascade order.
  void AddSheet(const StyleSheet& sheet, const MediaEnvironment& environment) {
    AddRules(sheet.rules(), sheet.origin(), environment);
  }

  /// Finds the rules that match the element which `filter` has entered, the weakest first.
  void CollectMatches(const AncestorFilter& filter, SelectorMatcher& matcher,
                      std::vector<const IndexedRule*>& matches) const;

  int sibling_reach() const { return sibling_reach_; }

 private:
  void AddRules(const CssRuleList& rules, StyleOrigin origin, const MediaEnvironment& environment);
  void AddSelector(const Selector& selector, const CssDeclarationList& declarations, StyleOrigin origin);

  std::unordered_map<SelectorKey, std::vector<IndexedRule>> by_name_;
  std::vector<IndexedRule> nameless_;
  uint32_t count_ = 0;
  int sibling_reach_ = 0;
};

}  // namespace torvi
