// Tokens of XPath 1.0 expressions and XSLT patterns.
#pragma once

#include <cstdint>

#include "foundation/strings/wide_string.h"

namespace torvi {

enum class XPathTokenKind : uint8_t {
  None = 0,
  Literal = 1,
  Number = 2,
  Operator = 3,
  Punctuation = 4,
  FunctionName = 5,
  VariableReference = 6,
  NameTest = 7,
  NodeType = 8,
  AxisName = 9,
  End = 10,
};

/// Where a construct lies in the expression text: character offsets, 16 bits each, so that longer texts wrap.
struct XPathSourceRange {
  static constexpr uint16_t kUnknown = 0xFFFF;

  uint16_t start = kUnknown;
  uint16_t end = kUnknown;

  bool IsKnown() const { return start != kUnknown && end != kUnknown; }

  /// Offsets are 16-bit: a range that reaches past them is unknown, so that no message names the wrong place.
  static XPathSourceRange Between(size_t start, size_t end) {
    if (start >= kUnknown || end >= kUnknown) return {};
    return {static_cast<uint16_t>(start), static_cast<uint16_t>(end)};
  }
  /// A range that starts at `start` and ends where `range` ends.
  static XPathSourceRange From(uint16_t start, size_t end) {
    return start == kUnknown ? XPathSourceRange{} : Between(start, end);
  }
};

/// A view into the source text, which must outlive it.
struct XPathToken {
  bool IsKind(XPathTokenKind wanted) const { return kind == wanted; }
  /// Not a literal, and its text is exactly `wanted`.
  bool Equals(std::string_view wanted) const;
  bool LiteralEquals(WideView wanted) const { return kind == XPathTokenKind::Literal && text == wanted; }

  XPathTokenKind kind = XPathTokenKind::None;
  /// A literal's without its quotes, a variable reference's without "$".
  WideView text;
  XPathSourceRange range;
};

/// Reads tokens with one of look-ahead. The token before decides whether "*" multiplies and whether a name is an
/// operator, as XPath 1.0 says; what follows a name decides whether it names a function, a node type or an axis.
class XPathLexer {
 public:
  explicit XPathLexer(WideView text) : text_(text) {}

  /// Where messages go; none by default, and lexical errors then raise silently.
  void SetErrorText(WideString* error_text) { error_text_ = error_text; }
  void Reset();
  const XPathToken& Peek();
  void Consume();
  const XPathToken& Advance() {
    Consume();
    return Peek();
  }
  const XPathToken& Previous() const { return previous_; }
  /// Just after the look-ahead token, or where the next one starts.
  size_t position() const { return position_; }
  WideView text() const { return text_; }

  /// Writes "syntax error at offset N: " and the message, with the token's text inside its first "''".
  [[noreturn]] void RaiseSyntaxError(std::string_view message, const XPathToken& token) const;

 private:
  XPathToken Read();
  bool InNameMode() const;
  XPathToken ReadName(size_t start, bool name_mode);
  XPathToken Make(XPathTokenKind kind, size_t start, size_t length) const;
  char16_t At(size_t index) const { return index < text_.size() ? text_[index] : u'\0'; }
  size_t SkipSpace(size_t from) const;

  WideView text_;
  size_t position_ = 0;
  XPathToken current_;
  XPathToken previous_;
  WideString* error_text_ = nullptr;
};

/// Puts `inserted` after the first quote of the first "''" in the message.
WideString XPathFillQuotes(std::string_view message, WideView inserted);

}  // namespace torvi
