#pragma once

#include <cstddef>
#include <optional>

#include "style/computed_style.h"
#include "style/object_model/css_rule_handle.h"

namespace torvi {

class ElementScriptEnvironment;

/// A list of declarations as scripts read and write it. It keeps no copy: every call looks at the present state.
class CssDomDeclaration {
 public:
  /// The environment, which may be null, gives the document of an element that is in none.
  static CssDomDeclaration MakeInline(HtmlElement& element, ElementScriptEnvironment* environment);
  static CssDomDeclaration MakeForRule(Ref<CssRuleHandle> rule);
  /// These two are read-only. `pseudo` names a pseudo-element, with or without colons; any other text is ignored.
  static CssDomDeclaration MakeComputed(HtmlElement& element, ElementScriptEnvironment* environment,
                                        WideView pseudo = {});
  static CssDomDeclaration MakeCurrent(HtmlElement& element, ElementScriptEnvironment* environment);

  size_t Length() const;
  /// The name of a declared property; empty out of range.
  WideString Item(size_t index) const;
  WideString GetCssText() const;
  CssDomResult SetCssText(WideView text);

  WideString GetPropertyValue(CssProperty property) const;
  WideString GetPropertyValue(WideView name) const;
  WideString GetPropertyPriority(WideView name) const;
  /// An empty value removes the property, and one that does not parse changes nothing.
  CssDomResult SetPropertyValue(CssProperty property, WideView value, bool important = false);
  CssDomResult SetProperty(WideView name, WideView value, WideView priority = {});
  /// Appends the texts of the removed values to `removed`.
  CssDomResult RemoveProperty(WideView name, WideString& removed);

  /// A declared length in whole pixels, or as the number in its own unit; 0 when there is none.
  int GetPixelValue(CssProperty property) const;
  double GetPosValue(CssProperty property) const;
  CssDomResult SetPixelValue(CssProperty property, WideView number);
  CssDomResult SetPosValue(CssProperty property, WideView number);

 private:
  CssDomDeclaration() = default;

  DocumentProfile* GetProfile() const;
  CssParseOptions GetOptions() const;
  /// Null for a read-only form, a deleted rule and an element without a style attribute.
  CssDeclarationList* FindList() const;
  CssValue GetLonghand(CssProperty property) const;
  CssDomResult Remove(CssProperty property, WideString& removed);
  /// Lets `edit` change the list, then restyles what it applies to.
  CssDomResult Change(auto edit);

  HtmlElement* element_ = nullptr;
  ElementScriptEnvironment* environment_ = nullptr;
  Ref<CssRuleHandle> rule_;
  /// Set for the read-only forms.
  std::optional<StyleReading> reading_;
  PseudoElement pseudo_ = PseudoElement::None;
};

}  // namespace torvi
