#pragma once

#include <cstddef>
#include <utility>

#include "style/object_model/css_rule_handle.h"

namespace torvi {

struct DocumentContext;

/// The disabled property of the sheet that a LINK or STYLE owns: also when it is missing or its media do not hold.
bool DomIsStyleSheetDisabled(const HtmlElement& owner, const DocumentContext& context);
/// Also the sheets that it imports.
void SetStyleSheetsDisabled(HtmlElement& owner, const DocumentContext& context, bool disabled);

/// The rules of the sheet that an element owns, for scripts.
class CssDomStyleSheet {
 public:
  explicit CssDomStyleSheet(HtmlElement& owner) : owner_(owner) {}

  size_t RuleCount() const;
  /// Null out of range.
  Ref<CssRuleHandle> RuleAt(size_t index) const;
  /// An owner without a sheet is given an empty one first.
  CssDomResult InsertRule(WideView text, size_t index);
  CssDomResult DeleteRule(size_t index);

 private:
  HtmlElement& owner_;
};

/// The same for the rules inside an @media rule. Any other rule has none.
class CssDomMediaRule {
 public:
  explicit CssDomMediaRule(Ref<CssRuleHandle> handle) : handle_(std::move(handle)) {}

  size_t RuleCount() const;
  Ref<CssRuleHandle> RuleAt(size_t index) const;
  CssDomResult InsertRule(WideView text, size_t index);
  CssDomResult DeleteRule(size_t index);

 private:
  /// Null unless it is a media rule in a document.
  CssMediaRule* GetRule() const;

  Ref<CssRuleHandle> handle_;
};

}  // namespace torvi
