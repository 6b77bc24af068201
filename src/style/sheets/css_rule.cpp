/*
 * Writes rules back as CSS text, built from shared helpers for strings, optional parts and
 * declaration blocks. A media rule asks its nested rules for their text, so the output follows the
 * rule tree.
 */
#include "style/sheets/css_rule.h"

namespace torvi {
namespace {

WideString Quoted(WideView text) {
  WideString quoted;
  SerializeCssString(text, quoted);
  return quoted;
}

// The space comes with the text, so an @import without media ends in ");" with no gap before the
// semicolon.
WideString AfterSpace(const WideString& text) { return text.empty() ? text : u' ' + text; }

// An empty declaration text gives " { }".
WideString Block(const CssDeclarationList& declarations) { return u" {" + AfterSpace(declarations.ToText()) + u" }"; }

}  // namespace

WideString CssStyleRule::GetSelectorText() const {
  WideString text;
  // Empty text marks the first selector, which takes no comma before it.
  for (const Selector& selector : selectors) text += Concat(text.empty() ? u"" : u", ", selector.ToText());
  return text;
}

WideString CssStyleRule::ToText() const { return GetSelectorText() + Block(declarations); }

WideString CssCharsetRule::ToText() const { return u"@charset " + Quoted(encoding) + u';'; }

WideString CssImportRule::ToText() const {
  return u"@import url(" + Quoted(href) + u')' + AfterSpace(media.ToText()) + u';';
}

WideString CssMediaRule::ToText() const {
  WideString text = u"@media" + AfterSpace(media.ToText()) + u" {";
  for (const auto& rule : rules) text += u' ' + rule->ToText();
  return text + u" }";
}

WideString CssFontFaceRule::ToText() const { return u"@font-face" + Block(declarations); }

WideString CssPageRule::ToText() const { return u"@page" + AfterSpace(selector) + Block(declarations); }

WideString CssNamespaceRule::ToText() const {
  return u"@namespace" + AfterSpace(name_space.prefix) + u" url(" + Quoted(name_space.uri) + u");";
}

}  // namespace torvi
