/*
 * Gives scripts a live view of style declarations, found anew on each call. A view stands either
 * for an element or for a rule, and an element view with reading_ set is read-only. Values are
 * read through GetLonghand, which asks the cascade for read-only views and otherwise the list from
 * FindList. Writes end in Change, which refuses read-only views, edits the list and then starts
 * the restyling. Shorthands are expanded to longhands on the way, since lists are searched by
 * longhand.
 */
#include "style/object_model/css_dom_declaration.h"

#include <algorithm>

#include "document/document_profile.h"
#include "document/element_box.h"
#include "document/html_element.h"
#include "foundation/strings/ascii.h"
#include "style/compute/property_fields.h"
#include "style/css_parser.h"
#include "style/layout_cascade_entry.h"
#include "style/object_model/sheet_editing.h"
#include "style/parser/shorthands.h"
#include "style/style_attributes.h"
#include "style/values/css_unit.h"

namespace torvi {
namespace {

/// The longhands of a shorthand, or the property itself.
std::vector<CssProperty> Expand(CssProperty property) {
  // No longhands means that the property is not a shorthand and stands for itself, so callers can
  // loop over the result without telling the two cases apart.
  const auto longhands = GetLonghands(property);
  return longhands.empty() ? std::vector{property} : std::vector(longhands.begin(), longhands.end());
}

// Properties other than these three vertical ones take the width, as CSS asks even for top and
// bottom margins: in a container 800 wide and 300 high, 50% is 150 for top but 400 for margin-top.
// Without a laid-out container the base is 0, and so is the resulting length.
int GetPercentageBase(const HtmlElement& element, CssProperty property) {
  const HtmlElement* container = element.FindLayoutAncestor();
  const ElementBox* box = container ? container->element_box() : nullptr;
  if (!box) return 0;
  const bool is_vertical =
      property == CssProperty::Height || property == CssProperty::Top || property == CssProperty::Bottom;
  return is_vertical ? box->GetHeight() : box->GetWidth();
}

}  // namespace

// Only bare pointers are kept, so the element and the environment must outlive the declaration.
CssDomDeclaration CssDomDeclaration::MakeInline(HtmlElement& element, ElementScriptEnvironment* environment) {
  CssDomDeclaration declaration;
  declaration.element_ = &element;
  declaration.environment_ = environment;
  return declaration;
}

CssDomDeclaration CssDomDeclaration::MakeForRule(Ref<CssRuleHandle> rule) {
  CssDomDeclaration declaration;
  declaration.rule_ = std::move(rule);
  return declaration;
}

CssDomDeclaration CssDomDeclaration::MakeComputed(HtmlElement& element, ElementScriptEnvironment* environment,
                                                  WideView pseudo) {
  CssDomDeclaration declaration = MakeInline(element, environment);
  declaration.reading_ = StyleReading::Computed;
  // With no character but colons, or none at all, the search gives npos; the minimum turns that
  // into the whole length, because remove_prefix must not go past the end. For "::before" it drops
  // two characters.
  pseudo.remove_prefix(std::min(pseudo.find_first_not_of(u':'), pseudo.size()));
  declaration.pseudo_ = LookUpPseudoElement(pseudo).value_or(PseudoElement::None);
  return declaration;
}

CssDomDeclaration CssDomDeclaration::MakeCurrent(HtmlElement& element, ElementScriptEnvironment* environment) {
  CssDomDeclaration declaration = MakeInline(element, environment);
  declaration.reading_ = StyleReading::Specified;
  return declaration;
}

// A document that the element is really in wins over the one from the environment, which is only a
// fallback.
DocumentProfile* CssDomDeclaration::GetProfile() const {
  if (rule_) return GetProfileOf(rule_->sheet());
  DocumentProfile* profile = GetProfileOf(*element_);
  return profile || !environment_ ? profile : DocumentContext(environment_).profile;
}

CssParseOptions CssDomDeclaration::GetOptions() const {
  if (rule_) return rule_->sheet().options();
  return GetProfile() ? GetParseOptions(*GetProfile()) : CssParseOptions();
}

// The read-only test has to come first: those forms have an element too, and would otherwise
// expose its inline list to Length, Item and Change. With neither a reading nor an element, rule_
// must be set.
CssDeclarationList* CssDomDeclaration::FindList() const {
  if (reading_) return nullptr;
  if (element_) return GetStyleDeclarations(*element_);
  return rule_->rule() ? rule_->rule()->GetDeclarations() : nullptr;
}

CssValue CssDomDeclaration::GetLonghand(CssProperty property) const {
  // A reading is set only by factories that also set the element, so it can be dereferenced here.
  // Without a document control falls through to FindList, which gives null for these forms, and
  // the value is empty.
  if (reading_ && GetProfile()) {
    const auto computed = GetStyleDeclaration(*element_, property, pseudo_, *GetProfile(), *reading_);
    return computed ? computed->value : CssValue();
  }
  const CssDeclaration* declared = FindList() ? FindList()->Find(property) : nullptr;
  return declared ? declared->value : CssValue();
}

// Runs `edit` at most once. For a rule that is gone it does not run at all, and the result is
// still Ok.
CssDomResult CssDomDeclaration::Change(auto edit) {
  if (reading_) return CssDomResult::NotModifiable;
  if (element_) {
    // An element without a list gets a new one, which belongs to the element only after
    // SetStyleDeclarations below; the edit must therefore come before that call.
    const Ref<CssDeclarationList> list = FindList() ? FindList() : MakeRef<CssDeclarationList>();
    edit(*list);
    SetStyleDeclarations(*element_, *list);
    if (DocumentProfile* profile = GetProfileOf(*element_)) element_->MarkSiblingsForRestyle(profile->rendering());
  } else if (CssDeclarationList* list = FindList()) {
    edit(*list);
    ApplySheetChange(rule_->sheet());
  }
  return CssDomResult::Ok;
}

size_t CssDomDeclaration::Length() const { return FindList() ? FindList()->declarations().size() : 0; }

WideString CssDomDeclaration::Item(size_t index) const {
  // The range check also covers a missing list: Length is then 0, so FindList is not dereferenced.
  return index < Length() ? FromLatin1(GetPropertyInfo(FindList()->declarations()[index].property).name) : WideString();
}

WideString CssDomDeclaration::GetCssText() const { return FindList() ? FindList()->ToText() : WideString(); }

// Replaces the whole list, so no earlier declaration survives, whatever the new text holds.
CssDomResult CssDomDeclaration::SetCssText(WideView text) {
  return Change(
      [&](CssDeclarationList& list) { list = CssDeclarationList(CssParseDeclarationText(text, GetOptions())); });
}

WideString CssDomDeclaration::GetPropertyValue(CssProperty property) const {
  // The serializer fetches longhands through the callback, so one path serves the cascade and
  // declared lists alike.
  return SerializePropertyValue(property, [this](CssProperty longhand) { return GetLonghand(longhand); });
}

WideString CssDomDeclaration::GetPropertyValue(WideView name) const {
  const auto property = CssPropertyLookup(name);
  return property ? GetPropertyValue(*property) : WideString();
}

WideString CssDomDeclaration::GetPropertyPriority(WideView name) const {
  const auto property = CssPropertyLookup(name);
  const CssDeclarationList* list = FindList();
  const auto is_important = [&](CssProperty longhand) {
    return list->Find(longhand) && list->Find(longhand)->important;
  };
  // The lambda dereferences the list unchecked, so the null test must stay before it. A shorthand
  // is important only if all its longhands are: with three of four margins important, the answer
  // is empty.
  return property && list && std::ranges::all_of(Expand(*property), is_important) ? u"important" : u"";
}

CssDomResult CssDomDeclaration::SetPropertyValue(CssProperty property, WideView value, bool important) {
  // Tested before parsing, because an empty parse result means "change nothing" below, not
  // "remove". The removed text is not wanted here.
  if (WideString removed; value.empty()) return Remove(property, removed);
  std::vector<CssDeclaration> parsed = CssParseDomPropertyValue(property, value, GetOptions());
  // A read-only form goes on even with nothing parsed, so that Change can answer NotModifiable
  // instead of Ok.
  if (parsed.empty() && !reading_) return CssDomResult::Ok;
  return Change([&](CssDeclarationList& list) {
    for (CssDeclaration& declaration : parsed)
      list.Set({declaration.property, std::move(declaration.value), important});
  });
}

CssDomResult CssDomDeclaration::SetProperty(WideView name, WideView value, WideView priority) {
  // Checked before the name, so a read-only style answers NotModifiable even for an unknown
  // property.
  if (reading_) return CssDomResult::NotModifiable;
  const auto property = CssPropertyLookup(name);
  return property ? SetPropertyValue(*property, value, EqualsIgnoreCase(priority, "important"))
                  : CssDomResult::NoSuchProperty;
}

CssDomResult CssDomDeclaration::RemoveProperty(WideView name, WideString& removed) {
  if (reading_) return CssDomResult::NotModifiable;
  const auto property = CssPropertyLookup(name);
  // Unlike in SetProperty, an unknown name is no error: there is nothing to remove.
  return property ? Remove(*property, removed) : CssDomResult::Ok;
}

CssDomResult CssDomDeclaration::Remove(CssProperty property, WideString& removed) {
  // Without this return, Change would give an element that has no declarations a new empty list.
  // Read-only forms pass on to be refused there.
  if (!reading_ && !FindList()) return CssDomResult::Ok;
  return Change([&](CssDeclarationList& list) {
    for (const CssProperty longhand : Expand(property)) {
      // The text has to be read before the next line takes the declaration away.
      removed += list.GetValueText(longhand);
      list.Remove(longhand);
    }
  });
}

int CssDomDeclaration::GetPixelValue(CssProperty property) const {
  const CssValue length = GetLonghand(property);
  if (!length.IsNumber()) return 0;
  DocumentProfile* profile = element_ ? GetProfileOf(*element_) : nullptr;
  // A percentage needs the container, so it is settled before the other units: a width of 50% in a
  // container 301 wide gives 150, rounded towards zero. The class is written as torvi::Length
  // because the method Length hides it here.
  if (length.unit() == CssUnit::Percent)
    return profile ? torvi::Length::Percent(length.number()).Resolve(GetPercentageBase(*element_, property)) : 0;
  LayoutCascadeChain chain;
  // Relative units are computed against the element's own cascaded properties; a rule, or an
  // element outside a document, has none and uses default ones.
  return ComputePixels(length, profile ? LayoutCascadeInit(*element_, chain, *profile).props() : LayoutProperties());
}

double CssDomDeclaration::GetPosValue(CssProperty property) const { return GetLonghand(property).number(); }

CssDomResult CssDomDeclaration::SetPixelValue(CssProperty property, WideView number) {
  // The number is not checked here. "12" becomes "12px", while text that the property's parser
  // refuses leaves the old value and still gives Ok.
  return SetPropertyValue(property, Concat(number, u"px"));
}

CssDomResult CssDomDeclaration::SetPosValue(CssProperty property, WideView number) {
  const CssValue current = GetLonghand(property);
  // The present unit is kept: after "2em", setting 3 gives "3em". A keyword, a missing value or a
  // bare number has no unit to keep and gets px.
  CssUnit unit = current.IsNumber() && current.unit() != CssUnit::Number ? current.unit() : CssUnit::Px;
  if (unit == CssUnit::Ex) unit = CssUnit::Pt;
  return SetPropertyValue(property, Concat(number, FromLatin1(GetUnitName(unit))));
}

}  // namespace torvi
