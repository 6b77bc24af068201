#pragma once

#include "script/heap/es_string.h"

namespace torvi {

enum class EsTokenKind : uint8_t {
  End,
  Error,
  Identifier,
  String,
  Number,
  RegExp,
#define ES_TOKEN(name, text) name,
#include "script/compiler/es_tokens.inc"
#undef ES_TOKEN
};
inline constexpr size_t kEsTokenKindCount = static_cast<size_t>(EsTokenKind::RegExp) + 1
#define ES_TOKEN(name, text) +1
#include "script/compiler/es_tokens.inc"
#undef ES_TOKEN
    ;

struct EsToken {
  EsTokenKind kind = EsTokenKind::End;
  bool after_line_break = false;
  size_t start = 0;
  double number = 0;
  EsString* text = nullptr;  ///< An atom, but for a regular expression or a long string literal.
};

/// Cuts source text into tokens. A copy goes on from the same place, which is how the parser looks ahead.
class EsLexer {
 public:
  explicit EsLexer(WideView source) : source_(source) {}
  /// Goes on from a place of the source that begins a token or the space before one.
  EsLexer(WideView source, size_t position) : source_(source), position_(position) {}

  EsToken ScanToken();
  /// Where the scan of the next token begins.
  size_t Position() const { return position_; }
  /// How many units from `position` stand in a string literal quoted by `quote` without ending it, escaping or
  /// breaking the line.
  static size_t PlainRunInString(WideView source, size_t position, char16_t quote);
  /// What a string literal of these units, without escapes, pushes.
  static EsString* TextOfLiteral(WideView literal);
  /// Reads again, as a regular-expression literal, what began with the token "/" or "/=".
  EsToken ScanRegExpLiteral(EsToken slash);
  int LineOf(const EsToken& token) const;
  WideView Source() const { return source_; }

 private:
  bool SkipSpaceAndComments(bool& passed_line_break);
  bool SkipLineContinuation();
  EsTokenKind ScanWord(EsToken& token);
  EsTokenKind ScanNumber(EsToken& token);
  EsTokenKind ScanString(EsToken& token);
  EsTokenKind ScanEscapedString(EsToken& token, char16_t quote, size_t first);
  EsTokenKind ScanPunctuator();
  char16_t ScanEscape();
  std::optional<char16_t> ScanHexDigits(size_t count);

  char16_t Peek(size_t ahead = 0) const { return position_ + ahead < source_.size() ? source_[position_ + ahead] : 0; }
  bool AtEnd() const { return position_ >= source_.size(); }
  WideView Rest() const { return source_.substr(position_); }

  WideView source_;
  size_t position_ = 0;
};

}  // namespace torvi
