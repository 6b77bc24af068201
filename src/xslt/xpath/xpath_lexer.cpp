/*
 * Splits an XPath expression into tokens, one at a time and only on demand. Peek reads the next
 * token and holds it until Consume, which moves it to previous_. That previous token decides how
 * the next one is read, since a star or a word such as "div" can be either a name or an operator.
 * Reading therefore has to alternate between Peek and Consume, and Reset returns to the start of
 * the text. Token texts are views into the expression, which must outlive them.
 */
#include "xslt/xpath/xpath_lexer.h"

#include <array>

#include "foundation/status.h"
#include "foundation/unicode/character_class.h"
#include "platform/utf16.h"
#include "xml/names/xml_characters.h"

namespace torvi {
namespace {

constexpr std::array<std::string_view, 13> kAxisNames = {
    "ancestor",  "ancestor-or-self",  "attribute", "child",  "descendant", "descendant-or-self",
    "following", "following-sibling", "namespace", "parent", "preceding",  "preceding-sibling",
    "self"};

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The cast keeps a byte above 0x7F from turning negative, and so into a different UTF-16 unit,
// where char is signed.
bool EqualsAscii(WideView text, std::string_view ascii) {
  if (text.size() != ascii.size()) return false;
  for (size_t index = 0; index < text.size(); ++index)
    if (text[index] != static_cast<unsigned char>(ascii[index])) return false;
  return true;
}

}  // namespace

// Literals never match, because their text lacks the quotes: the string "(" would otherwise pass
// for an opening parenthesis, and InNameMode would misread what follows it.
bool XPathToken::Equals(std::string_view wanted) const {
  return kind != XPathTokenKind::Literal && kind != XPathTokenKind::None && EqualsAscii(text, wanted);
}

// Fills the first empty pair of quotes: "unexpected ''" with ! becomes "unexpected '!'". A message
// without such a pair is left unchanged.
WideString XPathFillQuotes(std::string_view message, WideView inserted) {
  WideString text = FromUtf8(message);
  const size_t quotes = text.find(u"''");
  if (quotes != WideString::npos) text.insert(quotes + 1, inserted);
  return text;
}

void XPathLexer::Reset() {
  position_ = 0;
  current_ = {};
  previous_ = {};
}

// None marks that nothing has been read yet. The end of the text has its own kind, End, and can be
// read any number of times.
const XPathToken& XPathLexer::Peek() {
  if (current_.kind == XPathTokenKind::None) current_ = Read();
  return current_;
}

// Needs a Peek before it. Without one, previous_ would become None and the next token would be
// read as if it stood at the start.
void XPathLexer::Consume() {
  previous_ = current_;
  current_ = {};
}

// Does not return, and callers rely on that: after an unterminated literal, Read would otherwise
// go on computing with npos. Offsets in the message count from 1. The End token has no text in the
// expression, so its range supplies the place.
void XPathLexer::RaiseSyntaxError(std::string_view message, const XPathToken& token) const {
  if (error_text_) {
    // The token's own place in the text, which its 16-bit range may not be able to hold.
    const bool inside = token.text.data() >= text_.data() && token.text.data() <= text_.data() + text_.size();
    const size_t offset = inside ? static_cast<size_t>(token.text.data() - text_.data()) : token.range.start;
    *error_text_ = FromUtf8("syntax error at offset " + std::to_string(offset + 1) + ": ");
    *error_text_ += XPathFillQuotes(message, token.text);
  }
  RaiseError(STATUS_ERROR);
}

XPathToken XPathLexer::Make(XPathTokenKind kind, size_t start, size_t length) const {
  XPathToken token;
  token.kind = kind;
  token.text = text_.substr(start, length);
  token.range = XPathSourceRange::Between(start, start + length);
  return token;
}

size_t XPathLexer::SkipSpace(size_t from) const {
  while (from < text_.size() && UniIsSpace(text_[from])) ++from;
  return from;
}

// True where an operand may begin: at the start, after an operator or after an opening token. In
// "* * *" the first star is a name test, the second follows a name and is an operator, and the
// third follows an operator and is a name test again.
bool XPathLexer::InNameMode() const {
  if (previous_.kind == XPathTokenKind::None || previous_.kind == XPathTokenKind::Operator) return true;
  for (std::string_view opener : {"@", "::", "(", "[", ","})
    if (previous_.Equals(opener)) return true;
  return false;
}

XPathToken XPathLexer::Read() {
  const size_t start = SkipSpace(position_);
  position_ = start;
  const bool name_mode = InNameMode();
  if (start >= text_.size()) {
    XPathToken end;
    end.kind = XPathTokenKind::End;
    end.range = XPathSourceRange::Between(start, start);
    return end;
  }
  const auto take = [&](XPathTokenKind kind, size_t length) {
    position_ = start + length;
    return Make(kind, start, length);
  };
  const char16_t c = text_[start];
  if (WideView(u"()[]@,").find(c) != WideView::npos) return take(XPathTokenKind::Punctuation, 1);
  if (c == u':') {
    if (At(start + 1) == u':') return take(XPathTokenKind::Punctuation, 2);
    RaiseSyntaxError("unexpected ''", Make(XPathTokenKind::None, start, 1));
  }
  if (WideView(u"/|+-=!<>").find(c) != WideView::npos) {
    const char16_t next = At(start + 1);
    // Two-character operators are tried first, or "<=" would come out as "<" and "=".
    if ((c == u'<' || c == u'>' || c == u'!') && next == u'=') return take(XPathTokenKind::Operator, 2);
    if (c == u'/' && next == u'/') return take(XPathTokenKind::Operator, 2);
    if (c == u'!') RaiseSyntaxError("unexpected ''", Make(XPathTokenKind::None, start, 1));
    return take(XPathTokenKind::Operator, 1);
  }
  // In name mode the star goes on to ReadName and becomes a wildcard.
  if (c == u'*' && !name_mode) return take(XPathTokenKind::Operator, 1);
  if (c == u'"' || c == u'\'') {
    // There is no escape inside a literal; it ends at the next quote of the same sort and may
    // contain the other sort.
    const size_t close = text_.find(c, start + 1);
    if (close == WideView::npos) RaiseSyntaxError("unterminated string literal", Make(XPathTokenKind::None, start, 0));
    position_ = close + 1;
    XPathToken literal = Make(XPathTokenKind::Literal, start + 1, close - start - 1);
    // The text leaves out the quotes but the range includes them: 'ab' at 4 has its text at 5 to 7
    // and its range from 4 to 8.
    literal.range = XPathSourceRange::Between(start, close + 1);
    return literal;
  }
  // Must come before the number branch, which also accepts a dot: ".5" goes on to become a number,
  // while "." and ".." are taken here.
  if (c == u'.' && !IsAsciiDigit(At(start + 1)))
    return take(XPathTokenKind::Punctuation, At(start + 1) == u'.' ? 2 : 1);
  if (IsAsciiDigit(c) || c == u'.') {
    // Digits may be missing on either side of the dot, so "12." and ".5" are both whole tokens.
    // There is no exponent form.
    size_t end = start;
    while (IsAsciiDigit(At(end))) ++end;
    if (At(end) == u'.') {
      ++end;
      while (IsAsciiDigit(At(end))) ++end;
    }
    return take(XPathTokenKind::Number, end - start);
  }
  return ReadName(start, name_mode);
}

// Reads wildcards, variable references and names, then tells from the mode and the characters that
// follow what a name stands for.
XPathToken XPathLexer::ReadName(size_t start, bool name_mode) {
  if (text_[start] == u'*') {
    position_ = start + 1;
    return Make(XPathTokenKind::NameTest, start, 1);
  }
  size_t end = start;
  // Joins a surrogate pair into one character and reports its length, so that the loop below never
  // stops between the halves.
  const auto code_point_at = [&](size_t at, size_t& length) -> char32_t {
    length = 1;
    const char16_t unit = text_[at];
    if (IsHighSurrogate(unit) && at + 1 < text_.size() && IsLowSurrogate(text_[at + 1])) {
      length = 2;
      return CombineSurrogates(unit, text_[at + 1]);
    }
    return unit;
  };
  size_t length = 0;
  const char32_t first = code_point_at(start, length);
  const bool variable = first == U'$';
  if (!variable && first != U'_' && !XmlIsNameStartChar(XmlVersion::Xml10, first))
    RaiseSyntaxError("unexpected ''", Make(XPathTokenKind::None, start, length));
  end = start + length;
  bool had_colon = false;
  while (end < text_.size()) {
    const char32_t c = code_point_at(end, length);
    if (c == U':') {
      // A name holds one colon at most. In "child::a" the loop stops at the second one, with the
      // first already taken.
      if (had_colon) break;
      had_colon = true;
    } else if (!XmlIsNameChar(XmlVersion::Xml10, c) && c != U'-' && c != U'.' && c != U'_') {
      break;
    }
    end += length;
  }
  if (variable) {
    position_ = end;
    XPathToken reference = Make(XPathTokenKind::VariableReference, start + 1, end - start - 1);
    reference.range = XPathSourceRange::Between(start, end);
    return reference;
  }
  if (text_[end - 1] == u':') {
    if (At(end) == u'*') {
      position_ = end + 1;
      return Make(XPathTokenKind::NameTest, start, end + 1 - start);
    }
    // Gives back the first colon of "::", so that the name is "child" and the next Read finds both
    // colons.
    if (At(end) == u':') --end;
  }
  position_ = end;
  const XPathToken name = Make(XPathTokenKind::NameTest, start, end - start);
  // Where an operand has just ended, only these four words can follow; any other name is an error.
  if (!name_mode) {
    for (std::string_view word : {"and", "or", "mod", "div"})
      if (name.Equals(word)) return Make(XPathTokenKind::Operator, start, end - start);
    RaiseSyntaxError("expected operator name, got ''", name);
  }
  // Looks ahead without moving position_, so spaces may stand between a name and its parenthesis,
  // and the parenthesis remains the next token.
  const size_t after = SkipSpace(end);
  if (At(after) == u'(') {
    for (std::string_view type : {"comment", "text", "processing-instruction", "node"})
      if (name.Equals(type)) return Make(XPathTokenKind::NodeType, start, end - start);
    return Make(XPathTokenKind::FunctionName, start, end - start);
  }
  if (At(after) == u':' && At(after + 1) == u':') {
    for (std::string_view axis : kAxisNames)
      if (name.Equals(axis)) return Make(XPathTokenKind::AxisName, start, end - start);
    RaiseSyntaxError("invalid axis name: ''", name);
  }
  return name;
}

}  // namespace torvi
