#pragma once

#include "foundation/containers/ref.h"
#include "foundation/containers/weak.h"
#include "style/object_model/css_dom_result.h"
#include "style/sheets/css_rule.h"

namespace torvi {

class DomObject;

/// A script's hold on one rule. A rule has at most one; when the sheet drops the rule, the handle reads as empty.
class CssRuleHandle : public RefCounted<CssRuleHandle> {
 public:
  static Ref<CssRuleHandle> For(CssRule& rule, StyleSheet& sheet);
  /// The @import rule that a LINK of kind StyleImport was made for; null for any other element.
  static Ref<CssRuleHandle> ForImportedSheet(const HtmlElement& link);
  ~CssRuleHandle();

  CssRule::Type type() const { return type_; }
  /// Null once the rule was deleted. The encoding, address, media and namespace of an at-rule are read from it.
  CssRule* rule() const { return rule_.get(); }
  StyleSheet& sheet() const { return *sheet_; }
  Ref<CssRuleHandle> GetParentRule() const;
  /// The element that owns the sheet which an @import rule has loaded.
  HtmlElement* GetImportedSheetOwner() const;

  WideString GetText() const;
  /// The new text must be a rule of the same type.
  CssDomResult SetText(WideView text);
  WideString GetSelectorText() const;
  CssDomResult SetSelectorText(WideView text);

  /// The script object that stands for the rule, if there is one.
  DomObject* dom_object = nullptr;

 private:
  CssRuleHandle(CssRule& rule, StyleSheet& sheet);

  Weak<CssRule> rule_;
  Ref<StyleSheet> sheet_;
  CssRule::Type type_;
};

}  // namespace torvi
