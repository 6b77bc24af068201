// The characters to which the script language gives a meaning of its own, shared by its lexer, its conversions, its
// library and its regular expressions.
#pragma once

#include <optional>

#include "foundation/strings/ascii.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

inline constexpr char16_t kEsAsciiCount = 0x80;
constexpr bool EsIsAscii(char32_t c) { return c < kEsAsciiCount; }

/// White space in source text, wherever it stands.
inline constexpr char16_t kEsByteOrderMark = 0xFEFF;

constexpr bool EsIsLineTerminator(char16_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

/// The spaces and line terminators beyond ASCII.
constexpr bool EsIsWideSpace(char16_t c) {
  return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x3000;
}

constexpr bool EsIsOctalDigit(char16_t c) { return c >= '0' && c <= '7'; }

/// The unit that the first `digits` units of `text` spell in hexadecimal; nothing unless all of them are there and
/// are hexadecimal digits.
constexpr std::optional<char16_t> EsHexUnit(WideView text, size_t digits) {
  if (text.size() < digits) return std::nullopt;
  char16_t value = 0;
  for (const char16_t c : text.substr(0, digits)) {
    if (!IsHexDigit(c)) return std::nullopt;
    value = static_cast<char16_t>(value * 16 + HexDigitValue(c));
  }
  return value;
}

}  // namespace torvi
