/*
 * Parses the declarations of a block, or the value of a single property given as text, into a flat
 * list. ParseDeclarations cuts the tokens at semicolons, ParseDeclaration splits off the name and
 * "!important", and ParseValue reads the rest. Shorthands are stored as their longhands, so no
 * shorthand reaches the result.
 */
#include "style/parser/declaration_parser.h"

#include "style/css_parser.h"
#include "style/parser/css_tokenizer.h"
#include "style/parser/shorthands.h"
#include "style/parser/value_parser.h"

namespace torvi {
namespace {

using Token = CssToken::Type;

/// Appends the declarations of a value, or nothing when it is invalid.
void ParseValue(CssProperty property, CssTokenRange tokens, bool important, const CssParseOptions& options,
                std::vector<CssDeclaration>& out) {
  const auto longhands = GetLonghands(property);
  ValueParser parser(tokens, options);
  CssValue value;
  // Tried on a copy, so the parser keeps its place when "inherit" is not the whole value. When it
  // is, the parser is moved to the end to pass the checks below.
  if (CssTokenRange rest = tokens; rest.TakeWord("inherit") && rest.AtEnd()) {
    value = CssValue::FromKeyword(CssKeyword::Inherit);
    parser.tokens() = rest;
  }
  if (longhands.empty()) {
    if (value.IsEmpty()) value = parser.Read(property);
    if (!value.IsEmpty() && parser.AtEnd()) out.push_back({property, std::move(value), important});
    return;
  }
  // With "inherit", each longhand gets its own copy of the keyword.
  auto values = value.IsEmpty() ? ParseShorthand(property, parser) : std::vector(longhands.size(), value);
  // Leftover tokens make the whole shorthand invalid, so nothing is appended before this check.
  if (!parser.AtEnd()) return;
  for (size_t index = 0; index < values.size(); ++index)
    out.push_back({longhands[index], std::move(values[index]), important});
}

void ParseDeclaration(CssTokenRange tokens, const CssParseOptions& options, std::vector<CssDeclaration>& out) {
  const CssToken& name = tokens.Take();
  if (name.type != Token::Identifier || !tokens.TakeDelimiter(':')) return;
  const auto property = CssPropertyLookup(name.text);
  if (!property) return;
  const CssTokenRange value = tokens.TakeUntil([](const CssToken& token) { return token.IsDelimiter('!'); });
  const bool important = tokens.TakeDelimiter('!');
  // "red !important x" is dropped altogether, not taken as an unimportant red.
  if (important && !(tokens.TakeWord("important") && tokens.AtEnd())) return;
  ParseValue(*property, value, important, options, out);
}

}  // namespace

std::vector<CssDeclaration> ParseDeclarations(CssTokenRange tokens, const CssParseOptions& options) {
  std::vector<CssDeclaration> declarations;
  while (!tokens.AtEnd()) {
    // A nested at-rule may end with its braces and no semicolon; without this the declaration
    // after it would be lost too.
    const bool is_at_rule = tokens.Peek().type == Token::AtKeyword;
    const auto ends = [&](const CssToken& token) {
      return token.IsDelimiter(';') || (is_at_rule && token.type == Token::Braces);
    };
    ParseDeclaration(tokens.TakeUntil(ends), options, declarations);
    // Passes the token that ended the piece. Without it the loop would stand still; at the end it
    // does nothing.
    tokens.Take();
  }
  return declarations;
}

std::vector<CssDeclaration> CssParseDeclarationText(WideView text, const CssParseOptions& options) {
  // The temporary tokenizer owns the tokens and lives until the full expression ends, so parsing
  // must happen within it.
  return ParseDeclarations(CssTokenizer(text).ReadAll(), options);
}

std::vector<CssDeclaration> CssParseDomPropertyValue(CssProperty property, WideView text,
                                                     const CssParseOptions& options) {
  std::vector<CssDeclaration> declarations;
  // Importance is not read from the text: a "!" goes to the value parser like any other token.
  ParseValue(property, CssTokenizer(text).ReadAll(), false, options, declarations);
  return declarations;
}

}  // namespace torvi
