/*
 * Gives scripts a counted reference to a rule that can outlast the rule itself. Rule and handle
 * point at each other, and For follows the rule's pointer so that repeated calls share one handle.
 * Reads give empty results once rule_ is null, and successful edits end in ApplySheetChange.
 */
#include "style/object_model/css_rule_handle.h"

#include <algorithm>

#include "document/tree/element_range.h"
#include "style/object_model/sheet_editing.h"
#include "style/parser/css_tokenizer.h"
#include "style/parser/rule_parser.h"
#include "style/selectors/selector_parser.h"

namespace torvi {

CssRuleHandle::CssRuleHandle(CssRule& rule, StyleSheet& sheet) : rule_(&rule), sheet_(&sheet), type_(rule.type()) {
  rule.handle = this;
}

CssRuleHandle::~CssRuleHandle() {
  // Otherwise For would later return a handle that has been destroyed.
  if (rule_) rule_->handle = nullptr;
}

Ref<CssRuleHandle> CssRuleHandle::For(CssRule& rule, StyleSheet& sheet) {
  // The constructor registers the new handle in the rule, so the next call finds it.
  return rule.handle ? rule.handle : new CssRuleHandle(rule, sheet);
}

Ref<CssRuleHandle> CssRuleHandle::ForImportedSheet(const HtmlElement& link) {
  StyleSheet* importer = link.IsStyleContent() ? link.parent()->GetStyleSheet() : nullptr;
  if (!importer) return nullptr;
  for (const auto& rule : importer->rules())
    if (const auto* import = rule->As<CssImportRule>(); import && import->link == &link) return For(*rule, *importer);
  return nullptr;
}

Ref<CssRuleHandle> CssRuleHandle::GetParentRule() const {
  return rule_ && rule_->parent ? For(*rule_->parent, *sheet_) : nullptr;
}

HtmlElement* CssRuleHandle::GetImportedSheetOwner() const {
  HtmlElement* link = rule_ ? FindImportLink(*rule_, *sheet_) : nullptr;
  return link && link->GetStyleSheet() ? link : nullptr;
}

WideString CssRuleHandle::GetText() const { return rule_ ? rule_->ToText() : WideString(); }

CssDomResult CssRuleHandle::SetText(WideView text) {
  if (!rule_ || !GetProfileOf(*sheet_)) return CssDomResult::Ok;
  std::unique_ptr<CssRule> replacement = ParseSingleRule(text, sheet_->options());
  if (!replacement) return CssDomResult::SyntaxError;
  // A handle keeps the type it was made with, so a style rule cannot be turned into an @media
  // rule.
  if (replacement->type() != type_) return CssDomResult::Misplaced;

  CssRuleList& siblings = rule_->parent ? rule_->parent->rules : sheet_->rules();
  // A reference to the owning slot, so the new rule keeps the old position. The rule must be in
  // this list, as the search result is used unchecked.
  auto& place = *std::ranges::find(siblings, rule_.get(), &std::unique_ptr<CssRule>::get);
  DropImport(*place, *sheet_);
  // The parent and the new address are taken first, because the move into the slot destroys the
  // old rule and empties `replacement`.
  replacement->parent = place->parent;
  replacement->handle = this;
  rule_ = replacement.get();
  place = std::move(replacement);
  ApplySheetChange(*sheet_);
  return CssDomResult::Ok;
}

WideString CssRuleHandle::GetSelectorText() const {
  if (!rule_) return {};
  if (const auto* style = rule_->As<CssStyleRule>()) return style->GetSelectorText();
  const auto* page = rule_->As<CssPageRule>();
  return page ? page->selector : WideString();
}

CssDomResult CssRuleHandle::SetSelectorText(WideView text) {
  if (!rule_) return CssDomResult::Ok;
  CssTokenizer tokenizer(text);
  if (auto* style = rule_->As<CssStyleRule>()) {
    auto selectors = ParseSelectors(tokenizer.ReadAll(), sheet_->options().namespaces);
    // Returning before the assignment keeps the former selectors when the text does not parse.
    if (selectors.empty()) return CssDomResult::SyntaxError;
    style->selectors = std::move(selectors);
  } else if (auto* page = rule_->As<CssPageRule>()) {
    const auto selector = ParsePageSelector(tokenizer.ReadAll());
    if (!selector) return CssDomResult::SyntaxError;
    page->selector = *selector;
  }
  ApplySheetChange(*sheet_);
  return CssDomResult::Ok;
}

}  // namespace torvi
