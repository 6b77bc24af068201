/*
 * Files each selector in force under one key of its subject, so that an element is tried only
 * against the lists for its own keys and the nameless one. AddRules flattens matching media rules
 * on the way to AddSelector; CollectMatches then narrows by ancestor keys, asks the matcher and
 * sorts what is left.
 */
#include "style/cascade/rule_index.h"

#include <algorithm>

#include "style/selectors/selector_matcher.h"

namespace torvi {
namespace {

/// The subject's id, else its last class, else its type.
SelectorKey GetSubjectKey(const Selector& selector) {
  SelectorKey best = 0;
  for (const SimpleSelector& test : selector.tests()) {
    if (const SelectorKey key = GetSelectorKey(test)) {
      if (test.kind == SimpleSelector::Kind::Id) return key;
      best = key;
    }
    // Tests run from the subject outwards, so the first combinator ends the subject: `.menu li.on`
    // is filed under `on`.
    if (test.combinator != Combinator::None) break;
  }
  return best;
}

/// Ids and classes are rarer than types, so they are taken first.
auto GetAncestorKeys(const Selector& selector) {
  decltype(IndexedRule::ancestor_keys) keys{};
  size_t count = 0;
  for (const bool want_types : {false, true}) {
    bool in_ancestor = false;
    for (const SimpleSelector& test : selector.tests()) {
      // A key of 0 does not advance `count`, so the next name overwrites it and no gap cuts the
      // list short.
      if (in_ancestor && count < keys.size() && (test.kind == SimpleSelector::Kind::Type) == want_types)
        count += (keys[count] = GetSelectorKey(test)) != 0;
      // In `ul li.x + li a`, `x` belongs to an ancestor's sibling and is left out, while `ul`
      // counts again.
      if (test.combinator != Combinator::None)
        in_ancestor = test.combinator == Combinator::Descendant || test.combinator == Combinator::Child;
    }
  }
  return keys;
}

}  // namespace

void RuleIndex::AddRules(const CssRuleList& rules, StyleOrigin origin, const MediaEnvironment& environment) {
  for (const auto& rule : rules) {
    if (const auto* media = rule->As<CssMediaRule>(); media && media->media.Matches(environment))
      AddRules(media->rules, origin, environment);
    if (const auto* style = rule->As<CssStyleRule>(); style && !style->declarations.declarations().empty())
      for (const Selector& selector : style->selectors) AddSelector(selector, style->declarations, origin);
  }
}

void RuleIndex::AddSelector(const Selector& selector, const CssDeclarationList& declarations, StyleOrigin origin) {
  const SelectorKey key = GetSubjectKey(selector);
  // Order only breaks ties: specificity 2 with a count of 5 gives 0x200000005. The origin is kept
  // apart.
  const uint64_t precedence = uint64_t{selector.specificity()} << 32 | count_++;
  (key ? by_name_[key] : nameless_)
      .push_back({&selector, &declarations, precedence, GetAncestorKeys(selector), origin});
  sibling_reach_ = std::max(sibling_reach_, selector.SiblingReach());
}

void RuleIndex::CollectMatches(const AncestorFilter& filter, SelectorMatcher& matcher,
                               std::vector<const IndexedRule*>& matches) const {
  const auto may_be_above = [&](SelectorKey key) { return key == 0 || filter.MayHave(key); };
  const auto try_rules = [&](const std::vector<IndexedRule>& rules) {
    for (const IndexedRule& rule : rules)
      if (std::ranges::all_of(rule.ancestor_keys, may_be_above) && matcher.Matches(*rule.selector))
        matches.push_back(&rule);
  };
  // The collected pointers lead into the index's own vectors, so they last only until rules are
  // added or the index is replaced.
  matches.clear();
  try_rules(nameless_);
  for (const SelectorKey key : filter.element_keys())
    if (const auto found = by_name_.find(key); found != by_name_.end()) try_rules(found->second);
  std::ranges::sort(matches, {}, &IndexedRule::precedence);
}

}  // namespace torvi
