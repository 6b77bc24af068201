/*
 * Exposes the rules of an element's sheet, or of one @media rule, by index, and switches sheets on
 * and off. Both classes look up their target on every call and leave edits to InsertRuleInto and
 * DeleteRuleFrom, passing null as the parent for the top level and the media rule for nested
 * rules.
 */
#include "style/object_model/css_dom_style_sheet.h"

#include "document/document_context.h"
#include "document/document_profile.h"
#include "document/html_element.h"
#include "style/document_style_sheets.h"
#include "style/media_query_list.h"
#include "style/object_model/sheet_editing.h"
#include "style/style_sheet.h"

namespace torvi {

size_t CssDomStyleSheet::RuleCount() const {
  const StyleSheet* sheet = owner_.GetStyleSheet();
  return sheet ? sheet->rules().size() : 0;
}

Ref<CssRuleHandle> CssDomStyleSheet::RuleAt(size_t index) const {
  StyleSheet* sheet = owner_.GetStyleSheet();
  // An index below RuleCount also proves that the sheet exists, as a missing one counts 0 rules.
  return index < RuleCount() ? CssRuleHandle::For(*sheet->rules()[index], *sheet) : nullptr;
}

CssDomResult CssDomStyleSheet::InsertRule(WideView text, size_t index) {
  DocumentProfile* profile = GetProfileOf(owner_);
  if (!profile) return CssDomResult::NotModifiable;
  // The sheet is made before the text is looked at, so the owner keeps it even if the insertion
  // fails.
  if (!owner_.GetStyleSheet()) profile->MakeStyleSheet(owner_, u"", profile->base_url());
  return InsertRuleInto(*owner_.GetStyleSheet(), nullptr, text, index);
}

CssDomResult CssDomStyleSheet::DeleteRule(size_t index) {
  StyleSheet* sheet = owner_.GetStyleSheet();
  return sheet ? DeleteRuleFrom(*sheet, nullptr, index) : CssDomResult::Ok;
}

CssMediaRule* CssDomMediaRule::GetRule() const {
  // A rule whose sheet has left its document counts as missing, so RuleCount gives 0 and
  // InsertRule answers NotModifiable.
  return handle_->rule() && GetProfileOf(handle_->sheet()) ? handle_->rule()->As<CssMediaRule>() : nullptr;
}

size_t CssDomMediaRule::RuleCount() const { return GetRule() ? GetRule()->rules.size() : 0; }

Ref<CssRuleHandle> CssDomMediaRule::RuleAt(size_t index) const {
  return index < RuleCount() ? CssRuleHandle::For(*GetRule()->rules[index], handle_->sheet()) : nullptr;
}

CssDomResult CssDomMediaRule::InsertRule(WideView text, size_t index) {
  return GetRule() ? InsertRuleInto(handle_->sheet(), GetRule(), text, index) : CssDomResult::NotModifiable;
}

CssDomResult CssDomMediaRule::DeleteRule(size_t index) {
  return GetRule() ? DeleteRuleFrom(handle_->sheet(), GetRule(), index) : CssDomResult::IndexOutOfRange;
}

bool DomIsStyleSheetDisabled(const HtmlElement& owner, const DocumentContext& context) {
  const StyleSheet* sheet = owner.GetStyleSheet();
  return !sheet || !sheet->IsEnabled() || !sheet->MatchesMedia(MediaEnvironment::Of(*context.profile));
}

void SetStyleSheetsDisabled(HtmlElement& owner, const DocumentContext& context, bool disabled) {
  if (!context.profile) return;
  for (const Ref<StyleSheet>& sheet : DocumentStyleSheets::Of(*context.profile).sheets()) {
    // Skips sheets outside the owner and those already in the wanted state: when disabling, a
    // sheet with IsEnabled false differs from `disabled` and is passed over, which saves a reflow.
    if (!owner.IsAncestorOf(sheet->owner()) || sheet->IsEnabled() != disabled) continue;
    sheet->SetEnabled(!disabled);
    // Enabling names the sheet that comes into force; disabling passes null.
    context.profile->RequestRootReflow(disabled ? nullptr : sheet.get());
  }
}

}  // namespace torvi
