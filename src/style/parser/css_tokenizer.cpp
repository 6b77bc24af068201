/*
 * Cuts CSS text into a flat list of tokens in which each block records how many tokens lie inside
 * it. Read drives the work: it asks NextToken for one token at a time and keeps a stack of open
 * blocks to match closing brackets. NextToken picks a reader by the first characters, and the
 * readers advance the shared position. Token texts are views, either of the source or, where
 * escapes were resolved, of strings in decoded_. Each new Read clears both stores, so a caller
 * must be done with the previous range by then.
 */
#include "style/parser/css_tokenizer.h"

#include <algorithm>

namespace torvi {
namespace {

using enum CssToken::Type;

/// Keeps every number finite, whatever unit it is multiplied by.
constexpr double kLargestNumber = 1e18;

bool IsNewline(char16_t c) { return c == '\n' || c == '\r' || c == '\f'; }
bool IsNameStart(char16_t c) { return IsAsciiAlpha(c) || c == '_' || c >= 0x80; }
// At() gives 0 beyond the end, which is no name character, so loops over names stop there by
// themselves.
bool IsNameCharacter(char16_t c) { return IsNameStart(c) || IsAsciiDigit(c) || c == '-'; }

/// 0 for a token that opens nothing.
char16_t ClosingBracket(const CssToken& token) {
  switch (token.type) {
    case Function:
    case Parentheses: return ')';
    case Brackets: return ']';
    case Braces: return '}';
    default: return 0;
  }
}

}  // namespace

CssTokenRange CssTokenizer::ReadAll() { return Read(false); }

CssTokenRange CssTokenizer::ReadStatement() { return Read(true); }

CssTokenRange CssTokenizer::Read(bool one_statement) {
  tokens_.clear();
  decoded_.clear();
  std::vector<size_t> open_blocks;
  const auto close_block = [&]() -> const CssToken& {
    CssToken& block = tokens_[open_blocks.back()];
    // Counts what was appended after the opening token: "rgb(1,2)" leaves four tokens, so the
    // function gets 4 - 0 - 1 = 3.
    block.inner_count = static_cast<uint32_t>(tokens_.size() - open_blocks.back() - 1);
    open_blocks.pop_back();
    return block;
  };
  for (CssToken token; (token = NextToken()).type != End;) {
    // Since nothing is stored for these, the list stays empty and several in a row are dropped.
    // ReadAll keeps an HTML comment as a token.
    if (tokens_.empty() && (token.type == Space || (one_statement && token.type == HtmlComment))) continue;
    // Only the innermost open block can be closed. Any other closing bracket stays in the list as
    // a delimiter.
    if (!open_blocks.empty() && token.IsDelimiter(ClosingBracket(tokens_[open_blocks.back()]))) {
      // close_block runs first, so open_blocks is already empty when the outermost block has just
      // ended.
      if (close_block().type == Braces && one_statement && open_blocks.empty()) break;
      continue;
    }
    if (ClosingBracket(token)) open_blocks.push_back(tokens_.size());
    tokens_.push_back(token);
    // A semicolon outside blocks ends at-rules only. Before a style rule it becomes part of the
    // prelude, which runs on to the braces.
    if (one_statement && open_blocks.empty() && token.IsDelimiter(';') && tokens_.front().type == AtKeyword) break;
  }
  while (!open_blocks.empty()) close_block();
  return CssTokenRange(tokens_);
}

CssToken CssTokenizer::NextToken() {
  SkipComments();
  if (AtEnd()) return {};
  const char16_t c = At();
  if (IsAsciiSpace(c)) {
    SkipSpace();
    return {.type = Space};
  }
  if (StartsNumber()) return ReadNumeric();
  // Tested before identifiers, because the "--" of "-->" would start one.
  if ((c == '<' && Skip(u"<!--")) || (c == '-' && Skip(u"-->"))) return {.type = HtmlComment};
  if (StartsIdentifier()) return ReadIdentifierLike();

  ++position_;
  if (c == '"' || c == '\'') return ReadString(c);
  if (c == '@' && StartsIdentifier()) return {.type = AtKeyword, .text = ReadName()};
  // Braced initialisers run from left to right, so is_id is settled before ReadName moves the
  // position. "#1a" is a hash but no id.
  if (c == '#' && (IsNameCharacter(At()) || StartsEscape()))
    return {.type = Hash, .is_id = StartsIdentifier(), .text = ReadName()};
  if (c == '(') return {.type = Parentheses};
  if (c == '[') return {.type = Brackets};
  if (c == '{') return {.type = Braces};
  return {.type = Delimiter, .delimiter = c};
}

CssToken CssTokenizer::ReadNumeric() {
  const size_t start = position_;
  const bool negative = At() == '-';
  CssToken token{.type = Number, .is_integer = true, .has_sign = negative || At() == '+'};
  if (token.has_sign) ++position_;
  double value = 0;
  // Capped at each digit, so that a long run of digits cannot overflow to infinity.
  for (; IsAsciiDigit(At()); ++position_) value = std::min(value * 10 + (At() - '0'), kLargestNumber);
  // The point belongs to the number only when a digit follows: "1." is the number 1 and a
  // delimiter.
  if (At() == '.' && IsAsciiDigit(At(1))) {
    token.is_integer = false;
    ++position_;
    for (double place = 0.1; IsAsciiDigit(At()); ++position_, place /= 10) value += (At() - '0') * place;
  }
  token.number = static_cast<float>(negative ? -value : value);
  if (Skip(u"%")) {
    token.type = Percentage;
  } else if (StartsIdentifier()) {
    token.type = Dimension;
    token.text = ReadName();
  }
  // Spans sign, digits and unit, as ParseColor and the media query text need them.
  token.source = text_.substr(start, position_ - start);
  return token;
}

CssToken CssTokenizer::ReadIdentifierLike() {
  const WideView name = ReadName();
  if (!Skip(u"(")) return {.type = Identifier, .text = name};
  if (EqualsIgnoreCase(name, "url")) {
    SkipSpace();
    // A quoted address makes url( an ordinary function with a string inside. An unquoted one is
    // read whole, closing bracket included, and opens no block.
    if (At() != '"' && At() != '\'') return ReadUnquotedUrl();
  }
  return {.type = Function, .text = name};
}

CssToken CssTokenizer::ReadString(char16_t quote) {
  // A list, because adding to it never moves the strings that earlier tokens refer to.
  WideString& text = decoded_.emplace_front();
  while (!AtEnd()) {
    const char16_t c = At();
    // The line break is left in place and comes out as the next white space token.
    if (IsNewline(c)) return {.type = Bad};
    ++position_;
    if (c == quote) break;
    if (c != '\\')
      text += c ? c : kReplacementCharacter;
    else if (IsNewline(At()))
      SkipOneSpace();
    else if (!AtEnd())
      ReadEscape(text);
  }
  return {.type = String, .text = text};
}

CssToken CssTokenizer::ReadUnquotedUrl() {
  WideString& text = decoded_.emplace_front();
  while (!AtEnd() && At() != ')' && !IsAsciiSpace(At())) {
    const char16_t c = At();
    // White space ends the loop, so an address with a space inside is caught below, where only ")"
    // or the end of the text may follow.
    if (c == '"' || c == '\'' || c == '(' || c < ' ' || (c == '\\' && !StartsEscape())) return SkipBadUrl();
    ++position_;
    if (c == '\\')
      ReadEscape(text);
    else
      text += c;
  }
  SkipSpace();
  if (!AtEnd() && !Skip(u")")) return SkipBadUrl();
  return {.type = Url, .text = text};
}

// Passes an escape as a pair, so that "\)" does not end the address. A backslash at the very end
// also counts as an escape, hence the limit to the text's size.
CssToken CssTokenizer::SkipBadUrl() {
  while (!AtEnd() && !Skip(u")")) position_ = std::min(position_ + (StartsEscape() ? 2 : 1), text_.size());
  return {.type = Bad};
}

WideView CssTokenizer::ReadName() {
  const size_t start = position_;
  while (IsNameCharacter(At())) ++position_;
  const WideView plain = text_.substr(start, position_ - start);
  // Most names need no copy; a string is built only from the first escape on, starting with the
  // part already read.
  if (!StartsEscape()) return plain;

  WideString& name = decoded_.emplace_front(plain);
  while (IsNameCharacter(At()) || StartsEscape()) {
    const char16_t c = text_[position_++];
    if (c == '\\')
      ReadEscape(name);
    else
      name += c;
  }
  return name;
}

/// Reads what follows a backslash.
void CssTokenizer::ReadEscape(WideString& out) {
  // A character that is no hexadecimal digit stands for itself. Callers have dealt with line
  // breaks before they get here.
  if (!IsHexDigit(At())) {
    out += At() ? At() : kReplacementCharacter;
    if (!AtEnd()) ++position_;
    return;
  }
  char32_t code = 0;
  for (int digits = 0; digits < 6 && IsHexDigit(At()); ++digits) code = code * 16 + HexDigitValue(text_[position_++]);
  // One white space character ends the digits and is swallowed: "\41 B" reads as "AB".
  SkipOneSpace();
  AppendCodePoint(out, code == 0 || code > kMaxCodePoint || IsSurrogate(code) ? kReplacementCharacter : code);
}

void CssTokenizer::SkipComments() {
  while (At() == '/' && At(1) == '*') {
    const size_t end = text_.find(u"*/", position_ + 2);
    position_ = end == WideView::npos ? text_.size() : end + 2;
  }
}

void CssTokenizer::SkipSpace() {
  while (IsAsciiSpace(At())) ++position_;
}

void CssTokenizer::SkipOneSpace() {
  // A carriage return with its line feed counts as one.
  if (!Skip(u"\r\n") && IsAsciiSpace(At())) ++position_;
}

bool CssTokenizer::Skip(WideView expected) {
  if (At() != expected.front() || !text_.substr(position_).starts_with(expected)) return false;
  position_ += expected.size();
  return true;
}

bool CssTokenizer::StartsEscape(size_t offset) const { return At(offset) == '\\' && !IsNewline(At(offset + 1)); }

bool CssTokenizer::StartsIdentifier(size_t offset) const {
  // The offset moves on only when a hyphen comes first, so the next line tests the character after
  // it.
  if (At(offset) == '-' && At(++offset) == '-') return true;
  return IsNameStart(At(offset)) || StartsEscape(offset);
}

bool CssTokenizer::StartsNumber() const {
  const size_t offset = At() == '+' || At() == '-' ? 1 : 0;
  return IsAsciiDigit(At(offset)) || (At(offset) == '.' && IsAsciiDigit(At(offset + 1)));
}

}  // namespace torvi
