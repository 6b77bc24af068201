#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/strings/ascii.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// A token of CSS. The tokens inside a block or a function follow it directly, and its closing bracket is left out.
struct CssToken {
  enum class Type : uint8_t {
    End,
    Space,
    Identifier,
    AtKeyword,
    Hash,
    String,
    Url,
    /// A string cut off by a line break, or a malformed url().
    Bad,
    Number,
    Percentage,
    Dimension,
    /// "<!--" or "-->".
    HtmlComment,
    /// Any other character, a closing bracket that closes nothing included.
    Delimiter,
    Function,
    Parentheses,
    Brackets,
    Braces,
  };

  Type type = Type::End;
  bool is_integer = false;
  bool has_sign = false;
  /// A hash whose name would do as an identifier.
  bool is_id = false;
  char16_t delimiter = 0;
  /// How many tokens lie inside a block or a function.
  uint32_t inner_count = 0;
  float number = 0;
  /// The name, the string, the address or the unit, with escapes resolved.
  WideView text;
  /// A numeric token as it was written.
  WideView source;

  bool IsDelimiter(char16_t c) const { return type == Type::Delimiter && delimiter == c; }
  bool IsWord(std::string_view word) const { return type == Type::Identifier && EqualsIgnoreCase(text, word); }
  bool IsFunction(std::string_view name) const { return type == Type::Function && EqualsIgnoreCase(text, name); }
};

/// A cursor over tokens that steps over whole blocks, so no error can unbalance brackets (CSS 2.1 §4.2).
class CssTokenRange {
 public:
  CssTokenRange() = default;
  explicit CssTokenRange(std::span<const CssToken> tokens) : next_(tokens.data()), end_(next_ + tokens.size()) {}
  /// What lies inside a block or a function, without the white space at its start.
  static CssTokenRange Inside(const CssToken& block) {
    CssTokenRange range({&block + 1, block.inner_count});
    range.SkipSpace();
    return range;
  }

  bool AtEnd() const { return next_ == end_; }
  const CssToken& Peek() const { return AtEnd() ? kEnd : *next_; }

  const CssToken& TakeKeepingSpace() {
    const CssToken& token = Peek();
    if (!AtEnd()) next_ += 1 + token.inner_count;
    return token;
  }

  /// The next token; the white space after it is passed too.
  const CssToken& Take() {
    const CssToken& token = TakeKeepingSpace();
    SkipSpace();
    return token;
  }

  bool TakeDelimiter(char16_t c) {
    const bool found = Peek().IsDelimiter(c);
    if (found) Take();
    return found;
  }

  bool TakeWord(std::string_view word) {
    const bool found = Peek().IsWord(word);
    if (found) Take();
    return found;
  }

  /// True when there was any.
  bool SkipSpace() {
    const CssToken* start = next_;
    while (Peek().type == CssToken::Type::Space) ++next_;
    return next_ != start;
  }

  /// The tokens before the first that `stops` accepts, which stays; all of them when there is none.
  CssTokenRange TakeUntil(auto stops) {
    const CssToken* start = next_;
    while (!AtEnd() && !stops(Peek())) TakeKeepingSpace();
    return CssTokenRange({start, next_});
  }

  /// The parts between commas, each without the white space at its start; there is at least one.
  std::vector<CssTokenRange> SplitAtCommas() const {
    CssTokenRange rest = *this;
    rest.SkipSpace();
    std::vector<CssTokenRange> parts;
    do {
      parts.push_back(rest.TakeUntil([](const CssToken& token) { return token.IsDelimiter(','); }));
    } while (rest.TakeDelimiter(','));
    return parts;
  }

 private:
  static const CssToken kEnd;

  const CssToken* next_ = nullptr;
  const CssToken* end_ = nullptr;
};

inline const CssToken CssTokenRange::kEnd{};

}  // namespace torvi
