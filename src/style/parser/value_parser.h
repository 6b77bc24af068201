#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>

#include "foundation/containers/flags.h"
#include "style/css_property.h"
#include "style/css_value.h"
#include "style/parser/css_token.h"

namespace torvi {

class ValueParser;
struct CssParseOptions;

/// The values that a property takes: any one of its keywords, of the accepted kinds, or of what `parse` reads.
struct ValueGrammar {
  enum class Kind : uint16_t {
    Length = 1 << 0,
    Percentage = 1 << 1,
    Number = 1 << 2,
    Integer = 1 << 3,
    /// Not a kind of its own: those above may be below zero.
    Negative = 1 << 4,
    Color = 1 << 5,
    Image = 1 << 6,
    String = 1 << 7,
    Identifier = 1 << 8,
  };

  Flags<Kind> kinds;
  std::initializer_list<CssKeyword> keywords;
  CssValue (*parse)(ValueParser&) = nullptr;
};

/// Reads values off the tokens of a declaration. A read that fails gives the empty value and takes nothing.
class ValueParser {
 public:
  ValueParser(CssTokenRange tokens, const CssParseOptions& options) : tokens_(tokens), options_(options) {}

  CssValue Read(const ValueGrammar& grammar);
  CssValue Read(CssProperty longhand);
  /// The next token's keyword, without taking it.
  std::optional<CssKeyword> PeekKeyword() const;

  /// A parser of other tokens, such as a function's arguments, under the same options.
  ValueParser For(CssTokenRange tokens) const { return {tokens, options_}; }
  CssTokenRange& tokens() { return tokens_; }
  bool AtEnd() const { return tokens_.AtEnd(); }

 private:
  CssValue FromToken(const CssToken& token, const ValueGrammar& grammar) const;
  CssValue FromNumeric(const CssToken& token, Flags<ValueGrammar::Kind> kinds) const;
  CssValue FromImage(const CssToken& token) const;

  CssTokenRange tokens_;
  const CssParseOptions& options_;
};

/// The address of a url() token, as written.
std::optional<WideView> GetUrlText(const CssToken& token);

}  // namespace torvi
