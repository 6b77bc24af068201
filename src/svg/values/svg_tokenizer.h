// The cursor over attribute text that every SVG grammar reads with.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "foundation/strings/wide_string.h"
#include "svg/values/svg_status.h"

namespace torvi {

/// What ends and separates the tokens of ScanToken.
struct SvgTokenOptions {
  bool quotes = false;
  bool space_separates = false;
  bool comma_separates = false;
  bool semicolon_separates = false;
  char32_t end = 0;  ///< 0 for none.

  static constexpr SvgTokenOptions SpaceOrComma() { return {true, true, true, false, 0}; }
  static constexpr SvgTokenOptions Semicolon() { return {true, false, false, true, 0}; }
  static constexpr SvgTokenOptions Comma() { return {true, false, true, false, 0}; }
  static constexpr SvgTokenOptions UrlBody() { return {true, false, false, false, U')'}; }
};

/// A token's place in the text, quotes excluded and escapes as written.
struct SvgToken {
  size_t start = 0;
  size_t length = 0;
  char32_t quote = 0;
};

/// Reads UTF-16 text code point by code point; the current character is 0 at the end. The cursor is a plain value,
/// so a grammar that may back off saves it and restores it.
class SvgTokenizer {
 public:
  struct Cursor {
    char32_t current = 0;
    size_t position = 0;  ///< Where the current character starts.
    size_t next = 0;      ///< Where the one after it starts.
  };

  explicit SvgTokenizer(WideView text) { Init(text); }
  void Init(WideView text);

  char32_t current() const { return cursor_.current; }
  /// True past the last character. A NUL inside the text also reads as 0, but Finish refuses it.
  bool AtEnd() const { return cursor_.position >= text_.size(); }
  size_t position() const { return cursor_.position; }
  WideView text() const { return text_; }
  WideView Rest() const { return text_.substr(position()); }
  Cursor Save() const { return cursor_; }
  void Restore(const Cursor& cursor) { cursor_ = cursor; }

  char32_t Advance();
  void SkipSpace();
  /// White space, one optional `c`, white space.
  void SkipSeparator(char32_t c);
  bool Accept(char32_t c);
  /// Case-sensitive; nothing needs to follow the word.
  bool AcceptWord(std::string_view word);
  bool AcceptLetter();
  /// The number grammar: sign, digits, point, digits, exponent; no white space skipped.
  bool ParseNumber(double& out);
  /// SVG_STATUS_SYNTAX_ERROR for a failure or text left after white space; STATUS_NO_MEMORY stays.
  Status Finish(Status status);
  /// The next token; nothing, with the cursor back, when there is none.
  std::optional<SvgToken> ScanToken(const SvgTokenOptions& options);
  /// url(...): the reference inside, or nothing with the cursor back.
  std::optional<SvgToken> ParseUrlFunction();
  WideView TokenText(const SvgToken& token) const { return text_.substr(token.start, token.length); }

  static bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

 private:
  WideView text_;
  Cursor cursor_;
};

}  // namespace torvi
