/*
 * Steps through UTF-16 text one code point at a time and offers the grammars small tests that
 * consume input only when they match. All of them work on one cursor, whose current character has
 * already been decoded, so a test looks at it and calls Advance to accept it. Positions and
 * lengths count UTF-16 units, which lets tokens be cut straight from the text. The scanning
 * functions save the cursor first and put it back when they return nothing. A grammar ends with
 * Finish, which turns leftover text into a syntax error.
 */
#include "svg/values/svg_tokenizer.h"

#include "foundation/numbers/double_conversion.h"
#include "foundation/unicode/character_class.h"

namespace torvi {
namespace {

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsPrintable(char32_t c) { return (c >= 32 && c <= 126) || c >= 128; }

}  // namespace

void SvgTokenizer::Init(WideView text) {
  text_ = text;
  cursor_ = {};
  // Loads the first character; until then current is 0, which would read as the end.
  Advance();
}

// At the end, position settles at the text's size and further calls change nothing. A surrogate
// pair becomes one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate
// without its partner is returned as it is.
char32_t SvgTokenizer::Advance() {
  cursor_.position = cursor_.next;
  if (cursor_.next >= text_.size()) {
    cursor_.current = 0;
    return 0;
  }
  char32_t c = text_[cursor_.next++];
  if (c >= 0xD800 && c <= 0xDBFF && cursor_.next < text_.size()) {
    const char32_t low = text_[cursor_.next];
    if (low >= 0xDC00 && low <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      ++cursor_.next;
    }
  }
  cursor_.current = c;
  return c;
}

void SvgTokenizer::SkipSpace() {
  while (IsSpace(cursor_.current)) Advance();
}

void SvgTokenizer::SkipSeparator(char32_t c) {
  SkipSpace();
  Accept(c);
  SkipSpace();
}

bool SvgTokenizer::Accept(char32_t c) {
  // Current is 0 at the end of the text, so without the test for 0 a call with c = 0 would match
  // there.
  if (cursor_.current != c || c == 0) return false;
  Advance();
  return true;
}

bool SvgTokenizer::AcceptWord(std::string_view word) {
  if (cursor_.current == 0 || cursor_.current >= 128 || word.empty()) return false;
  const size_t start = cursor_.position;
  if (text_.size() - start < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (text_[start + i] != static_cast<char16_t>(static_cast<unsigned char>(word[i]))) return false;
  // Each matched unit is below 256 and therefore a whole character, so one Advance per character
  // of the word lands just after it.
  for (size_t i = 0; i < word.size(); ++i) Advance();
  return true;
}

bool SvgTokenizer::AcceptLetter() {
  if (cursor_.current == 0 || !UniIsAlpha(cursor_.current)) return false;
  Advance();
  return true;
}

// Measures the number on the remaining text first and moves the cursor only on success, so a
// failure needs no restoring. "-.5" and "5." are numbers; a lone sign or point is not.
bool SvgTokenizer::ParseNumber(double& out) {
  if (cursor_.current == 0 || cursor_.current >= 128) return false;
  const WideView rest = Rest();
  size_t i = 0;
  const auto at = [&](size_t k) -> char32_t { return k < rest.size() ? rest[k] : 0; };
  if (at(i) == '+' || at(i) == '-') ++i;
  size_t digits = 0;
  while (IsDigit(at(i))) ++i, ++digits;
  if (at(i) == '.') {
    ++i;
    while (IsDigit(at(i))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (at(i) == 'e' || at(i) == 'E') {
    // An 'e' belongs to the number only if digits follow, after an optional sign. "2em" therefore
    // reads 2 and leaves "em" for the caller.
    size_t k = i + 1;
    if (at(k) == '+' || at(k) == '-') ++k;
    if (IsDigit(at(k))) {
      while (IsDigit(at(k))) ++k;
      i = k;
    }
  }
  // Every character here is ASCII, so the narrow copy is exact.
  NarrowString number(i, '\0');
  for (size_t k = 0; k < i; ++k) number[k] = static_cast<char>(rest[k]);
  out = DecimalToDouble(number);
  for (size_t k = 0; k < i; ++k) Advance();
  return true;
}

Status SvgTokenizer::Finish(Status status) {
  SkipSpace();
  if (status == STATUS_NO_MEMORY) return status;
  if (IsError(status) || !AtEnd()) return SVG_STATUS_SYNTAX_ERROR;
  return STATUS_OK;
}

std::optional<SvgToken> SvgTokenizer::ScanToken(const SvgTokenOptions& options) {
  const Cursor saved = cursor_;
  SkipSpace();
  if (cursor_.current == 0) {
    cursor_ = saved;
    return std::nullopt;
  }
  char32_t quote = 0;
  if (options.quotes && (cursor_.current == '"' || cursor_.current == '\'')) {
    quote = cursor_.current;
    Advance();
  }
  SvgToken token{position(), 0, quote};
  // White space inside an unquoted token counts only once another character follows it. With
  // semicolons separating, "a b ; c" gives "a b" with length 3, and the space before the semicolon
  // is dropped.
  size_t pending_space = 0;
  bool closed = false;
  const auto is_separator = [&](char32_t c) {
    return (options.space_separates && IsSpace(c)) || (options.comma_separates && c == ',') ||
           (options.semicolon_separates && c == ';');
  };
  const auto units = [](char32_t c) -> size_t { return c > 0xFFFF ? 2 : 1; };
  for (;;) {
    const char32_t c = cursor_.current;
    const bool quoted = quote != 0 && !closed;
    // The end character is left unread for the caller, as ParseUrlFunction expects of its ')'.
    // Inside quotes it is ordinary text.
    if (c == 0 || (!quoted && options.end != 0 && c == options.end)) {
      if (quoted) {
        cursor_ = saved;
        return std::nullopt;
      }
      if (token.length > 0) return token;
      cursor_ = saved;
      return std::nullopt;
    }
    if (quoted && c == quote) {
      Advance();
      closed = true;
      continue;
    }
    // A run of separators is consumed as one. If the text starts with a separator there is no
    // token, and the cursor goes back.
    if (!quoted && is_separator(c)) {
      while (is_separator(cursor_.current)) Advance();
      if (token.length > 0) return token;
      cursor_ = saved;
      return std::nullopt;
    }
    // After a closing quote only a separator, the end character or the end of the text may come.
    if (closed) {
      cursor_ = saved;
      return std::nullopt;
    }
    // The escaped character is taken together with its backslash, so an escaped quote doesn't
    // close the token.
    if (quoted && c == '\\') {
      token.length += pending_space + 1;
      pending_space = 0;
      Advance();
      if (IsPrintable(cursor_.current) && cursor_.current != 0) {
        token.length += units(cursor_.current);
        Advance();
      }
      continue;
    }
    if (!quoted && IsSpace(c)) {
      pending_space += 1;
      Advance();
      continue;
    }
    token.length += pending_space + units(c);
    pending_space = 0;
    Advance();
  }
}

std::optional<SvgToken> SvgTokenizer::ParseUrlFunction() {
  const Cursor saved = cursor_;
  if (!AcceptWord("url(")) return std::nullopt;
  std::optional<SvgToken> body;
  if (cursor_.current == '"' || cursor_.current == '\'') {
    body = ScanToken(SvgTokenOptions::UrlBody());
  } else {
    SvgToken token{position(), 0, 0};
    for (;;) {
      const char32_t c = cursor_.current;
      const bool allowed =
          c == '!' || c == '#' || c == '$' || c == '%' || c == '&' || (c >= '*' && c <= '~') || c >= 128;
      if (c == 0 || !allowed) break;
      token.length += c > 0xFFFF ? 2 : 1;
      Advance();
      // Taking the escaped character here lets a parenthesis into the reference: "url(#a\)b)"
      // yields "#a\)b".
      if (c == '\\' && IsPrintable(cursor_.current) && cursor_.current != 0) {
        token.length += cursor_.current > 0xFFFF ? 2 : 1;
        Advance();
      }
    }
    body = token;
  }
  if (!body || body->length == 0 || !Accept(')')) {
    cursor_ = saved;
    return std::nullopt;
  }
  return body;
}

}  // namespace torvi
