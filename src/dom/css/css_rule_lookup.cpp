// Finding the script object of a rule that the style subsystem names on its own.
#include "document/document_profile.h"
#include "document/logical_document.h"
#include "dom/css/dom_css_objects.h"
#include "dom/environment/dom_environment_impl.h"
#include "style/document_style_sheets.h"
#include "style/sheets/css_rule.h"
#include "style/style_sheet.h"

namespace torvi {
namespace {

// Rules are compared by address, and the search descends into media rules because their contents
// are not in the sheet's own list; a rule two media rules deep is found by the second recursion.
bool HoldsRule(const CssRuleList& rules, const CssRule& wanted) {
  for (const auto& rule : rules) {
    if (rule.get() == &wanted) return true;
    if (const auto* media = rule->As<CssMediaRule>(); media && HoldsRule(media->rules, wanted)) return true;
  }
  return false;
}

}  // namespace

Status DomEnvironmentImpl::GetCssRuleObject(CssRule& rule, DomObject*& object) {
  object = nullptr;
  LogicalDocument* document = GetLogicalDocument();
  if (!document) return STATUS_NOT_FOUND;
  // The handle is made from the rule and its sheet together, so the sheets are searched in order
  // and the first that holds the rule supplies it.
  for (const Ref<StyleSheet>& sheet : DocumentStyleSheets::Of(document->profile()).sheets())
    if (HoldsRule(sheet->rules(), rule)) return DomCSSRule::GetOrMake(CssRuleHandle::For(rule, *sheet), *this, object);
  return STATUS_NOT_FOUND;
}

}  // namespace torvi
