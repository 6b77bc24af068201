/*
 * Turns the tokens of a declaration into typed values, as far as a grammar accepts them. Read
 * tries the next token alone first and takes it once it fits; failing that, it hands the parser to
 * the grammar's own function, which may read several tokens. The parse options shape the result:
 * quirks mode lets bare numbers be lengths, and the base address completes relative ones.
 */
#include "style/parser/value_parser.h"

#include <algorithm>

#include "style/parser/color_parser.h"
#include "style/parser/property_grammars.h"
#include "style/style_sheet.h"
#include "style/values/css_unit.h"
#include "url/url_api.h"

namespace torvi {
namespace {

using Kind = ValueGrammar::Kind;
using Token = CssToken::Type;

/// The text of a function's only argument, a string or a word.
std::optional<WideView> GetSoleArgument(const CssToken& function) {
  CssTokenRange arguments = CssTokenRange::Inside(function);
  const CssToken& argument = arguments.Take();
  if (!arguments.AtEnd() || (argument.type != Token::String && argument.type != Token::Identifier)) return std::nullopt;
  return argument.text;
}

}  // namespace

// A bare address comes as a Url token and a quoted one as a function, so both forms are handled.
// An empty address is still a result, distinct from nullopt.
std::optional<WideView> GetUrlText(const CssToken& token) {
  if (token.type == Token::Url) return token.text;
  return token.IsFunction("url") ? GetSoleArgument(token) : std::nullopt;
}

CssValue ValueParser::Read(CssProperty longhand) { return Read(GetGrammar(longhand)); }

CssValue ValueParser::Read(const ValueGrammar& grammar) {
  if (CssValue value = FromToken(tokens_.Peek(), grammar); !value.IsEmpty()) {
    tokens_.Take();
    return value;
  }
  if (!grammar.parse) return {};
  // The copy is a bookmark: the function may take tokens before it fails, and a failed read must
  // leave them for the next attempt.
  const CssTokenRange start = tokens_;
  CssValue value = grammar.parse(*this);
  if (value.IsEmpty()) tokens_ = start;
  return value;
}

std::optional<CssKeyword> ValueParser::PeekKeyword() const {
  return tokens_.Peek().type == Token::Identifier ? CssValueKeywordLookup(tokens_.Peek().text) : std::nullopt;
}

// The keyword comes from PeekKeyword, so the token must be the parser's next one. Keywords go
// before free words, so a listed one gives a keyword even where identifiers are accepted.
CssValue ValueParser::FromToken(const CssToken& token, const ValueGrammar& grammar) const {
  if (const auto keyword = PeekKeyword(); keyword && std::ranges::count(grammar.keywords, *keyword))
    return CssValue::FromKeyword(*keyword);
  if (grammar.kinds.Has(Kind::Color)) {
    if (CssValue color = ParseColor(token, options_.quirks); !color.IsEmpty()) return color;
  }
  switch (token.type) {
    case Token::Number:
    case Token::Percentage:
    case Token::Dimension: return FromNumeric(token, grammar.kinds);
    case Token::Url:
    case Token::Function: return grammar.kinds.Has(Kind::Image) ? FromImage(token) : CssValue();
    case Token::String:
      return grammar.kinds.Has(Kind::String) ? CssValue::FromText(CssValue::Type::String, token.text) : CssValue();
    case Token::Identifier:
      if (!grammar.kinds.Has(Kind::Identifier) || token.IsWord("inherit")) return {};
      return CssValue::FromText(CssValue::Type::Identifier, token.text);
    default: return {};
  }
}

CssValue ValueParser::FromNumeric(const CssToken& token, Flags<Kind> kinds) const {
  if (token.number < 0 && !kinds.Has(Kind::Negative)) return {};
  std::optional<CssUnit> unit;
  if (token.type == Token::Percentage) {
    if (kinds.Has(Kind::Percentage)) unit = CssUnit::Percent;
  } else if (token.type == Token::Dimension) {
    if (kinds.Has(Kind::Length)) unit = LookUpLengthUnit(token.text);
  } else if (kinds.Has(Kind::Number) || (kinds.Has(Kind::Integer) && token.is_integer)) {
    unit = CssUnit::Number;
  } else if (kinds.Has(Kind::Length) && (token.number == 0 || options_.quirks)) {
    // Reached when the number was not accepted as such, so 0 stays a plain number where both
    // Number and Length are. With Length alone, 0 gives 0px in any mode, but 12 gives 12px in
    // quirks mode and nothing otherwise.
    unit = CssUnit::Px;
  }
  return unit ? CssValue::FromNumber(token.number, *unit) : CssValue();
}

CssValue ValueParser::FromImage(const CssToken& token) const {
  if (token.IsFunction("-t-skin")) {
    const auto name = GetSoleArgument(token);
    return name ? CssValue::FromText(CssValue::Type::SkinImage, *name) : CssValue();
  }
  const auto address = GetUrlText(token);
  if (!address) return {};
  // An empty address is no image, and a bare fragment refers to an element of the styled document, wherever the sheet
  // is.
  if (address->empty() || address->starts_with(u'#') || options_.base_url.IsEmpty())
    return CssValue::FromText(CssValue::Type::Url, *address);
  return CssValue::FromText(CssValue::Type::Url,
                            UrlApi::GetRelativeUrl(options_.base_url, *address).UniNameWithRelative());
}

}  // namespace torvi
