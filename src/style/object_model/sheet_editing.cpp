/*
 * Inserts and deletes rules in a sheet or in one of its media rules, and carries the effect over
 * to the document. An edit checks its index, changes the list and ends in ApplySheetChange, which
 * rebuilds the namespaces, loads imports and requests a reflow. The element that loads an @import
 * is a child of the sheet's owner, so deleting the rule has to remove that element as well.
 */
#include "style/object_model/sheet_editing.h"

#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "style/parser/rule_parser.h"

namespace torvi {
namespace {

// Compares the new rule with its direct neighbours only; at either end of the list that side is
// free.
bool FitsAt(const CssRule& rule, const CssRuleList& rules, size_t index) {
  return (index == 0 || MayFollow(*rules[index - 1], rule)) &&
         (index == rules.size() || MayFollow(rule, *rules[index]));
}

}  // namespace

DocumentProfile* GetProfileOf(const HtmlElement& element) {
  LogicalDocument* document = element.GetRootDocument();
  return document ? &document->profile() : nullptr;
}

DocumentProfile* GetProfileOf(const StyleSheet& sheet) {
  return sheet.owner() ? GetProfileOf(*sheet.owner()) : nullptr;
}

void ApplySheetChange(StyleSheet& sheet) {
  sheet.MarkChanged();
  DocumentProfile* profile = GetProfileOf(sheet);
  // A sheet in no document is marked as changed, but its namespaces stay as they were.
  if (!profile) return;
  // Rebuilt from nothing, so that the prefix of a deleted @namespace rule does not linger.
  sheet.options().namespaces.clear();
  for (const auto& rule : sheet.rules())
    if (const auto* declared = rule->As<CssNamespaceRule>()) sheet.options().namespaces.push_back(declared->name_space);
  sheet.LoadImports(*profile);
  profile->AddStyleFlags(sheet.GetMediaTypes());
  profile->RequestRootReflow();
}

HtmlElement* FindImportLink(const CssRule& rule, const StyleSheet& sheet) {
  const auto* import = rule.As<CssImportRule>();
  if (!import || !sheet.owner()) return nullptr;
  // The stored link is only compared with the owner's present children, so one that has left them
  // gives null.
  return FindElement(Children(*sheet.owner()),
                     [&](const HtmlElement& child) { return &child == import->link && child.IsStyleContent(); });
}

void DropImport(const CssRule& rule, StyleSheet& sheet) {
  if (HtmlElement* link = FindImportLink(rule, sheet)) link->RemoveAndFree(GetProfileOf(sheet));
}

CssDomResult InsertRuleInto(StyleSheet& sheet, CssMediaRule* parent, WideView text, size_t index) {
  CssRuleList& rules = parent ? parent->rules : sheet.rules();
  // An index equal to the size is allowed and appends.
  if (index > rules.size()) return CssDomResult::IndexOutOfRange;
  std::unique_ptr<CssRule> rule = ParseSingleRule(text, sheet.options());
  if (!rule) return CssDomResult::SyntaxError;
  // Media rules are not let into each other, since a script could nest them without end.
  const bool fits = parent ? MayStandInMediaRule(*rule) && !rule->As<CssMediaRule>() : FitsAt(*rule, rules, index);
  if (!fits) return CssDomResult::Misplaced;
  rule->parent = parent;
  rules.insert(rules.begin() + static_cast<ptrdiff_t>(index), std::move(rule));
  ApplySheetChange(sheet);
  return CssDomResult::Ok;
}

CssDomResult DeleteRuleFrom(StyleSheet& sheet, CssMediaRule* parent, size_t index) {
  CssRuleList& rules = parent ? parent->rules : sheet.rules();
  if (index >= rules.size()) return CssDomResult::IndexOutOfRange;
  // Has to come before the erase, since the link is found through the rule.
  DropImport(*rules[index], sheet);
  rules.erase(rules.begin() + static_cast<ptrdiff_t>(index));
  ApplySheetChange(sheet);
  return CssDomResult::Ok;
}

}  // namespace torvi
