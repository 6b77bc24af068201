#include "style/parser/rule_parser.h"

#include "style/parser/css_tokenizer.h"
#include "style/parser/declaration_parser.h"
#include "style/parser/value_parser.h"
#include "style/selectors/selector_parser.h"

namespace torvi {
namespace {

using Token = CssToken::Type;
using RulePointer = std::unique_ptr<CssRule>;

constexpr int kMaxMediaNesting = 8;

enum class Section { Charset, Imports, Namespaces, Body };

Section GetSection(const CssRule& rule) {
  switch (rule.type()) {
    case CssRule::Type::Charset: return Section::Charset;
    case CssRule::Type::Import: return Section::Imports;
    case CssRule::Type::Namespace: return Section::Namespaces;
    default: return Section::Body;
  }
}

std::optional<WideView> GetAddress(const CssToken& token) {
  return token.type == Token::String ? token.text : GetUrlText(token);
}

CssDeclarationList ParseBlock(const CssToken& block, const CssParseOptions& options) {
  return CssDeclarationList(ParseDeclarations(CssTokenRange::Inside(block), options));
}

RulePointer ParseCharset(CssTokenRange prelude) {
  const CssToken& name = prelude.Take();
  if (name.type != Token::String || !prelude.AtEnd()) return nullptr;
  auto rule = std::make_unique<CssCharsetRule>();
  rule->encoding = name.text;
  return rule;
}

RulePointer ParseImport(CssTokenRange prelude) {
  const auto address = GetAddress(prelude.Take());
  if (!address) return nullptr;
  auto rule = std::make_unique<CssImportRule>();
  rule->href = *address;
  rule->media = MediaQueryList::Parse(prelude);
  return rule;
}

RulePointer ParseNamespace(CssTokenRange prelude) {
  auto rule = std::make_unique<CssNamespaceRule>();
  if (prelude.Peek().type == Token::Identifier) rule->name_space.prefix = prelude.Take().text;
  const auto address = GetAddress(prelude.Take());
  if (!address || !prelude.AtEnd()) return nullptr;
  rule->name_space.uri = *address;
  return rule;
}

RulePointer ParsePage(CssTokenRange prelude, const CssToken& block, const CssParseOptions& options) {
  const auto selector = ParsePageSelector(prelude);
  if (!selector) return nullptr;
  auto rule = std::make_unique<CssPageRule>();
  rule->selector = *selector;
  rule->declarations = ParseBlock(block, options);
  return rule;
}

RulePointer ParseFontFace(CssTokenRange prelude, const CssToken& block, const CssParseOptions& options) {
  if (!prelude.AtEnd()) return nullptr;
  auto rule = std::make_unique<CssFontFaceRule>();
  rule->declarations = ParseBlock(block, options);
  return rule;
}

RulePointer ParseStyleRule(CssTokenRange prelude, const CssToken& block, const CssParseOptions& options) {
  auto rule = std::make_unique<CssStyleRule>();
  rule->selectors = ParseSelectors(prelude, options.namespaces);
  if (rule->selectors.empty()) return nullptr;
  rule->declarations = ParseBlock(block, options);
  return rule;
}

RulePointer TakeRule(CssTokenRange& tokens, const CssParseOptions& options, int depth);

RulePointer ParseMedia(CssTokenRange prelude, const CssToken& block, const CssParseOptions& options, int depth) {
  if (depth == kMaxMediaNesting) return nullptr;
  auto rule = std::make_unique<CssMediaRule>();
  rule->media = MediaQueryList::Parse(prelude);
  for (CssTokenRange tokens = CssTokenRange::Inside(block); !tokens.AtEnd();) {
    RulePointer child = TakeRule(tokens, options, depth + 1);
    if (!child || !MayStandInMediaRule(*child)) continue;
    child->parent = rule.get();
    rule->rules.push_back(std::move(child));
  }
  return rule;
}

/// Takes the tokens of one rule, valid or not.
RulePointer TakeRule(CssTokenRange& tokens, const CssParseOptions& options, int depth) {
  const bool is_at_rule = tokens.Peek().type == Token::AtKeyword;
  const WideView name = is_at_rule ? tokens.Take().text : WideView();
  const CssTokenRange prelude = tokens.TakeUntil(
      [&](const CssToken& token) { return token.type == Token::Braces || (is_at_rule && token.IsDelimiter(';')); });
  const CssToken& ending = tokens.Take();
  if (ending.type == Token::Braces) {
    if (!is_at_rule) return ParseStyleRule(prelude, ending, options);
    if (EqualsIgnoreCase(name, "media")) return ParseMedia(prelude, ending, options, depth);
    if (EqualsIgnoreCase(name, "page")) return ParsePage(prelude, ending, options);
    if (EqualsIgnoreCase(name, "font-face")) return ParseFontFace(prelude, ending, options);
    return nullptr;
  }
  if (EqualsIgnoreCase(name, "import")) return ParseImport(prelude);
  if (EqualsIgnoreCase(name, "namespace")) return ParseNamespace(prelude);
  if (name == u"charset") return ParseCharset(prelude);
  return nullptr;
}

}  // namespace

CssRuleList ParseStyleSheetRules(WideView text, CssParseOptions& options) {
  if (text.starts_with(u'\uFEFF')) text.remove_prefix(1);
  CssRuleList rules;
  CssTokenizer tokenizer(text);
  for (CssTokenRange statement; !(statement = tokenizer.ReadStatement()).AtEnd();) {
    RulePointer rule = TakeRule(statement, options, 0);
    if (!rule || (!rules.empty() && !MayFollow(*rules.back(), *rule))) continue;
    if (const auto* declared = rule->As<CssNamespaceRule>()) options.namespaces.push_back(declared->name_space);
    rules.push_back(std::move(rule));
  }
  return rules;
}

std::unique_ptr<CssRule> ParseSingleRule(WideView text, const CssParseOptions& options) {
  CssTokenizer tokenizer(text);
  CssTokenRange tokens = tokenizer.ReadAll();
  RulePointer rule = TakeRule(tokens, options, 0);
  return tokens.AtEnd() ? std::move(rule) : nullptr;
}

std::optional<WideString> ParsePageSelector(CssTokenRange tokens) {
  WideString text;
  if (tokens.Peek().type == Token::Identifier) SerializeCssIdentifier(tokens.Take().text, text);
  if (tokens.TakeDelimiter(':')) {
    const CssToken& side = tokens.Take();
    if (!side.IsWord("first") && !side.IsWord("left") && !side.IsWord("right")) return std::nullopt;
    text += u':' + ToLowerAscii(side.text);
  }
  return tokens.AtEnd() ? std::optional(text) : std::nullopt;
}

bool MayFollow(const CssRule& earlier, const CssRule& later) {
  return GetSection(later) != Section::Charset && GetSection(earlier) <= GetSection(later);
}

bool MayStandInMediaRule(const CssRule& rule) { return GetSection(rule) == Section::Body; }

}  // namespace torvi
